/*
 * Draws the login page's frame around the body, with the direction taken from the localisation
 * service at each render, so a redraw on a culture change is enough to turn it.
 */
#include "host/components/layout/LoginLayout.h"

#include "components/RenderTreeBuilder.h"
#include "host/components/layout/MainLayout.h"

namespace Velmora::Desktop::Components::Layout {

void LoginLayout::OnInitialized() {
    // The redraw is started through InvokeAsync and not awaited, so the culture event does not
    // wait for it.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw"); });
}

void LoginLayout::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    const bool rightToLeft = LocalizationService->IsRightToLeft();
    if (rightToLeft) b.Markup(MainLayout::RightToLeftMarker);
    b.Element("div", {{"class", MainLayout::PageClass}, {"dir", rightToLeft ? "rtl" : "ltr"}},
              [&] { b.Element("main", [&] { b.Element("article", [&] { b.Content(Body); }); }); });
}

}  // namespace Velmora::Desktop::Components::Layout
