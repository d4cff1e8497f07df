#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Modeling {

// Maps the C++ type of an entity member to a property's value kind and nullability. Text and
// byte arrays are reference values that may be null, so entities hold them as std::optional.
template <class T>
struct PropertyTypeTraits {
    static constexpr bool IsScalar = false;
};

template <ValueKind K>
struct ScalarKind {
    static constexpr bool IsScalar = true;
    static constexpr ValueKind Kind = K;
    static constexpr bool IsNullable = false;
};

// clang-format off
template <> struct PropertyTypeTraits<std::int32_t> : ScalarKind<ValueKind::Int32> {};
template <> struct PropertyTypeTraits<std::int64_t> : ScalarKind<ValueKind::Int64> {};
template <> struct PropertyTypeTraits<std::uint8_t> : ScalarKind<ValueKind::Byte> {};
template <> struct PropertyTypeTraits<bool> : ScalarKind<ValueKind::Bool> {};
template <> struct PropertyTypeTraits<Decimal> : ScalarKind<ValueKind::Decimal> {};
template <> struct PropertyTypeTraits<Guid> : ScalarKind<ValueKind::Guid> {};
template <> struct PropertyTypeTraits<DateTime> : ScalarKind<ValueKind::DateTime> {};
template <> struct PropertyTypeTraits<DateTimeOffset> : ScalarKind<ValueKind::DateTimeOffset> {};
template <> struct PropertyTypeTraits<std::string> : ScalarKind<ValueKind::String> {
    static constexpr bool IsNullable = true;
};
template <> struct PropertyTypeTraits<ByteArray> : ScalarKind<ValueKind::Bytes> {
    static constexpr bool IsNullable = true;
};
// clang-format on

template <class T>
struct PropertyTypeTraits<std::optional<T>> : PropertyTypeTraits<T> {
    static constexpr bool IsNullable = true;
};

// The value of a scalar member as a model constant (every integer kind becomes int64).
template <class T>
ConstantValue ToConstant(const T& value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return ConstantValue(static_cast<std::int64_t>(value));
    } else {
        return ConstantValue(value);
    }
}

// The member's value as a construction default, or nothing when it is the type's zero value
// (0, false, null). An engaged empty text is a default: "" is not null.
template <class T>
std::optional<ConstantValue> ConstructionValue(const T& value) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, ByteArray>) {
        if (value.empty()) return std::nullopt;
    } else {
        if (value == T{}) return std::nullopt;
    }
    return ToConstant(value);
}

template <class T>
std::optional<ConstantValue> ConstructionValue(const std::optional<T>& value) {
    if (value) return ToConstant(*value);
    return std::nullopt;
}

// Navigations: a reference is a shared pointer to an entity, a collection a vector of them.
template <class T>
struct NavigationTraits {
    static constexpr bool IsNavigation = false;
};

template <class T>
struct NavigationTraits<std::shared_ptr<T>> {
    static constexpr bool IsNavigation = true;
    static constexpr bool IsCollection = false;
    using Target = T;
};

template <class T>
struct NavigationTraits<std::vector<std::shared_ptr<T>>> {
    static constexpr bool IsNavigation = true;
    static constexpr bool IsCollection = true;
    using Target = T;
};

}  // namespace Velmora::ServerModel::Modeling
