/*
 * Turns element, script object, binary and callback references into small tagged JSON objects, and
 * reads the first two back. Reading a script object and writing binary data or a callback take the
 * runtime from the current JSInteropScope, so those conversions need a scope open on the same
 * thread. Values that cannot cross, such as an uncaptured element or a disposed object, raise
 * JsonException and end the conversion.
 */
#include "components/interop/InteropJsonConverters.h"

#include <boost/json/object.hpp>

#include "components/interop/IJSRuntime.h"
#include "components/interop/JSObjectReference.h"
#include "runtime/json/JsonException.h"
#include "runtime/json/JsonValueReader.h"

namespace Velmora::Runtime {

using Components::InteropProtocol;

namespace {

// With the tag __object and id 7 this writes {"__object":7}, the form ReadTagged takes apart.
void WriteTagged(JsonWriter& writer, std::string_view tag, std::uint64_t id) {
    writer.BeginObject();
    writer.Key(tag);
    writer.UInt(id);
    writer.EndObject();
}

// Looks for the tag alone and ignores other keys. A missing tag, as when {"__element":12} is read
// as a script object, is an error rather than id 0.
std::uint64_t ReadTagged(const boost::json::value& json, std::string_view tag) {
    const boost::json::object& object = JsonValueReader::RequireObject(json);
    const boost::json::value* id = object.if_contains(tag);
    if (!id) throw JsonException("Expected a reference tagged '" + std::string(tag) + "'");
    return JsonValueReader::ReadUnsigned(*id, JsonOptions::Plain(), UINT64_MAX);
}

}  // namespace

void JsonConverter<Components::ElementReference>::Write(const Components::ElementReference& value,
                                                        JsonWriter& writer, const JsonOptions&) {
    if (!value.IsSet()) throw JsonException("The element reference is not captured yet");
    WriteTagged(writer, InteropProtocol::ElementTag, value.Id);
}

void JsonConverter<Components::ElementReference>::Read(const boost::json::value& json,
                                                       Components::ElementReference& value,
                                                       const JsonOptions&) {
    value.Id = ReadTagged(json, InteropProtocol::ElementTag);
}

void JsonConverter<Components::JSObjectReference>::Write(const Components::JSObjectReference& value,
                                                         JsonWriter& writer, const JsonOptions&) {
    if (!value) {
        writer.Null();
        return;
    }
    // An empty reference has already been written as null; a disposed one is an error, because its
    // id no longer stands for a usable object.
    if (value.IsDisposed()) throw JsonException("The script object reference has been disposed");
    WriteTagged(writer, InteropProtocol::ObjectTag, value.Id());
}

void JsonConverter<Components::JSObjectReference>::Read(const boost::json::value& json,
                                                        Components::JSObjectReference& value,
                                                        const JsonOptions&) {
    if (json.is_null()) {
        value = Components::JSObjectReference();
        return;
    }
    std::uint64_t id = ReadTagged(json, InteropProtocol::ObjectTag);
    // The new reference holds the runtime weakly, so keeping it does not keep the runtime alive.
    // Current() throws when no scope is open.
    value =
        Components::JSObjectReference(Components::JSInteropScope::Current().weak_from_this(), id);
}

// Matches the empty case that Write turns into null; a disposed reference does not count as null.
bool JsonConverter<Components::JSObjectReference>::IsNull(
    const Components::JSObjectReference& value) {
    return !value;
}

void JsonConverter<Components::JSBinaryData>::Write(const Components::JSBinaryData& value,
                                                    JsonWriter& writer, const JsonOptions&) {
    std::string address = Components::JSInteropScope::Current().RegisterBinary(value);
    // Noted right after registration, so that MakeInvocation can release the address if a later
    // argument fails to convert, or else pass it on with the invocation.
    Components::JSInteropScope::AddBinaryToken(address);
    writer.BeginObject();
    writer.Key(InteropProtocol::BinaryTag);
    writer.String(address);
    writer.Key("length");
    writer.UInt(value.Size());
    writer.EndObject();
}

void JsonConverter<Components::JSBinaryData>::Read(const boost::json::value&,
                                                   Components::JSBinaryData&, const JsonOptions&) {
    throw JsonException("Binary data cannot be read from the page");
}

void JsonDetail::WriteCallbackReference(const std::shared_ptr<Components::CallbackTarget>& target,
                                        JsonWriter& writer) {
    if (!target) throw JsonException("The callback reference is empty");
    // Writing can change state: the first use registers the target with the runtime, and later
    // uses write the same id.
    WriteTagged(writer, InteropProtocol::CallbackTag,
                target->IdFor(Components::JSInteropScope::Current(), target));
}

}  // namespace Velmora::Runtime
