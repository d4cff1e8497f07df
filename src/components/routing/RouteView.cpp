/*
 * Nests a page in its layouts by wrapping render fragments from the inside out. BuildRenderTree
 * passes the route to WritePage, which makes the page a fragment and lets WriteInLayout put the
 * layouts around it.
 */
#include "components/routing/RouteView.h"

#include <vector>

namespace Velmora::Components {

namespace {

void WriteLayout(RenderTreeBuilder& builder, const LayoutType& layout, const RenderFragment& body) {
    auto instance = builder.Component(*layout.Type, [create = layout.Create] { return create(); });
    static_cast<LayoutComponentBase&>(*instance).Body = body;
}

}  // namespace

void RouteView::WriteInLayout(RenderTreeBuilder& builder, LayoutType layout,
                              const RenderFragment& content) {
    // Innermost first: the given layout, then the layout it names, and so on.
    std::vector<LayoutType> chain;
    for (LayoutType current = layout; current; current = current.Outer()) chain.push_back(current);
    if (chain.empty()) {
        builder.Content(content);
        return;
    }
    RenderFragment body = content;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // The lambda copies the body built so far before the assignment replaces it. For a chain
        // of A inside B, this fragment renders A around the content, and B is then written
        // directly with it as body.
        body = RenderFragment(
            [inner = chain[i], body](RenderTreeBuilder& b) { WriteLayout(b, inner, body); });
    }
    WriteLayout(builder, chain.back(), body);
}

void RouteView::WritePage(RenderTreeBuilder& builder, const RouteData& route,
                          LayoutType defaultLayout) {
    RenderFragment page = [route](RenderTreeBuilder& b) {
        auto instance = b.Component(route.PageType(), [route] { return route.CreatePage(); });
        // Applied outside the creation callback, so that a kept page instance gets the new values
        // too.
        route.ApplyParameters(*instance);
    };
    WriteInLayout(builder, route.PageLayout() ? route.PageLayout() : defaultLayout, page);
}

void RouteView::BuildRenderTree(RenderTreeBuilder& builder) {
    if (Route) WritePage(builder, *Route, DefaultLayout);
}

}  // namespace Velmora::Components
