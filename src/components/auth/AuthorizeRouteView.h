#pragma once

#include <optional>

#include "components/ComponentBase.h"
#include "components/auth/AuthenticationState.h"
#include "components/cascading/CascadingParameter.h"
#include "components/routing/LayoutType.h"
#include "components/routing/RenderFragmentOf.h"
#include "components/routing/RouteData.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// A RouteView that shows a page registered with RequireAuthorization() only to a signed-in
// user. For such a page it waits for the cascading authentication state (it must sit inside a
// CascadingAuthenticationState) and shows, in the default layout, Authorizing while the state is
// pending and NotAuthorized when the user is not signed in. Other pages render at once.
class AuthorizeRouteView : public ComponentBase {
public:
    std::optional<RouteData> Route;                       // parameter
    LayoutType DefaultLayout;                             // parameter
    RenderFragment Authorizing;                           // parameter
    RenderFragmentOf<AuthenticationState> NotAuthorized;  // parameter

protected:
    Runtime::Task<> OnParametersSetAsync() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;

private:
    Runtime::Task<> EvaluateAsync();

    CascadingParameter<Runtime::Task<AuthenticationState>> authenticationState_{
        this, {}, [this] { return EvaluateAsync(); }};
    Runtime::Task<AuthenticationState> evaluating_;
    std::optional<AuthenticationState> state_;
};

}  // namespace Velmora::Components
