#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "components/ComponentBase.h"
#include "components/routing/LayoutType.h"
#include "components/routing/QueryValues.h"
#include "components/routing/RouteTemplate.h"

namespace Velmora::Components {

// One row of the route table: a template, the page it leads to and how the page receives the
// address's values.
struct RouteEntry {
    using Binder = std::function<void(ComponentBase&, const RouteValues&, const QueryValues&)>;

    RouteTemplate Template;
    const std::type_info* PageType = nullptr;
    std::shared_ptr<ComponentBase> (*Create)() = nullptr;
    LayoutType PageLayout;
    bool RequiresAuthorization = false;
    std::vector<Binder> Binders;
};

}  // namespace Velmora::Components
