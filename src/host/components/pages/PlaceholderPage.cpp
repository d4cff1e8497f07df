/*
 * Shows the address being visited as a placeholder section and renders again whenever the location
 * changes, until it is disposed. The route is read afresh on each render rather than kept in a
 * field.
 */
#include "host/components/pages/PlaceholderPage.h"

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/LanguageSelector.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

void PlaceholderPage::OnInitialized() {
    // One instance serves every placeholder route: follow the address it shows.
    locationChanged_ = Navigation->LocationChanged().Subscribe(
        [this](const Velmora::Components::LocationChangedEventArgs&) { StateHasChanged(); });
}

void PlaceholderPage::Dispose() {
    // The handler captures this page, so the subscription has to end with it.
    locationChanged_.Reset();
}

void PlaceholderPage::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // The leading slash is added here: a relative path "help" gives "/help", and an empty one
    // gives "/".
    const std::string route = "/" + Navigation->ToBaseRelativePath(Navigation->Uri());
    b.Element("section", {{"class", "placeholder-page"}, {"data-route", route}}, [&] {
        b.Element("h1", {}, (*Loc)["Placeholder.Title"]);
        b.Element("p", {}, (*Loc)["Placeholder.NotBuilt"]);
        // The settings screen's language choice is offered already.
        if (route == "/" + std::string(Velmora::Names::Routes::Settings)) {
            b.Component<UI::Shared::Components::LanguageSelector>();
        }
    });
}

}  // namespace Velmora::Desktop::Components::Pages
