/*
 * Selects by type how script references are converted to and from JSON, through specialisations of
 * JsonConverter. Elements and script objects go both ways, while binary data and callbacks can be
 * sent to the page but not read from it. The callback converter is a template and so stays in the
 * header, handing its target to a plain function defined in the source file.
 */
#pragma once

#include <stdexcept>

#include "components/ElementReference.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/InteropProtocol.h"
#include "components/interop/JSBinaryData.h"
#include "components/interop/JSInteropScope.h"
#include "runtime/json/JsonConverter.h"
#include "runtime/json/JsonWriter.h"

namespace Velmora::Components {
// Declared rather than included, because its header includes IJSRuntime.h, which in turn includes
// this one.
class JSObjectReference;
}

// References cross between C++ and the page as tagged JSON objects ({"__element": 12}); these
// converters write and read them inside a script call (see JSInteropScope).
namespace Velmora::Runtime {

template <>
struct JsonConverter<Components::ElementReference> {
    static void Write(const Components::ElementReference& value, JsonWriter& writer,
                      const JsonOptions& options);
    static void Read(const boost::json::value& json, Components::ElementReference& value,
                     const JsonOptions& options);
};

template <>
struct JsonConverter<Components::JSObjectReference> {
    static void Write(const Components::JSObjectReference& value, JsonWriter& writer,
                      const JsonOptions& options);
    static void Read(const boost::json::value& json, Components::JSObjectReference& value,
                     const JsonOptions& options);
    static bool IsNull(const Components::JSObjectReference& value);
};

template <>
struct JsonConverter<Components::JSBinaryData> {
    static void Write(const Components::JSBinaryData& value, JsonWriter& writer,
                      const JsonOptions& options);
    static void Read(const boost::json::value& json, Components::JSBinaryData& value,
                     const JsonOptions& options);
};

namespace JsonDetail {
// Not a template, so the code that needs the full IJSRuntime type can stay out of this header,
// which IJSRuntime.h includes.
void WriteCallbackReference(const std::shared_ptr<Components::CallbackTarget>& target,
                            JsonWriter& writer);
}

template <class T>
struct JsonConverter<Components::CallbackReference<T>> {
    static void Write(const Components::CallbackReference<T>& value, JsonWriter& writer,
                      const JsonOptions&) {
        // T no longer matters from here on; the target alone is enough to obtain the id.
        JsonDetail::WriteCallbackReference(value.Target(), writer);
    }
    static void Read(const boost::json::value&, Components::CallbackReference<T>&,
                     const JsonOptions&) {
        throw JsonException("A callback reference cannot be read from the page");
    }
};

}  // namespace Velmora::Runtime
