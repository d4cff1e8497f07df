/*
 * Holds the state that a page's components share and tells them about changes through events. Part
 * of that state survives a restart: SaveToStorage copies it into a PersistentState and writes it
 * as JSON, and LoadFromStorage goes the opposite way through Restore. The return address travels
 * separately under its own storage key. Setters and raise methods change the state first and
 * notify afterwards, so a subscriber reads the new value.
 */
#include "ui/shell/services/DataTransferService.h"

#include <chrono>

#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/text/Guid.h"
#include "ui/shell/services/InAppReturnRoute.h"
#include "ui/shell/services/UiStorageKeys.h"

namespace Velmora::UI::Shared::Services {

using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
using Velmora::Shared::Models::Gamification::BadgeProgressDTO;

namespace {

constexpr auto ResourceCacheLifetime = std::chrono::hours(2);

template <class T>
std::shared_ptr<std::vector<T>> NewList() {
    return std::make_shared<std::vector<T>>();
}

// Also true for an empty string, where the search finds nothing either.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

// The callback captures this, so the subscription must not outlive the object. Dropping the topics
// pointer leaves the list intact for a component that still shares it.
DataTransferService::DataTransferService(
    std::shared_ptr<Velmora::Shared::Services::IAppStorage> appStorage,
    std::shared_ptr<ILocalizationService> localizationService, Clock utcNow)
    : Messages(NewList<std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>>()),
      diagnosticInstanceId_(Runtime::Guid::NewGuid().ToString()),
      appStorage_(std::move(appStorage)),
      localizationService_(std::move(localizationService)),
      utcNow_(std::move(utcNow)) {
    // The chat fetches the trending topics again, in the new language.
    cultureChangedSubscription_ =
        localizationService_->OnCultureChanged().Subscribe([this] { TrendingTopics = nullptr; });
}

// Ends the subscription even if nobody called Dispose before.
DataTransferService::~DataTransferService() {
    Dispose();
}

void DataTransferService::Dispose() {
    cultureChangedSubscription_.Reset();
}

// The event gets the local copy, so a subscriber may clear the pending address during delivery
// without changing the text being delivered.
void DataTransferService::SetPendingDeepLinkUrl(std::optional<std::string> url) {
    pendingDeepLinkUrl_ = url;
    if (url && !url->empty()) OnDeepLinkReceived.Raise(*url);
}

// The early return also ends the recursion when a subscriber writes the same value back.
void DataTransferService::SetHasUnreadAnnouncements(bool value) {
    if (value == hasUnreadAnnouncements_) return;
    hasUnreadAnnouncements_ = value;
    NotifyUnreadAnnouncementsChanged();
}

// An empty list counts as stale however recent its fetch. A fetch time ahead of the clock gives a
// negative age, which counts as fresh.
bool DataTransferService::ShouldRefreshResources() const {
    if (!Resources || Resources->empty() || !ResourcesLastFetched) return true;
    return utcNow_() - *ResourcesLastFetched > ResourceCacheLifetime;
}

void DataTransferService::NotifyAuthenticationChanged() {
    OnAuthenticationChanged.Raise();
}
void DataTransferService::NotifyResourceChanged() {
    OnResourceChanged.Raise();
}
void DataTransferService::NotifyUnreadAnnouncementsChanged() {
    OnUnreadAnnouncementsChanged.Raise();
}

void DataTransferService::RaiseChatStreamStarted() {
    IsChatStreaming = true;
    OnChatStreamStarted.Raise();
}

void DataTransferService::RaiseChatStreamEnded() {
    IsChatStreaming = false;
    OnChatStreamEnded.Raise();
}

// One event can stand for several badges, so a subscriber should dequeue until
// TryDequeueBadgeNotification answers false.
void DataTransferService::EnqueueBadgeNotifications(const std::vector<BadgeEarnedResult>& badges) {
    badgeQueue_.insert(badgeQueue_.end(), badges.begin(), badges.end());
    OnBadgeEarned.Raise();
}

bool DataTransferService::TryDequeueBadgeNotification(std::optional<BadgeEarnedResult>& badge) {
    if (badgeQueue_.empty()) {
        badge.reset();
        return false;
    }
    badge = std::move(badgeQueue_.front());
    badgeQueue_.pop_front();
    return true;
}

void DataTransferService::RequestBadgePreview(const BadgeProgressDTO& badge) {
    OnBadgePreviewRequested.Raise(badge);
}

// Null is stored as the empty text, which ConsumePersistentReturnUrlAsync treats as nothing
// stored.
Runtime::Task<> DataTransferService::SetPersistentReturnUrlAsync(std::optional<std::string> url) {
    co_await appStorage_->SetItemAsync(std::string(UiStorageKeys::ReturnUrl), url.value_or(""));
}

Runtime::Task<std::string> DataTransferService::ConsumePersistentReturnUrlAsync() {
    std::string key(UiStorageKeys::ReturnUrl);
    std::string url = co_await appStorage_->GetItemAsync(key);
    if (url.empty()) co_return url;
    // Removal comes before the route check, so a refused address such as "//host/x" is dropped too
    // and does not come back on the next call.
    co_await appStorage_->RemoveItemAsync(key);
    if (!InAppReturnRoute::IsInAppRoute(url)) co_return std::string();
    co_return url;
}

PersistentState DataTransferService::ToPersistentState() const {
    PersistentState state;
    state.UserId = UserId;
    state.OpenResourceId = OpenResourceId;
    state.OpenResourceTitle = OpenResourceTitle;
    state.OpenResourceSearchPhrase = OpenResourceSearchPhrase;
    state.OpenResourcePageNumber = OpenResourcePageNumber;
    state.OpenResourceCoverImageUrl = OpenResourceCoverImageUrl;
    state.OpenResourceLastAccessed = OpenResourceLastAccessed;
    state.HasUnreadAnnouncements = hasUnreadAnnouncements_;
    return state;
}

// The unread flag goes last because its setter can raise an event; subscribers then already see
// the restored user and open resource.
void DataTransferService::Restore(const PersistentState& state) {
    UserId = state.UserId;
    OpenResourceId = state.OpenResourceId;
    OpenResourceTitle = state.OpenResourceTitle;
    OpenResourceSearchPhrase = state.OpenResourceSearchPhrase;
    OpenResourcePageNumber = state.OpenResourcePageNumber;
    OpenResourceCoverImageUrl = state.OpenResourceCoverImageUrl;
    OpenResourceLastAccessed = state.OpenResourceLastAccessed;
    // A document without the flag predates it: show the announcements rather than hide them.
    SetHasUnreadAnnouncements(state.HasUnreadAnnouncements.value_or(true));
}

// The snapshot is taken before the write is awaited, so changes made while it runs need another
// save.
Runtime::Task<> DataTransferService::SaveToStorage() {
    std::string json =
        Runtime::JsonSerializer::Serialize(ToPersistentState(), Runtime::JsonOptions::Plain());
    co_await appStorage_->SetItemAsync(std::string(UiStorageKeys::UiState), std::move(json));
}

// Blank text and a JSON null both leave the current members as they are.
Runtime::Task<> DataTransferService::LoadFromStorage() {
    std::string json = co_await appStorage_->GetItemAsync(std::string(UiStorageKeys::UiState));
    if (IsBlank(json)) co_return;
    auto state = Runtime::JsonSerializer::Deserialize<std::optional<PersistentState>>(
        json, Runtime::JsonOptions::Plain());
    if (!state) co_return;
    Restore(*state);
}

// Clears memory only; ClearOpenResource adds the save.
void DataTransferService::ForgetOpenResource() {
    OpenResourceId.reset();
    OpenResourceTitle.reset();
    OpenResourcePageNumber.reset();
    OpenResourceSearchPhrase.reset();
    OpenResourceCoverImageUrl.reset();
    OpenResourceLastAccessed.reset();
}

Runtime::Task<> DataTransferService::ClearOpenResource() {
    ForgetOpenResource();
    co_await SaveToStorage();
}

// Messages gets a new list instead of being emptied, so holders of the old one keep its contents.
// The unread flag is cleared last, and its event fires only if the flag was set.
void DataTransferService::ResetInMemoryState() {
    Messages = NewList<std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>>();
    UserId.reset();
    ForgetOpenResource();
    TrendingTopics = nullptr;
    Announcements = nullptr;
    Suggestions.reset();
    ThreadId.reset();
    ShowFirstRenderChatComponentAnimations = true;
    Resources = nullptr;
    ResourcesLastFetched.reset();
    SetHasUnreadAnnouncements(false);
}

// Removal runs first: if it fails, memory stays untouched. OnResourceChanged waits for the save,
// so a failed save means it is not raised.
Runtime::Task<> DataTransferService::ClearStorageAndResetState() {
    co_await appStorage_->RemoveItemAsync(std::string(UiStorageKeys::UiState));
    ResetInMemoryState();
    co_await SaveToStorage();
    NotifyResourceChanged();
}

}  // namespace Velmora::UI::Shared::Services
