#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Velmora::Components {

// The identity that a keyed element or component keeps across renders: a number, a text, or an
// object. An object key compares by the identity of the object a shared_ptr owns; it holds a weak
// reference, so a new object allocated where a destroyed one lived never takes over its key.
class RenderKey {
public:
    RenderKey() = default;

    template <class T>
    requires std::is_integral_v<T> RenderKey(T value) : value_(static_cast<std::int64_t>(value)) {}
    RenderKey(std::string value) : value_(std::move(value)) {}
    RenderKey(std::string_view value) : value_(std::string(value)) {}
    RenderKey(const char* value) : value_(std::string(value)) {}

    template <class T>
    RenderKey(const std::shared_ptr<T>& object)
        : value_(ObjectKey{std::weak_ptr<const void>(std::static_pointer_cast<const void>(object)),
                           object.get()}) {}

    bool IsSet() const { return !std::holds_alternative<std::monostate>(value_); }
    std::size_t Hash() const;

    friend bool operator==(const RenderKey& a, const RenderKey& b);

private:
    struct ObjectKey {
        std::weak_ptr<const void> Owner;
        const void* Address;
    };

    std::variant<std::monostate, std::int64_t, std::string, ObjectKey> value_;
};

}  // namespace Velmora::Components
