/*
 * Looks a key up in the catalog for one resource type and wraps the outcome as a LocalizedString.
 * Format builds on Get, so both treat a missing key alike.
 */
#include "components/localization/StringResourceLookup.h"

#include "components/localization/CompositeFormat.h"

namespace Velmora::Components {

StringResourceLookup::StringResourceLookup(std::shared_ptr<const StringResourceCatalog> catalog,
                                           std::type_index resource)
    : catalog_(std::move(catalog)), resource_(resource) {}

LocalizedString StringResourceLookup::Get(std::string_view name) const {
    // The UI culture is read on each call, so a change of culture shows at the next lookup.
    auto text = catalog_->Find(resource_, CultureInfo::CurrentUICulture(), name);
    if (!text) return LocalizedString(std::string(name), std::string(name), true);
    return LocalizedString(std::string(name), std::move(*text), false);
}

LocalizedString StringResourceLookup::Format(std::string_view name,
                                             std::span<const FormatArgument> arguments) const {
    LocalizedString format = Get(name);
    // For a missing key the key itself serves as the format, and the flag from Get is carried over
    // so the caller can still tell.
    return LocalizedString(std::string(name), CompositeFormat::Format(format.Value(), arguments),
                           format.ResourceNotFound());
}

}  // namespace Velmora::Components
