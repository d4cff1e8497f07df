/*
 * Checks the hub that pages share for passing state and events: cached lists, pending links, the
 * badge queue, chat streaming and the return address kept in storage. The fixture supplies the
 * hub, a fake storage that records its calls and can be made to fail, the localization service and
 * a fixed current time. Most tests subscribe first, then write to the hub and compare what the
 * subscribers saw with what the hub holds. Completed unwraps the result of an asynchronous call
 * and passes its failure on as an exception.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "ui/shell/HubFixture.h"
#include "ui/shell/services/UiStorageKeys.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Services::UiStorageKeys;
using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
using Velmora::Shared::Models::Gamification::BadgeProgressDTO;
using Velmora::Shared::Models::Resources::ResourceDTO;
using Velmora::Shared::Models::Topic::TrendingTopicDTO;

using DataTransferServiceTest = HubFixture;

TEST_F(DataTransferServiceTest, StartsEmptyWithoutTouchingStorage) {
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(hub.Messages, nullptr);
    EXPECT_TRUE(hub.Messages->empty());
    EXPECT_TRUE(hub.ShowFirstRenderChatComponentAnimations);
    EXPECT_FALSE(hub.HasUnreadAnnouncements());
    EXPECT_FALSE(hub.IsChatStreaming);
    EXPECT_TRUE(hub.ShouldRefreshResources());
    // The length of a UUID in text form: 32 digits and four hyphens.
    EXPECT_EQ(hub.DiagnosticInstanceId().size(), 36u);
    // Stands last so that it covers the reads above as well as the construction.
    EXPECT_TRUE(storage->Calls.empty());
}

TEST_F(DataTransferServiceTest, ResourceListIsFreshForExactlyTwoHours) {
    using std::chrono::hours;
    using Tick = Runtime::DateTime::Duration;
    auto oneResource = std::make_shared<std::vector<ResourceDTO>>(1);
    struct Case {
        const char* name;
        std::shared_ptr<std::vector<ResourceDTO>> resources;
        std::optional<Runtime::DateTime::Duration> age;
        bool refresh;
    };
    // The limit itself still counts as fresh: an age of two hours gives false, one tick more gives
    // true. A time in the future yields a negative age and so is fresh too. A missing list, an
    // empty one or a missing time asks for a refresh regardless of age.
    const Case cases[] = {
        {"no list", nullptr, Tick(0), true},
        {"empty list a minute old", std::make_shared<std::vector<ResourceDTO>>(),
         std::chrono::minutes(1), true},
        {"no fetch time", oneResource, std::nullopt, true},
        {"exactly two hours", oneResource, hours(2), false},
        {"one tick past two hours", oneResource, hours(2) + Tick(1), true},
        {"fetched in the future", oneResource, -hours(1), false},
    };
    for (const auto& c : cases) {
        hub.Resources = c.resources;
        // Cleared first, so that the case without an age does not inherit the time of the case
        // before it. The fixed clock makes the ages exact to the tick.
        hub.ResourcesLastFetched.reset();
        if (c.age) hub.ResourcesLastFetched = now - *c.age;
        EXPECT_EQ(hub.ShouldRefreshResources(), c.refresh) << c.name;
    }
}

TEST_F(DataTransferServiceTest, DeepLinkRaisesForEveryNonEmptyWrite) {
    std::vector<std::string> received;
    auto subscription =
        hub.OnDeepLinkReceived.Subscribe([&](std::string url) { received.push_back(url); });

    hub.SetPendingDeepLinkUrl("");
    hub.SetPendingDeepLinkUrl(std::nullopt);
    EXPECT_TRUE(received.empty());
    hub.SetPendingDeepLinkUrl("/resources");
    // The same link again is a new request to go there, so it raises a second time, unlike the
    // unread flag, which ignores a repeated value.
    hub.SetPendingDeepLinkUrl("/resources");

    EXPECT_EQ(received, (std::vector<std::string>{"/resources", "/resources"}));
    // Raising the event does not use the link up; it stays available to be read later.
    EXPECT_EQ(hub.PendingDeepLinkUrl(), "/resources");
}

TEST_F(DataTransferServiceTest, UnreadFlagRaisesOnlyOnChange) {
    auto raised = CountRaises(hub.OnUnreadAnnouncementsChanged);
    hub.SetHasUnreadAnnouncements(false);
    EXPECT_EQ(*raised, 0);
    hub.SetHasUnreadAnnouncements(true);
    hub.SetHasUnreadAnnouncements(true);
    EXPECT_EQ(*raised, 1);
    // Raises without any change of the flag, which takes the count from 1 to 2.
    hub.NotifyUnreadAnnouncementsChanged();
    EXPECT_EQ(*raised, 2);
}

TEST_F(DataTransferServiceTest, ThrowingSubscriberStopsDeliveryAndReachesTheWriter) {
    std::vector<int> calls;
    auto first = hub.OnUnreadAnnouncementsChanged.Subscribe([&] {
        calls.push_back(1);
        throw std::runtime_error("subscriber failed");
    });
    auto second = hub.OnUnreadAnnouncementsChanged.Subscribe([&] { calls.push_back(2); });

    EXPECT_THROW(hub.SetHasUnreadAnnouncements(true), std::runtime_error);
    // Subscribers run in the order they subscribed, and the exception ends the round, so the
    // second one is never called.
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_TRUE(hub.HasUnreadAnnouncements());  // stored before the raise
}

TEST_F(DataTransferServiceTest, BadgesLeaveTheQueueInArrivalOrder) {
    auto earned = CountRaises(hub.OnBadgeEarned);
    std::optional<BadgeEarnedResult> badge;

    // Even an empty batch raises the event, so a subscriber has to cope with finding nothing in
    // the queue.
    hub.EnqueueBadgeNotifications({});
    EXPECT_EQ(*earned, 1);
    EXPECT_FALSE(hub.TryDequeueBadgeNotification(badge));

    hub.EnqueueBadgeNotifications({Badge("a"), Badge("b"), Badge("c")});
    // One raise for the whole batch of three, not one per badge. Subscribers have to keep
    // dequeuing until it returns false.
    EXPECT_EQ(*earned, 2);
    for (const char* key : {"a", "b", "c"}) {
        ASSERT_TRUE(hub.TryDequeueBadgeNotification(badge));
        EXPECT_EQ(badge->BadgeKey, key);
    }
    EXPECT_FALSE(hub.TryDequeueBadgeNotification(badge));
    // The variable still held "c" from the loop, so this shows that a failed dequeue clears it
    // instead of leaving the old badge behind.
    EXPECT_FALSE(badge.has_value());
}

TEST_F(DataTransferServiceTest, BadgePreviewLeavesTheQueueAlone) {
    std::vector<std::string> previewed;
    auto subscription = hub.OnBadgePreviewRequested.Subscribe(
        [&](BadgeProgressDTO badge) { previewed.push_back(badge.BadgeKey); });
    hub.EnqueueBadgeNotifications({Badge("queued")});

    BadgeProgressDTO preview;
    preview.BadgeKey = "shown";
    hub.RequestBadgePreview(preview);

    EXPECT_EQ(previewed, std::vector<std::string>{"shown"});
    std::optional<BadgeEarnedResult> badge;
    // The queued badge can still be taken, so the preview travelled by its event alone.
    EXPECT_TRUE(hub.TryDequeueBadgeNotification(badge));
}

TEST_F(DataTransferServiceTest, StreamFlagIsSetBeforeSubscribersHear) {
    std::vector<bool> seen;
    auto started = hub.OnChatStreamStarted.Subscribe([&] { seen.push_back(hub.IsChatStreaming); });
    auto ended = hub.OnChatStreamEnded.Subscribe([&] { seen.push_back(hub.IsChatStreaming); });

    hub.RaiseChatStreamEnded();  // without a start: still raised
    hub.RaiseChatStreamStarted();
    hub.RaiseChatStreamEnded();

    // Each entry is the flag as a subscriber read it during the event. Raising before writing
    // would give true for the last entry and false for the one in the middle.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(DataTransferServiceTest, CultureChangeDropsOnlyTheTrendingTopics) {
    hub.TrendingTopics = std::make_shared<std::vector<TrendingTopicDTO>>(2);
    hub.Resources = std::make_shared<std::vector<ResourceDTO>>(1);
    hub.Suggestions = std::vector<std::string>{"next?"};

    // Of the three values only the trending topics are tied to the language, so the others have to
    // survive the switch.
    Completed(localization->SetCultureAsync("es"));

    EXPECT_EQ(hub.TrendingTopics, nullptr);
    EXPECT_NE(hub.Resources, nullptr);
    EXPECT_TRUE(hub.Suggestions.has_value());

    hub.Dispose();
    // Filled again because the first switch dropped the list. It survives the second one, as the
    // disposed hub no longer follows the culture.
    hub.TrendingTopics = std::make_shared<std::vector<TrendingTopicDTO>>(2);
    Completed(localization->SetCultureAsync("it"));
    EXPECT_NE(hub.TrendingTopics, nullptr);
}

TEST_F(DataTransferServiceTest, PersistentReturnAddressIsFollowedOnce) {
    EXPECT_EQ(Completed(hub.ConsumePersistentReturnUrlAsync()), "");
    // With nothing stored, the hub only looks; a removal would show up here as a second call.
    EXPECT_EQ(storage->Calls, std::vector<std::string>{"Get Velmora.PostLoginReturnUrl"});

    Completed(hub.SetPersistentReturnUrlAsync("/contest?entry=1"));
    EXPECT_EQ(Completed(hub.ConsumePersistentReturnUrlAsync()), "/contest?entry=1");
    // Reading the address removed it, so a later login does not lead to the same place again.
    EXPECT_EQ(Completed(hub.ConsumePersistentReturnUrlAsync()), "");
}

TEST_F(DataTransferServiceTest, ReturnAddressOutsideTheAppIsDroppedNotFollowed) {
    // Three ways out of the app: a full address, one that starts with two slashes and so names
    // another host, and a script scheme. Only addresses within the app, such as "/contest", are
    // given back.
    for (const char* address :
         {"https://elsewhere.example/", "//elsewhere.example", "javascript:x"}) {
        Completed(hub.SetPersistentReturnUrlAsync(address));
        EXPECT_EQ(Completed(hub.ConsumePersistentReturnUrlAsync()), "") << address;
        // The rejected address must not stay in storage either, where it would be met again at the
        // next login.
        EXPECT_FALSE(storage->Items.contains(std::string(UiStorageKeys::ReturnUrl))) << address;
    }
}

TEST_F(DataTransferServiceTest, FailedRemovalOfReturnAddressFaultsAndKeepsIt) {
    Completed(hub.SetPersistentReturnUrlAsync("/contest"));
    // Set after the address is stored, so that just the removal fails and the read before it still
    // works.
    storage->FailOn = "Remove";

    // The address was found but is not handed out. Returning it while it is still stored would
    // allow it to be followed twice.
    EXPECT_THROW(Completed(hub.ConsumePersistentReturnUrlAsync()), std::runtime_error);
    EXPECT_EQ(storage->Items.at(std::string(UiStorageKeys::ReturnUrl)), "/contest");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
