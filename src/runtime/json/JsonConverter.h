/*
 * Turns C++ values into JSON and back through one converter per type, chosen at compile time.
 * JsonWrite and JsonRead deduce the type and hand over to its converter; container and struct
 * converters call them again for their elements, so nesting follows the C++ types. Writing streams
 * into a JsonWriter, while reading walks an already parsed value and fills the target. A
 * JsonException from deep inside gains a path step at each list, map or struct it passes.
 * Described structs take their member names from tables in JsonDetail.
 */
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "runtime/json/JsonException.h"
#include "runtime/json/JsonName.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonValueReader.h"
#include "runtime/json/JsonWriter.h"
#include "runtime/text/DateTime.h"
#include "runtime/text/DateTimeOffset.h"

namespace Velmora::Runtime {

// How one C++ type is written to and read from JSON. Every converter has
//   static void Write(const T&, JsonWriter&, const JsonOptions&);
//   static void Read(const boost::json::value&, T&, const JsonOptions&);
// and nullable types also `static bool IsNull(const T&)`. Read fills an existing value: a
// member missing from the JSON keeps its initial value, and so does a string, list, map or
// struct member that the JSON sets to null. Specialise it for a type the codec cannot describe.
template <class T>
struct JsonConverter;

// Deducing the type here lets converters recurse without naming a specialisation. A type with no
// converter fails to compile, because the primary template is only declared.
template <class T>
void JsonWrite(const T& value, JsonWriter& writer, const JsonOptions& options) {
    JsonConverter<T>::Write(value, writer, options);
}

// Reading is not all or nothing: after an exception a struct keeps the members filled so far, and
// a list the items before the bad one.
template <class T>
void JsonRead(const boost::json::value& json, T& value, const JsonOptions& options) {
    JsonConverter<T>::Read(json, value, options);
}

// Offering IsNull is what makes a type nullable, so a new converter opts in just by defining it.
template <class T>
concept JsonNullable = requires(const T& value) {
    { JsonConverter<T>::IsNull(value) } -> std::same_as<bool>;
};

// Lets OmitNulls be tested on any field. A type without IsNull is never null, so an empty string
// or list is still written while an empty optional is left out.
template <class T>
bool JsonIsNull(const T& value) {
    if constexpr (JsonNullable<T>) {
        return JsonConverter<T>::IsNull(value);
    } else {
        return false;
    }
}

// bool has its own converter, and the character types are excluded so that a char does not
// silently become a number. Where std::int8_t and std::uint8_t are signed and unsigned char, they
// still count as integers.
template <class T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                      !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

// A full specialisation for a described type still wins over the generic struct converter that
// uses this concept.
template <class T>
concept JsonDescribed = std::is_class_v<T> && boost::describe::has_describe_members<T>::value;

template <>
struct JsonConverter<bool> {
    static void Write(bool value, JsonWriter& writer, const JsonOptions&) { writer.Bool(value); }
    static void Read(const boost::json::value& json, bool& value, const JsonOptions&) {
        value = JsonValueReader::ReadBool(json);
    }
};

template <JsonInteger T>
struct JsonConverter<T> {
    static void Write(T value, JsonWriter& writer, const JsonOptions&) {
        // Separate calls keep a std::uint64_t above the signed maximum from being forced through a
        // signed type.
        if constexpr (std::is_signed_v<T>) {
            writer.Int(value);
        } else {
            writer.UInt(value);
        }
    }
    static void Read(const boost::json::value& json, T& value, const JsonOptions& options) {
        using Limits = std::numeric_limits<T>;
        if constexpr (std::is_signed_v<T>) {
            // The limits of T go along so that the range can be judged before the cast narrows the
            // result: for std::int16_t they are -32768 and 32767.
            value = static_cast<T>(
                JsonValueReader::ReadSigned(json, options, Limits::min(), Limits::max()));
        } else {
            value = static_cast<T>(JsonValueReader::ReadUnsigned(json, options, Limits::max()));
        }
    }
};

template <std::floating_point T>
struct JsonConverter<T> {
    static void Write(T value, JsonWriter& writer, const JsonOptions&) {
        writer.Double(static_cast<double>(value));
    }
    static void Read(const boost::json::value& json, T& value, const JsonOptions& options) {
        // float has a reader of its own instead of being narrowed from a double here. Any other
        // floating type is read as a double and then converted.
        if constexpr (std::same_as<T, float>) {
            value = JsonValueReader::ReadFloat(json, options);
        } else {
            value = static_cast<T>(JsonValueReader::ReadDouble(json, options));
        }
    }
};

// Enumerations are written and read as their numbers.
template <class T>
requires std::is_enum_v<T>
struct JsonConverter<T> {
    using Underlying = std::underlying_type_t<T>;
    static void Write(T value, JsonWriter& writer, const JsonOptions& options) {
        JsonConverter<Underlying>::Write(static_cast<Underlying>(value), writer, options);
    }
    static void Read(const boost::json::value& json, T& value, const JsonOptions& options) {
        Underlying number{};
        // Going through the underlying type gives enumerations the same range limits and number
        // options as plain integers.
        JsonConverter<Underlying>::Read(json, number, options);
        // The number is not compared with the enumerators: 7 read into an enumeration that names 0
        // to 2 is stored as 7, so a switch over the value needs a default.
        value = static_cast<T>(number);
    }
};

template <>
struct JsonConverter<std::string> {
    static void Write(const std::string& value, JsonWriter& writer, const JsonOptions&) {
        writer.String(value);
    }
    static void Read(const boost::json::value& json, std::string& value, const JsonOptions&) {
        if (json.is_null()) return;
        value.assign(JsonValueReader::ReadString(json));
    }
};

template <>
struct JsonConverter<DateTime> {
    static void Write(const DateTime& value, JsonWriter& writer, const JsonOptions&) {
        writer.String(value.ToIso8601());
    }
    static void Read(const boost::json::value& json, DateTime& value, const JsonOptions&) {
        // Null gets no special treatment here, unlike for strings, and goes to the reader like any
        // other value. A date that may be null belongs in a std::optional.
        value = JsonValueReader::ReadDateTime(json);
    }
};

template <>
struct JsonConverter<DateTimeOffset> {
    static void Write(const DateTimeOffset& value, JsonWriter& writer, const JsonOptions&) {
        writer.String(value.ToIso8601());
    }
    static void Read(const boost::json::value& json, DateTimeOffset& value, const JsonOptions&) {
        value = JsonValueReader::ReadDateTimeOffset(json);
    }
};

// Free-form JSON, kept as it is.
template <>
struct JsonConverter<boost::json::value> {
    static void Write(const boost::json::value& value, JsonWriter& writer, const JsonOptions&) {
        writer.Value(value);
    }
    static void Read(const boost::json::value& json, boost::json::value& value,
                     const JsonOptions&) {
        // Copies into the default storage, so the result does not depend on the memory resource
        // the source document was parsed into.
        value = boost::json::value(json, boost::json::storage_ptr());
    }
    // Null is an ordinary value of this type: reading a JSON null stores it, and OmitNulls then
    // leaves such a member out.
    static bool IsNull(const boost::json::value& value) { return value.is_null(); }
};

template <>
struct JsonConverter<boost::json::object> {
    static void Write(const boost::json::object& value, JsonWriter& writer, const JsonOptions&) {
        // Wraps a copy of the object, because the writer is handed a whole JSON value.
        writer.Value(boost::json::value(value));
    }
    static void Read(const boost::json::value& json, boost::json::object& value,
                     const JsonOptions&) {
        if (json.is_null()) return;
        value =
            boost::json::object(JsonValueReader::RequireObject(json), boost::json::storage_ptr());
    }
};

template <>
struct JsonConverter<boost::json::array> {
    static void Write(const boost::json::array& value, JsonWriter& writer, const JsonOptions&) {
        writer.Value(boost::json::value(value));
    }
    static void Read(const boost::json::value& json, boost::json::array& value,
                     const JsonOptions&) {
        if (json.is_null()) return;
        value = boost::json::array(JsonValueReader::RequireArray(json), boost::json::storage_ptr());
    }
};

template <class T>
struct JsonConverter<std::optional<T>> {
    static void Write(const std::optional<T>& value, JsonWriter& writer,
                      const JsonOptions& options) {
        if (value) {
            JsonWrite(*value, writer, options);
        } else {
            writer.Null();
        }
    }
    static void Read(const boost::json::value& json, std::optional<T>& value,
                     const JsonOptions& options) {
        // Unlike a string or list, an optional can represent null, so a null in the JSON clears an
        // earlier value instead of keeping it.
        if (json.is_null()) {
            value.reset();
            return;
        }
        // Reads into a fresh item, so members missing from the JSON cannot pick up old contents,
        // and `value` stays as it was if reading throws. T must be default constructible.
        T item{};
        JsonRead(json, item, options);
        value = std::move(item);
    }
    static bool IsNull(const std::optional<T>& value) { return !value.has_value(); }
};

// Objects shared by reference: null is a null pointer; reading makes a new object.
template <class T>
struct JsonConverter<std::shared_ptr<T>> {
    static void Write(const std::shared_ptr<T>& value, JsonWriter& writer,
                      const JsonOptions& options) {
        if (value) {
            JsonWrite(*value, writer, options);
        } else {
            writer.Null();
        }
    }
    static void Read(const boost::json::value& json, std::shared_ptr<T>& value,
                     const JsonOptions& options) {
        if (json.is_null()) {
            value.reset();
            return;
        }
        // remove_const_t allows a shared_ptr to const T, whose target could not be filled
        // otherwise. Other holders of the old pointer keep the old object unchanged.
        auto item = std::make_shared<std::remove_const_t<T>>();
        JsonRead(json, *item, options);
        value = std::move(item);
    }
    static bool IsNull(const std::shared_ptr<T>& value) { return value == nullptr; }
};

template <class T, class Allocator>
struct JsonConverter<std::vector<T, Allocator>> {
    static void Write(const std::vector<T, Allocator>& value, JsonWriter& writer,
                      const JsonOptions& options) {
        writer.BeginArray();
        // The cast gives JsonWrite a real T even where std::vector<bool> yields a proxy. Nulls are
        // written whatever OmitNulls says, since dropping one would shift the later indexes: 1,
        // empty, 3 becomes [1,null,3].
        for (const auto& item : value) JsonWrite(static_cast<const T&>(item), writer, options);
        writer.EndArray();
    }
    static void Read(const boost::json::value& json, std::vector<T, Allocator>& value,
                     const JsonOptions& options) {
        if (json.is_null()) return;
        const boost::json::array& array = JsonValueReader::RequireArray(json);
        // The JSON list replaces the old items and is not merged with them.
        value.clear();
        value.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i) {
            // A null element that its converter skips stays at this initial value, so ["a",null]
            // read as strings gives "a" and "" and the length is kept.
            T item{};
            try {
                JsonRead(array[i], item, options);
            } catch (JsonException& error) {
                // The exception is caught by reference and rethrown with a bare throw, so the
                // added step stays on the same object as it travels outwards.
                error.PrependIndex(i);
                throw;
            }
            value.push_back(std::move(item));
        }
    }
};

// Maps with string keys are JSON objects; keys are written and matched exactly as they are.
template <class Map>
struct JsonStringMapConverter {
    using Item = typename Map::mapped_type;

    static void Write(const Map& value, JsonWriter& writer, const JsonOptions& options) {
        writer.BeginObject();
        for (const auto& [key, item] : value) {
            // Skipped before the key is written, because a key must be followed by a value.
            if (options.OmitNulls && JsonIsNull(item)) continue;
            writer.Key(key);
            JsonWrite(item, writer, options);
        }
        writer.EndObject();
    }
    static void Read(const boost::json::value& json, Map& value, const JsonOptions& options) {
        if (json.is_null()) return;
        // Entries absent from the JSON disappear, whereas an absent struct member keeps its value.
        value.clear();
        for (const auto& member : JsonValueReader::RequireObject(json)) {
            // A key whose value is null still gets an entry: {"a":null} read into a map of strings
            // gives "a" with an empty string.
            Item item{};
            try {
                JsonRead(member.value(), item, options);
            } catch (JsonException& error) {
                error.PrependMember(member.key());
                throw;
            }
            // If the map's comparison treats two JSON keys as equal, the later value replaces the
            // earlier one under the first key's spelling.
            value.insert_or_assign(std::string(member.key()), std::move(item));
        }
    }
};

template <class T, class Compare, class Allocator>
struct JsonConverter<std::map<std::string, T, Compare, Allocator>>
    : JsonStringMapConverter<std::map<std::string, T, Compare, Allocator>> {};

template <class T, class Hash, class Equal, class Allocator>
struct JsonConverter<std::unordered_map<std::string, T, Hash, Equal, Allocator>>
    : JsonStringMapConverter<std::unordered_map<std::string, T, Hash, Equal, Allocator>> {};

namespace JsonDetail {

// The one list behind both the name tables and the loops over members. Their index matching relies
// on both using the same order, so change the modifiers only here. Described members that are not
// public are left out.
template <class T>
using DescribedMembers = boost::describe::describe_members<T, boost::describe::mod_public |
                                                                  boost::describe::mod_inherited>;

// Unpacks the type list into an array of the C++ names, in list order, so that they can be checked
// at compile time.
template <class T>
consteval auto DescribedNames() {
    return []<template <class...> class List, class... Members>(List<Members...>) {
        return std::array<std::string_view, sizeof...(Members)>{std::string_view(Members::name)...};
    }(DescribedMembers<T>{});
}

// Returns true when each override matches a described member, which includes having no overrides.
// With a member AccessToken, an entry for "AccesToken" gives false.
template <class T>
consteval bool OverridesNameDescribedMembers() {
    constexpr auto names = DescribedNames<T>();
    for (const JsonNameOverride& entry : JsonName<T>::Overrides) {
        bool found = false;
        for (const std::string_view name : names) found = found || name == entry.Member;
        if (!found) return false;
    }
    return true;
}

// The JSON names of a described type's members in declaration order, for both naming modes,
// computed once per type.
template <class T>
const std::vector<std::string>& MemberNames(const JsonOptions& options) {
    // Called once per naming mode. UserId becomes "UserId" or "userId", while an override such as
    // access_token gives the same name in both lists.
    static const auto build = [](bool camelCase) {
        std::vector<std::string> names;
        for (const std::string_view name : DescribedNames<T>()) {
            std::string json = camelCase ? JsonValueReader::CamelCase(name) : std::string(name);
            for (const JsonNameOverride& entry : JsonName<T>::Overrides) {
                // Compared with the C++ name, not the camel-case one, so overrides work in either
                // mode. If a member is listed twice, the last entry wins.
                if (entry.Member == name) json = std::string(entry.Json);
            }
            names.push_back(std::move(json));
        }
        return names;
    };
    // Function-local statics are initialised once per T, even with several threads, and live until
    // the program ends, so the returned reference can be kept.
    static const std::vector<std::string> declared = build(false);
    static const std::vector<std::string> camelCase = build(true);
    return options.CamelCaseNames ? camelCase : declared;
}

}  // namespace JsonDetail

// Structs and classes described with BOOST_DESCRIBE_STRUCT / BOOST_DESCRIBE_CLASS: JSON objects
// with one member per described public member (base members first), in declaration order.
template <JsonDescribed T>
struct JsonConverter<T> {
    static_assert(JsonDetail::OverridesNameDescribedMembers<T>(),
                  "JsonName<T> names a member that T does not describe");

    static void Write(const T& value, JsonWriter& writer, const JsonOptions& options) {
        const std::vector<std::string>& names = JsonDetail::MemberNames<T>(options);
        std::size_t index = 0;
        writer.BeginObject();
        boost::mp11::mp_for_each<JsonDetail::DescribedMembers<T>>([&](auto member) {
            const auto& field = value.*member.pointer;
            // The index must advance before the null check returns. Otherwise, after one omitted
            // member, each later one would be written under its predecessor's name.
            const std::string& name = names[index++];
            if (options.OmitNulls && JsonIsNull(field)) return;
            writer.Key(name);
            JsonWrite(field, writer, options);
        });
        writer.EndObject();
    }

    static void Read(const boost::json::value& json, T& value, const JsonOptions& options) {
        if (json.is_null()) return;
        const boost::json::object& object = JsonValueReader::RequireObject(json);
        const std::vector<std::string>& names = JsonDetail::MemberNames<T>(options);
        std::size_t index = 0;
        boost::mp11::mp_for_each<JsonDetail::DescribedMembers<T>>([&](auto member) {
            const std::string& name = names[index++];
            // The lookup starts from the C++ members, so JSON members that match none of them are
            // ignored.
            const boost::json::value* found = JsonValueReader::FindMember(object, name, options);
            if (found == nullptr) return;
            try {
                JsonRead(*found, value.*member.pointer, options);
            } catch (JsonException& error) {
                // Records the name in the current naming mode, which may differ in case from the
                // key found in the JSON.
                error.PrependMember(name);
                throw;
            }
        });
    }
};

}  // namespace Velmora::Runtime
