/*
 * Gives payload structs a hash and a text form without code of their own. Both entry points start
 * from ShapeName and walk the described public members through ForEachMember, which hands each
 * name and value to a visitor. The visitor picks a MemberHash or MemberText overload by the
 * member's type, and the overloads for optionals, lists and maps call back into the set for their
 * contents. The std::hash specialization at the end forwards to Hash.
 */
#pragma once

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Velmora::UI::Shared::Payloads {

// A request payload: a described struct with a ShapeName.
template <class T>
concept Payload = requires {
    { T::ShapeName } -> std::convertible_to<std::string_view>;
}
&&boost::describe::has_describe_members<T>::value;

// What every request payload offers besides its members: a hash over the members in declaration
// order, seeded per shape (also as std::hash), and a text form "Shape { member = value, ... }".
// Equality is the defaulted member-wise comparison each shape declares; two different shapes
// never compare.
class PayloadRecord {
public:
    // Each step multiplies before adding, so position counts: From "a", To "b" is folded
    // differently from From "b", To "a". Unsigned overflow simply wraps.
    template <Payload TPayload>
    static std::size_t Hash(const TPayload& payload) {
        std::size_t hash = Seed(TPayload::ShapeName);
        ForEachMember(payload, [&hash](std::string_view, const auto& member) {
            hash = hash * Multiplier + MemberHash(member);
        });
        return hash;
    }

    // A citation payload with number 3 gives "CitationOpenPayload { CitationNumber = 3 }".
    template <Payload TPayload>
    static std::string ToString(const TPayload& payload) {
        std::string text(TPayload::ShapeName);
        text += " {";
        bool first = true;
        ForEachMember(payload, [&](std::string_view name, const auto& member) {
            text += first ? " " : ", ";
            first = false;
            text.append(name).append(" = ").append(MemberText(member));
        });
        return text + " }";
    }

private:
    static constexpr std::size_t Multiplier = 0x100000001B3;

    // The descriptors come from BOOST_DESCRIBE_STRUCT, so a member left out of that list is
    // compared by the defaulted equality but missing from hash and text. Equal payloads still hash
    // equally.
    template <class TPayload, class F>
    static void ForEachMember(const TPayload& payload, F&& visit) {
        using Members = boost::describe::describe_members<TPayload, boost::describe::mod_public>;
        boost::mp11::mp_for_each<Members>(
            [&](auto member) { visit(member.name, payload.*member.pointer); });
    }

    static constexpr std::size_t Seed(std::string_view shapeName) {
        std::size_t hash = 0xCBF29CE484222325;  // FNV-1a of the shape's name
        for (char c : shapeName) hash = (hash ^ static_cast<unsigned char>(c)) * Multiplier;
        return hash;
    }

    // Null hashes as 0, and so does a present but empty list. Equality still tells them apart.
    template <class T>
    static std::size_t MemberHash(const std::optional<T>& value) {
        return value ? MemberHash(*value) : 0;
    }
    // Starting from the size puts the element count into the hash: one item x gives 1 * Multiplier
    // + MemberHash(x).
    template <class T>
    static std::size_t MemberHash(const std::vector<T>& list) {
        std::size_t hash = list.size();
        for (const auto& item : list) hash = hash * Multiplier + MemberHash(item);
        return hash;
    }
    // A std::map iterates in key order, so equal maps hash equally however they were filled.
    template <class K, class V>
    static std::size_t MemberHash(const std::map<K, V>& map) {
        std::size_t hash = map.size();
        for (const auto& [key, value] : map) {
            hash = (hash * Multiplier + MemberHash(key)) * Multiplier + MemberHash(value);
        }
        return hash;
    }
    // std::hash promises the same result only within one run of the program, so these hashes must
    // not be stored or sent.
    template <class T>
    requires std::is_arithmetic_v<T> || std::same_as<T, std::string>
    static std::size_t MemberHash(const T& value) { return std::hash<T>{}(value); }

    // A null member keeps its name in the text, with nothing after the equals sign.
    template <class T>
    static std::string MemberText(const std::optional<T>& value) {
        return value ? MemberText(*value) : std::string();
    }
    static std::string MemberText(const std::string& value) { return value; }
    // For a bool this non-template overload wins over the arithmetic template, which would print 1
    // or 0.
    static std::string MemberText(bool value) { return value ? "True" : "False"; }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string MemberText(T value) { return std::to_string(value); }
    template <class T>
    static std::string MemberText(const std::vector<T>& list) {
        std::string text = "[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) text += ", ";
            text += MemberText(list[i]);
        }
        return text + "]";
    }
    template <class K, class V>
    static std::string MemberText(const std::map<K, V>& map) {
        std::string text = "{";
        bool first = true;
        for (const auto& [key, value] : map) {
            if (!first) text += ", ";
            first = false;
            text += MemberText(key) + ": " + MemberText(value);
        }
        return text + "}";
    }
};

}  // namespace Velmora::UI::Shared::Payloads

// Lets a payload be a key in unordered containers as it is.
template <Velmora::UI::Shared::Payloads::Payload TPayload>
struct std::hash<TPayload> {
    std::size_t operator()(const TPayload& payload) const {
        return Velmora::UI::Shared::Payloads::PayloadRecord::Hash(payload);
    }
};
