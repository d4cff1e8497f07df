/*
 * Renders a link and keeps its active state in step with the current address. The state is
 * computed when parameters are set and again on each location change, and BuildRenderTree only
 * reads the stored result. The subscription made on initialisation lasts until Dispose.
 */
#include "components/routing/NavLink.h"

#include "runtime/text/TextCompare.h"

namespace Velmora::Components {

namespace {

using Runtime::StringComparison;
using Runtime::TextCompare;

// With neither mark present the search gives npos, and substr then returns the whole address.
std::string_view WithoutQueryAndFragment(std::string_view uri) {
    return uri.substr(0, uri.find_first_of("?#"));
}

}  // namespace

bool NavLink::IsMatch(std::string_view currentUri, std::string_view hrefAbsolute,
                      NavLinkMatch match) {
    std::string_view current = WithoutQueryAndFragment(currentUri);
    std::string_view href = WithoutQueryAndFragment(hrefAbsolute);
    auto equals = [](std::string_view a, std::string_view b) {
        return TextCompare::Equals(a, b, StringComparison::OrdinalIgnoreCase);
    };
    // "app://velmora" is the same place as "app://velmora/".
    if (equals(current, href)) return true;
    // Only the current address gets the added slash: an href without one is not equal to a current
    // address that has it.
    if (href.ends_with('/') && equals(std::string(current) + "/", href)) return true;
    if (match == NavLinkMatch::All) return false;
    // An empty href would be a prefix of everything. Equal addresses have already returned, so a
    // prefix found here leaves a further character in `current` for the boundary test.
    if (href.empty() ||
        !TextCompare::StartsWith(current, href, StringComparison::OrdinalIgnoreCase)) {
        return false;
    }
    // A prefix counts only up to a segment boundary: "/settings" does not match "/settingsx".
    return href.ends_with('/') || current[href.size()] == '/';
}

bool NavLink::ComputeActive() const {
    // An empty Href resolves to the base address, which is a prefix of every address below it, so
    // the link would be active throughout the application. Under All it is compared as usual.
    if (Href.empty() && Match == NavLinkMatch::Prefix) return false;
    return IsMatch(Navigation->Uri(), Navigation->ToAbsoluteUri(Href), Match);
}

void NavLink::OnInitialized() {
    locationChanged_ =
        Navigation->LocationChanged().Subscribe([this](const LocationChangedEventArgs&) {
            bool active = ComputeActive();
            // Renders again only when the state flips, not on every navigation.
            if (active == isActive_) return;
            isActive_ = active;
            StateHasChanged();
        });
}

// Href or Match may have changed without any navigation, so the stored state is computed anew.
void NavLink::OnParametersSet() {
    isActive_ = ComputeActive();
}

void NavLink::Dispose() {
    // The callback captures `this`, so the subscription must not outlive the component.
    locationChanged_.Reset();
}

void NavLink::BuildRenderTree(RenderTreeBuilder& builder) {
    std::string classes = Class;
    // Class "nav" gives "nav active"; an empty Class gives "active" without a leading space.
    if (isActive_ && !ActiveClass.empty()) classes += (classes.empty() ? "" : " ") + ActiveClass;
    builder.Element("a", [&] {
        builder.Attribute("href", Href);
        HtmlAttribute::WriteAll(builder, Attributes, {"href", "class"});
        if (!classes.empty()) builder.Attribute("class", classes);
        builder.Content(ChildContent);
    });
}

}  // namespace Velmora::Components
