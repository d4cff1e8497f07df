/*
 * Chooses what a route shows from the cascaded authentication task. EvaluateAsync runs when
 * parameters are set and when the cascaded value changes, and leaves its result in state_.
 * BuildRenderTree only reads state_, where empty means still pending.
 */
#include "components/auth/AuthorizeRouteView.h"

#include <stdexcept>

#include "components/routing/RouteView.h"

namespace Velmora::Components {

Runtime::Task<> AuthorizeRouteView::OnParametersSetAsync() {
    return EvaluateAsync();
}

Runtime::Task<> AuthorizeRouteView::EvaluateAsync() {
    if (!Route || !Route->RequiresAuthorization()) co_return;
    const auto* cascaded = authenticationState_.Get();
    if (!cascaded) {
        throw std::logic_error("AuthorizeRouteView needs a CascadingAuthenticationState around it");
    }
    Runtime::Task<AuthenticationState> task = *cascaded;
    // A task already being evaluated, or finished, is not awaited again, so setting the parameters
    // again keeps state_.
    if (evaluating_.IsValid() && evaluating_.State() == task.State()) co_return;
    evaluating_ = task;
    // Dropping the old state makes a pending task show Authorizing instead of the previous user's
    // page.
    if (!task.IsCompleted()) state_.reset();
    AuthenticationState state = co_await task;
    // A newer state may have arrived while this one was awaited.
    if (evaluating_.State() == task.State()) state_ = std::move(state);
}

void AuthorizeRouteView::BuildRenderTree(RenderTreeBuilder& builder) {
    if (!Route) return;
    if (!Route->RequiresAuthorization() || (state_ && state_->User->IsAuthenticated())) {
        RouteView::WritePage(builder, *Route, DefaultLayout);
        return;
    }
    if (!state_) {
        RouteView::WriteInLayout(builder, DefaultLayout, Authorizing);
        return;
    }
    // Captures copies, so the fragment does not read this component's members when it is written.
    RenderFragment notAuthorized = [fragment = NotAuthorized, state = *state_](
                                       RenderTreeBuilder& b) { fragment.Write(b, state); };
    RouteView::WriteInLayout(builder, DefaultLayout, notAuthorized);
}

}  // namespace Velmora::Components
