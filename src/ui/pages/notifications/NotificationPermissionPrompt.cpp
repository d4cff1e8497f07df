/*
 * Runs the question about notifications on two flags: MaybeShowAsync sets the prompt visible, and
 * either button hides it again. The coordinator decides whether to ask and is told that the prompt
 * was shown and how it was answered, while the push service does the actual registration.
 * Exceptions from the coordinator's check or from the registration end in a warning in the log.
 */
#include "ui/pages/notifications/NotificationPermissionPrompt.h"

#include <exception>

#include "components/RenderTreeBuilder.h"
#include "shared/services/IPushNotificationService.h"
#include "shared/services/IPushPromptCoordinator.h"

namespace Velmora::UI::Shared::Components::Notifications {

using Velmora::Shared::Services::IPushNotificationService;
using Velmora::Shared::Services::IPushPromptCoordinator;

Runtime::Task<> NotificationPermissionPrompt::MaybeShowAsync() {
    // A prompt already on screen is not asked for or marked as shown a second time.
    if (visible_) co_return;
    auto coordinator = Services->GetService<IPushPromptCoordinator>();
    if (!coordinator) co_return;
    try {
        if (!co_await coordinator->ShouldShowPromptAsync()) co_return;
        // Comes only after the coordinator has agreed, and before the flag is set: if it throws,
        // the prompt stays hidden.
        coordinator->MarkPromptShown();
        visible_ = true;
        // Setting the flag draws nothing by itself; this requests the render in which
        // BuildRenderTree reads it.
        co_await InvokeAsync([this] { StateHasChanged(); });
    } catch (...) {
        Logger->LogWarning(std::current_exception(),
                           "Could not decide whether to ask for notifications");
    }
}

Runtime::Task<> NotificationPermissionPrompt::HandleEnable() {
    // Ignores a second call while the first request is still pending, even if the button has not
    // yet been drawn as disabled.
    if (busy_) co_return;
    busy_ = true;
    try {
        auto coordinator = Services->GetService<IPushPromptCoordinator>();
        auto push = Services->GetService<IPushNotificationService>();
        // Recorded before the permission request, so the acceptance stands even if that request
        // then fails.
        if (coordinator) coordinator->RecordPromptAccepted();
        if (push) co_await push->RequestPermissionAndRegisterAsync({});
    } catch (...) {
        Logger->LogWarning(std::current_exception(), "Could not turn on notifications");
    }
    // Placed after the try block so that success and failure both end here: the prompt closes
    // either way and is not left stuck in the busy state.
    busy_ = false;
    visible_ = false;
    co_await InvokeAsync([this] { StateHasChanged(); });
}

void NotificationPermissionPrompt::HandleNotNow() {
    // Without a coordinator the answer is not recorded, but the prompt still closes.
    if (auto coordinator = Services->GetService<IPushPromptCoordinator>()) {
        coordinator->RecordPromptDeclined();
    }
    visible_ = false;
}

void NotificationPermissionPrompt::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // The backdrop and the dialog come and go together, since a hidden prompt emits nothing at
    // all.
    if (!visible_) return;
    b.Markup(R"(<div class="push-prompt__backdrop" data-scope="push-prompt-backdrop"></div>)");
    b.Element(
        "div",
        {{"class", "push-prompt"},
         {"data-scope", "push-prompt"},
         {"role", "dialog"},
         {"aria-modal", "true"},
         {"aria-labelledby", "push-prompt-title"},
         {"tabindex", "-1"}},
        [&] {
            b.Element("div", {{"class", "push-prompt__content"}}, [&] {
                b.Markup(R"(<h2 id="push-prompt-title">Stay in the loop</h2>)");
                b.Markup(
                    R"(<p>Turn on notifications to hear about new answers, announcements and events.</p>)");
            });
            b.Element("div", {{"class", "push-prompt__actions"}}, [&] {
                b.Element("button",
                          {{"type", "button"}, {"class", "btn btn-secondary"}, {"disabled", busy_}},
                          [&] {
                              b.OnClick([this] { HandleNotNow(); });
                              b.Markup("<span>Not now</span>");
                          });
                b.Element(
                    "button",
                    {{"type", "button"}, {"class", "btn btn-primary"}, {"disabled", busy_}}, [&] {
                        // Returns the task instead of dropping it, so the click handling gets the
                        // whole coroutine and not just its start.
                        b.OnClick([this] { return HandleEnable(); });
                        if (busy_) {
                            b.Markup(
                                R"(<span class="spinner-border spinner-border-sm" aria-hidden="true"></span> )");
                        }
                        b.Markup("<span>Turn on</span>");
                    });
            });
        });
}

}  // namespace Velmora::UI::Shared::Components::Notifications
