/*
 * Assembles a Boost.JSON tree from tokens. Values pass through Put, which stores them as the root,
 * as the next array item or under the latest key, depending on the innermost entry of a stack of
 * pointers to open containers.
 */
#include "runtime/json/JsonValueWriter.h"

#include <cmath>

#include "runtime/json/JsonException.h"
#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

boost::json::value& JsonValueWriter::Put(boost::json::value value) {
    if (open_.empty()) {
        root_ = std::move(value);
        return root_;
    }
    boost::json::value& container = *open_.back();
    if (container.is_array()) {
        boost::json::array& array = container.get_array();
        array.push_back(std::move(value));
        return array.back();
    }
    // A repeated key finds its existing slot, so the later value replaces the earlier one.
    boost::json::value& slot = container.get_object()[key_];
    slot = std::move(value);
    return slot;
}

void JsonValueWriter::BeginObject() {
    // The pointer stays valid while this object is open: new values go only into the innermost
    // container, so the parent holding it cannot grow and move it.
    open_.push_back(&Put(boost::json::object()));
}

void JsonValueWriter::EndObject() {
    open_.pop_back();
}

void JsonValueWriter::BeginArray() {
    open_.push_back(&Put(boost::json::array()));
}

void JsonValueWriter::EndArray() {
    open_.pop_back();
}

void JsonValueWriter::Key(std::string_view name) {
    key_ = Utf8::IsValid(name) ? std::string(name) : Utf8::ReplaceInvalid(name);
}

void JsonValueWriter::Null() {
    Put(nullptr);
}

void JsonValueWriter::Bool(bool value) {
    Put(value);
}

void JsonValueWriter::Int(std::int64_t value) {
    Put(value);
}

void JsonValueWriter::UInt(std::uint64_t value) {
    Put(value);
}

void JsonValueWriter::Double(double value) {
    if (!std::isfinite(value)) throw JsonException("NaN and infinite numbers cannot be written");
    Put(value);
}

void JsonValueWriter::String(std::string_view value) {
    if (Utf8::IsValid(value)) {
        Put(boost::json::string(value));
    } else {
        Put(boost::json::string(Utf8::ReplaceInvalid(value)));
    }
}

void JsonValueWriter::Value(const boost::json::value& value) {
    Put(value);
}

}  // namespace Velmora::Runtime
