#pragma once

#include <cstdint>
#include <string_view>

#include <boost/json/fwd.hpp>

namespace Velmora::Runtime {

// The token sink the codec writes into: JSON text (JsonTextWriter) or a JSON value tree
// (JsonValueWriter). Inside an object every value is preceded by Key().
class JsonWriter {
public:
    virtual ~JsonWriter() = default;

    virtual void BeginObject() = 0;
    virtual void EndObject() = 0;
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    virtual void Key(std::string_view name) = 0;

    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int(std::int64_t value) = 0;
    virtual void UInt(std::uint64_t value) = 0;
    // Throws JsonException for NaN and infinities, which JSON cannot express.
    virtual void Double(double value) = 0;
    // Malformed UTF-8 is written as U+FFFD, so the output is always valid JSON.
    virtual void String(std::string_view value) = 0;
    virtual void Value(const boost::json::value& value) = 0;
};

}  // namespace Velmora::Runtime
