// The push-permission prompt with and without the host's optional push services.
#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/tasks/TaskCompletionSource.h"
#include "shared/services/IPushNotificationService.h"
#include "shared/services/IPushPromptCoordinator.h"
#include "ui/pages/EngagementRig.h"
#include "ui/pages/notifications/NotificationPermissionPrompt.h"

namespace Velmora::UI::Pages::Testing {
namespace {

using UI::Shared::Components::Notifications::NotificationPermissionPrompt;

// Answers as the test sets it and counts the calls. Asked goes up before the throw, so a failing
// question is counted too.
struct FakeCoordinator : Velmora::Shared::Services::IPushPromptCoordinator {
    bool Answer = true;
    bool Throw = false;
    int Asked = 0, Shown = 0, Accepted = 0, Declined = 0;
    Runtime::Task<bool> ShouldShowPromptAsync() override {
        ++Asked;
        if (Throw) throw std::runtime_error("coordinator down");
        co_return Answer;
    }
    void MarkPromptShown() override { ++Shown; }
    void RecordPromptAccepted() override { ++Accepted; }
    void RecordPromptDeclined() override { ++Declined; }
};

// The request stays open until the test settles Pending, which lets a test look at the prompt
// while it waits. The calls share this one source, so settling it ends them all.
struct FakePush : Velmora::Shared::Services::IPushNotificationService {
    Runtime::TaskCompletionSource<bool> Pending;
    int Requests = 0;
    Runtime::Task<bool> RequestPermissionAndRegisterAsync(Runtime::CancellationToken) override {
        ++Requests;
        return Pending.Task();
    }
};

class PushPromptTest : public EngagementRig {
protected:
    // Counts the warnings logged since the start of the test, so a later check of 1 also says that
    // nothing was added since.
    std::size_t Warnings() const {
        return std::count_if(logs->Entries.begin(), logs->Entries.end(), [](const auto& entry) {
            return entry.Level == Runtime::LogLevel::Warning;
        });
    }
    std::shared_ptr<FakeCoordinator> coordinator = std::make_shared<FakeCoordinator>();
    std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
};

TEST_F(PushPromptTest, WithoutACoordinatorTheDesktopNeverShowsIt) {
    auto prompt = Page().Render<NotificationPermissionPrompt>();
    // The task is driven on the page's dispatcher, with five seconds as the limit in case it
    // doesn't finish.
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(Page().TryFind(".push-prompt"), nullptr);
}

TEST_F(PushPromptTest, TheCoordinatorDecidesAndAFailureIsOneWarning) {
    // Registered before the render, so that the prompt can find the coordinator among its
    // services.
    services.AddSingleton<Velmora::Shared::Services::IPushPromptCoordinator>(coordinator);
    auto prompt = Page().Render<NotificationPermissionPrompt>();
    coordinator->Answer = false;
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    EXPECT_EQ(coordinator->Shown, 0);
    coordinator->Throw = true;
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_FALSE(prompt->IsVisible());

    coordinator->Throw = false;
    coordinator->Answer = true;
    // After a refusal and a failure the prompt can still be shown: neither of them settles the
    // matter for good.
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    Page().RunUntilIdle();
    EXPECT_EQ(coordinator->Shown, 1);
    EXPECT_NE(Page().TryFind(".push-prompt"), nullptr);
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    // The refusal, the failure and the success make three; the fourth call finds the prompt
    // visible and returns without asking.
    EXPECT_EQ(coordinator->Asked, 3) << "a shown prompt does not ask again";

    // The first button is the one that declines; it records the choice and hides the prompt.
    Page().Click(*Page().FindAll(".push-prompt button")[0]);
    EXPECT_EQ(coordinator->Declined, 1);
    EXPECT_EQ(Page().TryFind(".push-prompt"), nullptr);
    EXPECT_EQ(Warnings(), 1u);
}

TEST_F(PushPromptTest, EnableRunsOnceAtATimeAndHidesWhateverThePushServiceDoes) {
    services.AddSingleton<Velmora::Shared::Services::IPushPromptCoordinator>(coordinator);
    services.AddSingleton<Velmora::Shared::Services::IPushNotificationService>(push);
    auto prompt = Page().Render<NotificationPermissionPrompt>();
    Page().Dispatcher().RunUntilComplete(prompt->MaybeShowAsync(), std::chrono::seconds(5));
    Page().RunUntilIdle();
    // The task is kept and not waited for, because it can't finish before Pending is settled.
    // Running until idle brings it as far as the push service's request.
    auto enable = prompt->HandleEnable();
    Page().RunUntilIdle();
    EXPECT_TRUE(prompt->IsBusy());
    // This call has to finish while the first still waits; if it joined the wait it would run into
    // the time limit.
    Page().Dispatcher().RunUntilComplete(prompt->HandleEnable(), std::chrono::seconds(5));
    EXPECT_EQ(push->Requests, 1) << "a second press while one runs is ignored";
    // Settling with an exception releases the first call. The member's consent is still recorded
    // as accepted, the failure becomes one warning, and the prompt is neither busy nor visible
    // afterwards.
    push->Pending.SetException(std::make_exception_ptr(std::runtime_error("denied")));
    Page().Dispatcher().RunUntilComplete(enable, std::chrono::seconds(5));
    EXPECT_EQ(coordinator->Accepted, 1);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_FALSE(prompt->IsBusy());
    EXPECT_FALSE(prompt->IsVisible());
}

}  // namespace
}  // namespace Velmora::UI::Pages::Testing
