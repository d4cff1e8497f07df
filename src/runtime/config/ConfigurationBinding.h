/*
 * Walks a target type T and a JSON value side by side and rewrites in place the strings that stand
 * where T has a bool. The traits tell at compile time whether T wraps, lists or maps another type,
 * which picks the branch and the type for the next recursion step. Where the JSON does not have
 * the shape T expects, it is left as it is for the later decoding to judge.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "runtime/json/JsonConverter.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonValueReader.h"

namespace Velmora::Runtime::Detail {

// Gives the type inside an optional or shared_ptr; void marks a T that is neither, which sends
// CoerceBooleanStrings on to its next branch.
template <class T>
struct BindingElement {
    using Type = void;
};
template <class T>
struct BindingElement<std::optional<T>> {
    using Type = T;
};
template <class T>
struct BindingElement<std::shared_ptr<T>> {
    using Type = T;
};

template <class T>
struct BindingSequence : std::false_type {};
template <class T, class Allocator>
struct BindingSequence<std::vector<T, Allocator>> : std::true_type {};

// Only maps with std::string keys count, as JSON object members are named by strings.
template <class T>
struct BindingStringMap : std::false_type {};
template <class T, class Compare, class Allocator>
struct BindingStringMap<std::map<std::string, T, Compare, Allocator>> : std::true_type {};
template <class T, class Hash, class Equal, class Allocator>
struct BindingStringMap<std::unordered_map<std::string, T, Hash, Equal, Allocator>>
    : std::true_type {};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Values of text sources (in-memory entries) are strings. The codec reads numbers from strings
// under the binding options; this turns "true"/"false" into booleans where T has a bool, so that
// every member type binds from text as well as from JSON.
template <class T>
void CoerceBooleanStrings(boost::json::value& json, const JsonOptions& options) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_string()) return;
        // "True" and "FALSE" are accepted as well; other text such as "yes" stays a string.
        if (EqualsIgnoringCase(json.get_string(), "true"))
            json = true;
        else if (EqualsIgnoringCase(json.get_string(), "false"))
            json = false;
    } else if constexpr (!std::is_void_v<typename BindingElement<T>::Type>) {
        // A wrapper has no level of its own in the JSON, so the same value is visited again with
        // the inner type.
        CoerceBooleanStrings<typename BindingElement<T>::Type>(json, options);
    } else if constexpr (BindingSequence<T>::value) {
        if (!json.is_array()) return;
        for (boost::json::value& item : json.get_array()) {
            CoerceBooleanStrings<typename T::value_type>(item, options);
        }
    } else if constexpr (BindingStringMap<T>::value) {
        if (!json.is_object()) return;
        for (auto& member : json.get_object()) {
            CoerceBooleanStrings<typename T::mapped_type>(member.value(), options);
        }
    } else if constexpr (JsonDescribed<T>) {
        if (!json.is_object()) return;
        boost::json::object& object = json.get_object();
        const std::vector<std::string>& names = JsonDetail::MemberNames<T>(options);
        // Counts along with the members: names must list them in the order of DescribedMembers, or
        // a member would be coerced under another one's key.
        std::size_t index = 0;
        boost::mp11::mp_for_each<JsonDetail::DescribedMembers<T>>([&](auto member) {
            using Member = std::remove_cvref_t<decltype(std::declval<T&>().*member.pointer)>;
            const boost::json::value* found =
                JsonValueReader::FindMember(object, names[index++], options);
            // FindMember only reads; the object it searched is ours to change.
            if (found)
                CoerceBooleanStrings<Member>(const_cast<boost::json::value&>(*found), options);
        });
    }
}

}  // namespace Velmora::Runtime::Detail
