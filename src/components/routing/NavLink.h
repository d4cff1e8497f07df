#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/elements/HtmlAttribute.h"
#include "components/routing/NavLinkMatch.h"
#include "components/routing/NavigationManager.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// A link (<a href>) that carries ActiveClass while the current address matches its own. The page
// script turns a click on it into a navigation inside the application.
class NavLink : public ComponentBase {
public:
    std::string Href;                           // parameter
    NavLinkMatch Match = NavLinkMatch::Prefix;  // parameter
    std::string ActiveClass = "active";         // parameter
    std::string Class;                          // parameter
    std::vector<HtmlAttribute> Attributes;      // parameter: further attributes of the link
    RenderFragment ChildContent;                // parameter

    Inject<NavigationManager> Navigation{this};

    // Whether `currentUri` matches `hrefAbsolute` (both absolute) under `match`.
    static bool IsMatch(std::string_view currentUri, std::string_view hrefAbsolute,
                        NavLinkMatch match);

protected:
    void OnInitialized() override;
    void OnParametersSet() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    bool ComputeActive() const;

    bool isActive_ = false;
    Runtime::EventSubscription locationChanged_;
};

}  // namespace Velmora::Components
