#pragma once

#include <memory>
#include <typeinfo>

#include "components/routing/RouteEntry.h"

namespace Velmora::Components {

// The route the router found for the current address: the page, its layout and the values the
// page receives.
class RouteData {
public:
    RouteData(std::shared_ptr<const RouteEntry> entry, RouteValues values, QueryValues query)
        : entry_(std::move(entry)), values_(std::move(values)), query_(std::move(query)) {}

    const std::type_info& PageType() const { return *entry_->PageType; }
    const RouteTemplate& Template() const { return entry_->Template; }
    const RouteValues& Values() const { return values_; }
    const QueryValues& Query() const { return query_; }
    // The layout the page names, or an empty LayoutType.
    LayoutType PageLayout() const { return entry_->PageLayout; }
    bool RequiresAuthorization() const { return entry_->RequiresAuthorization; }

    std::shared_ptr<ComponentBase> CreatePage() const { return entry_->Create(); }
    // Sets every bound member of the page: from the route and the query, or to its empty value
    // when the address lacks it.
    void ApplyParameters(ComponentBase& page) const {
        for (const auto& bind : entry_->Binders) bind(page, values_, query_);
    }

private:
    std::shared_ptr<const RouteEntry> entry_;
    RouteValues values_;
    QueryValues query_;
};

}  // namespace Velmora::Components
