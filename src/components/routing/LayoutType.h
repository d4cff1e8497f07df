#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "components/routing/LayoutComponentBase.h"

namespace Velmora::Components {

// A layout class chosen at run time (the router's default layout, a page's own layout).
struct LayoutType {
    const std::type_info* Type = nullptr;
    std::shared_ptr<ComponentBase> (*Create)() = nullptr;
    // The layout this layout names for itself, or an empty LayoutType.
    LayoutType (*Outer)() = nullptr;

    explicit operator bool() const { return Type != nullptr; }

    template <class T>
    static LayoutType Of() {
        static_assert(std::is_base_of_v<LayoutComponentBase, T>,
                      "a layout derives from LayoutComponentBase");
        return LayoutType{&typeid(T),
                          [] { return std::shared_ptr<ComponentBase>(std::make_shared<T>()); },
                          [] { return NamedBy<T>(); }};
    }

    // The layout a component class names with `using Layout = ...;`, or an empty LayoutType.
    template <class T>
    static LayoutType NamedBy() {
        if constexpr (requires { typename T::Layout; }) {
            return Of<typename T::Layout>();
        } else {
            return {};
        }
    }
};

}  // namespace Velmora::Components
