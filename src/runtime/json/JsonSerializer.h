#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>

#include "runtime/json/JsonConverter.h"
#include "runtime/json/JsonException.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonTextWriter.h"
#include "runtime/json/JsonValueWriter.h"

namespace Velmora::Runtime {

// Converts described structs (and the types JsonConverter knows) to and from JSON. The options
// are always given: JsonOptions::Web() for server calls, JsonOptions::Plain() for exact names.
//
// Reading throws JsonException for malformed text, a value of the wrong JSON type or out of
// range, and a null document where T cannot hold null; std::optional<T> and std::shared_ptr<T>
// read a null document as empty. TryDeserialize turns those failures into an empty result.
class JsonSerializer {
public:
    template <class T>
    static std::string Serialize(const T& value, const JsonOptions& options) {
        JsonTextWriter writer;
        JsonWrite(value, writer, options);
        return writer.Take();
    }

    template <class T>
    static boost::json::value ToValue(const T& value, const JsonOptions& options) {
        JsonValueWriter writer;
        JsonWrite(value, writer, options);
        return writer.Take();
    }

    template <class T>
    static T Deserialize(std::string_view json, const JsonOptions& options) {
        // The parsed tree only lives while it is read, so it takes its memory from one arena.
        boost::json::monotonic_resource arena(json.size() * 2 + 256);
        return FromValue<T>(Parse(json, &arena), options);
    }

    template <class T>
    static std::optional<T> TryDeserialize(std::string_view json, const JsonOptions& options) {
        try {
            return Deserialize<T>(json, options);
        } catch (const JsonException&) {
            return std::nullopt;
        }
    }

    template <class T>
    static T FromValue(const boost::json::value& json, const JsonOptions& options) {
        if (json.is_null() && !JsonNullable<T>) {
            throw JsonException("The JSON document is null");
        }
        T value{};
        JsonRead(json, value, options);
        return value;
    }

    // How deeply Parse lets arrays and objects nest. Everything that reads JSON from outside
    // uses this limit, so that what one part accepts another does not refuse.
    static constexpr std::size_t MaxDepth = 64;

    // Parses JSON text (RFC 8259: no comments, no trailing commas, valid UTF-8, at most MaxDepth
    // levels deep). Throws JsonException naming the byte offset of the error.
    static boost::json::value Parse(std::string_view json, boost::json::storage_ptr storage = {});
};

}  // namespace Velmora::Runtime
