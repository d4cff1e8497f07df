#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <typeindex>

#include "components/localization/FormatArgument.h"
#include "components/localization/LocalizedString.h"
#include "components/localization/StringResourceCatalog.h"

namespace Velmora::Components {

// What every string localizer does, for one resource type of a catalog, in the current UI
// culture (numbers of formatted texts in the current culture).
class StringResourceLookup {
public:
    StringResourceLookup(std::shared_ptr<const StringResourceCatalog> catalog,
                         std::type_index resource);

    LocalizedString Get(std::string_view name) const;
    LocalizedString Format(std::string_view name, std::span<const FormatArgument> arguments) const;

private:
    std::shared_ptr<const StringResourceCatalog> catalog_;
    std::type_index resource_;
};

}  // namespace Velmora::Components
