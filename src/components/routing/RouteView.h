#pragma once

#include <optional>

#include "components/ComponentBase.h"
#include "components/routing/LayoutType.h"
#include "components/routing/RouteData.h"

namespace Velmora::Components {

// Renders the page of a route inside its layout: the layout the page names, else DefaultLayout,
// else none. Layouts that name an outer layout are nested in it. The page receives the route's
// values each time the route view renders; a page of the same type keeps its instance.
class RouteView : public ComponentBase {
public:
    std::optional<RouteData> Route;  // parameter
    LayoutType DefaultLayout;        // parameter

    // What RouteView renders, for components that render a route themselves.
    static void WritePage(RenderTreeBuilder& builder, const RouteData& route,
                          LayoutType defaultLayout);
    // `content` inside `layout` (and its outer layouts); just `content` for no layout.
    static void WriteInLayout(RenderTreeBuilder& builder, LayoutType layout,
                              const RenderFragment& content);

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Components
