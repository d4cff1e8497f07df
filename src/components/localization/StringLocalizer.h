/*
 * Joins a resource type known at compile time to the lookup that works on run-time type ids. Both
 * overrides pass straight to that lookup, so this template adds only the choice of TResource.
 */
#pragma once

#include <memory>
#include <typeinfo>

#include "components/localization/IStringLocalizer.h"
#include "components/localization/StringResourceLookup.h"

namespace Velmora::Components {

// The string localizer of resource type TResource over a StringResourceCatalog.
template <class TResource>
class StringLocalizer final : public IStringLocalizer<TResource> {
public:
    // The catalog files texts under this same type id, so they must have been added for exactly
    // TResource to be found.
    explicit StringLocalizer(std::shared_ptr<const StringResourceCatalog> catalog)
        : lookup_(std::move(catalog), typeid(TResource)) {}

    LocalizedString operator[](std::string_view name) const override { return lookup_.Get(name); }
    LocalizedString Format(std::string_view name,
                           std::span<const FormatArgument> arguments) const override {
        return lookup_.Format(name, arguments);
    }

private:
    StringResourceLookup lookup_;
};

}  // namespace Velmora::Components
