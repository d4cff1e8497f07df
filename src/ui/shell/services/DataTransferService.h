#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/di/IDisposable.h"
#include "runtime/di/ServiceDependencies.h"
#include "runtime/tasks/Event.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/Task.h"
#include "runtime/text/DateTime.h"
#include "shared/models/announcements/AnnouncementDTO.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/models/gamification/BadgeEarnedResult.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/models/topic/TrendingTopicDTO.h"
#include "shared/services/IAppStorage.h"
#include "ui/shell/services/ILocalizationService.h"
#include "ui/shell/services/PersistentState.h"

namespace Velmora::UI::Shared::Services {

// The state the components of one page share, and the notifications they follow. One instance
// per web-view scope. Plain members raise nothing when written; the members with setters below
// notify as their comments say. Lists are shared, not copied: whoever changes a stored list
// changes it for everybody.
//
// Notifications run synchronously on the caller's thread, in subscription order; a subscriber
// that throws stops the delivery and the exception reaches the code that caused the raise.
// Subscribing and unsubscribing are safe from any thread; the rest belongs to the UI thread.
class DataTransferService : public Runtime::IDisposable {
public:
    using PersistentState = Services::PersistentState;
    using Clock = std::function<Runtime::DateTime()>;
    template <class T>
    using SharedList = std::shared_ptr<std::vector<T>>;

    using Dependencies =
        Runtime::ServiceDependencies<Velmora::Shared::Services::IAppStorage, ILocalizationService>;
    DataTransferService(std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
                        std::shared_ptr<ILocalizationService> localizationService,
                        Clock utcNow = &Runtime::DateTime::UtcNow);
    ~DataTransferService() override;
    DataTransferService(const DataTransferService&) = delete;
    DataTransferService& operator=(const DataTransferService&) = delete;

    // Stops following culture changes; the container calls it when the scope ends.
    void Dispose() override;

    const std::string& DiagnosticInstanceId() const { return diagnosticInstanceId_; }
    // The hub's clock (UTC): what its freshness rules compare with, so stamps come from it too.
    Runtime::DateTime UtcNow() const { return utcNow_(); }

    SharedList<std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>> Messages;
    std::optional<std::string> PendingChatQuestion;
    std::optional<std::string> UserId;
    std::optional<int> OpenResourceId;
    std::optional<std::string> OpenResourceTitle;
    std::optional<std::string> OpenResourceSearchPhrase;
    std::optional<int> OpenResourcePageNumber;
    std::optional<std::string> OpenResourceCoverImageUrl;
    std::optional<Runtime::DateTime> OpenResourceLastAccessed;
    std::optional<std::vector<std::string>> Suggestions;
    std::optional<int> ThreadId;  // never persisted
    bool ShowFirstRenderChatComponentAnimations = true;
    // Kept in memory only; follow it only through InAppReturnRoute.
    std::optional<std::string> PostLoginReturnUrl;
    SharedList<Velmora::Shared::Models::Topic::TrendingTopicDTO> TrendingTopics;
    SharedList<Velmora::Shared::Models::Announcements::AnnouncementDTO> Announcements;
    SharedList<Velmora::Shared::Models::Resources::ResourceDTO> Resources;
    std::optional<Runtime::DateTime> ResourcesLastFetched;  // UTC

    // Writing a non-empty address raises OnDeepLinkReceived with it, every time.
    const std::optional<std::string>& PendingDeepLinkUrl() const { return pendingDeepLinkUrl_; }
    void SetPendingDeepLinkUrl(std::optional<std::string> url);

    // Writing a different value stores it, then raises OnUnreadAnnouncementsChanged.
    bool HasUnreadAnnouncements() const { return hasUnreadAnnouncements_; }
    void SetHasUnreadAnnouncements(bool value);

    // A plain flag; RaiseChatStreamStarted and RaiseChatStreamEnded set it and notify.
    bool IsChatStreaming = false;

    // True when the resource list is missing or empty, has no fetch time, or was fetched more
    // than two hours ago (exactly two hours is still fresh).
    bool ShouldRefreshResources() const;

    Runtime::Event<> OnResourceChanged;
    Runtime::Event<> OnUnreadAnnouncementsChanged;
    Runtime::Event<> OnAuthenticationChanged;
    Runtime::Event<std::string> OnDeepLinkReceived;
    Runtime::Event<> OnBadgeEarned;
    Runtime::Event<> OnChatStreamStarted;
    Runtime::Event<> OnChatStreamEnded;
    Runtime::Event<Velmora::Shared::Models::Gamification::BadgeProgressDTO> OnBadgePreviewRequested;

    void NotifyAuthenticationChanged();
    void NotifyResourceChanged();
    void NotifyUnreadAnnouncementsChanged();
    void RaiseChatStreamStarted();
    void RaiseChatStreamEnded();

    // Queues every badge in order, then raises OnBadgeEarned once (also for an empty list).
    void EnqueueBadgeNotifications(
        const std::vector<Velmora::Shared::Models::Gamification::BadgeEarnedResult>& badges);
    // The oldest queued badge, removed from the queue; false and an empty badge when none.
    bool TryDequeueBadgeNotification(
        std::optional<Velmora::Shared::Models::Gamification::BadgeEarnedResult>& badge);
    void RequestBadgePreview(const Velmora::Shared::Models::Gamification::BadgeProgressDTO& badge);

    // The return address kept across restarts, under a key of its own that a reset keeps.
    Runtime::Task<> SetPersistentReturnUrlAsync(std::optional<std::string> url);
    // Reads and removes the stored return address. Answers it only when it is a relative
    // in-app route; anything else, and nothing stored, answers the empty text.
    Runtime::Task<std::string> ConsumePersistentReturnUrlAsync();

    Runtime::Task<> SaveToStorage();
    // Reads the stored document back; a malformed one faults before any member changes.
    Runtime::Task<> LoadFromStorage();
    Runtime::Task<> ClearOpenResource();
    // Removes the document, resets the per-user state, stores a blank document, then raises
    // OnResourceChanged. Keeps the queued question, the deep link, the return addresses, the
    // badge queue, the streaming flag and the subscriptions.
    Runtime::Task<> ClearStorageAndResetState();

private:
    PersistentState ToPersistentState() const;
    void Restore(const PersistentState& state);
    void ForgetOpenResource();
    void ResetInMemoryState();

    std::string diagnosticInstanceId_;
    std::optional<std::string> pendingDeepLinkUrl_;
    bool hasUnreadAnnouncements_ = false;
    std::deque<Velmora::Shared::Models::Gamification::BadgeEarnedResult> badgeQueue_;
    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage_;
    std::shared_ptr<ILocalizationService> localizationService_;
    Clock utcNow_;
    Runtime::EventSubscription cultureChangedSubscription_;
};

}  // namespace Velmora::UI::Shared::Services
