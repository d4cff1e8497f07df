/*
 * Resolves a requested address, lets registered handlers refuse it, then records it and raises the
 * change event. Addresses inside the base pass through NotifyLocationChangingAsync before
 * NavigateToCore; forced loads and outside addresses skip the handlers. navigationId_ and
 * pendingNavigation_ track the navigation still being decided, which a newer one cancels. alive_
 * is shared with coroutines and registrations that may outlast the manager. Initialize must come
 * first, because the address methods throw without it.
 */
#include "components/routing/NavigationManager.h"

#include <stdexcept>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace Velmora::Components {

using Runtime::Task;

NavigationManager::NavigationManager() = default;

// The flag is lowered before the cancellation, so a coroutine resumed by it already sees that the
// manager is going away.
NavigationManager::~NavigationManager() {
    *alive_ = false;
    CancelPendingNavigation();
}

void NavigationManager::Initialize(std::string_view baseUri, std::string_view uri) {
    auto base = boost::urls::parse_absolute_uri(baseUri);
    if (!base || baseUri.empty() || baseUri.back() != '/') {
        throw std::invalid_argument("The base address must be absolute and end in '/': '" +
                                    std::string(baseUri) + "'");
    }
    // Set before the start address is resolved, because ToAbsoluteUri needs it; the handler below
    // clears it again if that fails.
    baseUri_ = std::string(baseUri);
    try {
        uri_ = ToAbsoluteUri(uri);
    } catch (...) {
        baseUri_.clear();
        throw;
    }
}

void NavigationManager::RequireInitialized() const {
    if (!IsInitialized()) throw std::logic_error("The navigation manager is not initialised");
}

const std::string& NavigationManager::BaseUri() const {
    RequireInitialized();
    return baseUri_;
}

const std::string& NavigationManager::Uri() const {
    RequireInitialized();
    return uri_;
}

std::string NavigationManager::ToAbsoluteUri(std::string_view uri) const {
    RequireInitialized();
    auto reference = boost::urls::parse_uri_reference(uri);
    if (!reference) throw std::invalid_argument("Not a valid address: '" + std::string(uri) + "'");
    if (reference->has_scheme()) return std::string(uri);
    boost::urls::url result;
    auto resolved =
        boost::urls::resolve(*boost::urls::parse_absolute_uri(baseUri_), *reference, result);
    if (!resolved) throw std::invalid_argument("Not a valid address: '" + std::string(uri) + "'");
    return std::string(result.buffer());
}

bool NavigationManager::IsWithinBaseUri(std::string_view absoluteUri) const {
    RequireInitialized();
    if (absoluteUri.starts_with(baseUri_)) return true;
    // The base without its final '/' is the application's root too.
    return absoluteUri.size() + 1 == baseUri_.size() && baseUri_.starts_with(absoluteUri);
}

std::string NavigationManager::ToBaseRelativePath(std::string_view uri) const {
    RequireInitialized();
    if (uri.starts_with(baseUri_)) return std::string(uri.substr(baseUri_.size()));
    if (IsWithinBaseUri(uri)) return {};
    throw std::invalid_argument("The address '" + std::string(uri) +
                                "' is not inside the base address '" + baseUri_ + "'");
}

void NavigationManager::NavigateTo(std::string_view uri, bool forceLoad, bool replace) {
    NavigationOptions options;
    options.ForceLoad = forceLoad;
    options.ReplaceHistoryEntry = replace;
    NavigateTo(uri, std::move(options));
}

void NavigationManager::NavigateTo(std::string_view uri, NavigationOptions options) {
    std::string absolute = ToAbsoluteUri(uri);
    if (options.ForceLoad || !IsWithinBaseUri(absolute)) {
        // Stops an earlier navigation that still waits for its handlers from committing after this
        // one.
        CancelPendingNavigation();
        options.ForceLoad = true;
        NavigateToCore(absolute, options);
        return;
    }
    // Both values are moved into the coroutine's parameters, so they outlive this call while
    // handlers are awaited.
    Runtime::FireAndForget(NavigateInsideAsync(std::move(absolute), std::move(options)),
                           "navigation");
}

Task<> NavigationManager::NavigateInsideAsync(std::string absoluteUri, NavigationOptions options) {
    // A local copy of the pointer keeps the flag readable after the manager is destroyed.
    auto alive = alive_;
    bool allowed =
        co_await NotifyLocationChangingAsync(absoluteUri, options.HistoryEntryState, false);
    if (!*alive || !allowed) co_return;
    NavigateToCore(absoluteUri, options);
}

void NavigationManager::CancelPendingNavigation() {
    // The new id alone makes an older navigation give up, even if its handler ignores the
    // cancelled token.
    ++navigationId_;
    if (pendingNavigation_) {
        // Taken out of the member before Cancel, so code that Cancel runs at once can start a
        // navigation without its source being cleared here.
        auto pending = std::move(*pendingNavigation_);
        pendingNavigation_.reset();
        pending.Cancel();
    }
}

Task<bool> NavigationManager::NotifyLocationChangingAsync(
    std::string absoluteUri, std::optional<std::string> historyEntryState,
    bool isNavigationIntercepted) {
    auto alive = alive_;
    CancelPendingNavigation();
    // Read after the cancellation, which has just raised it, so the id belongs to this navigation.
    std::uint64_t id = navigationId_;
    auto handlers = HandlerSnapshot();
    if (handlers.empty()) co_return true;

    Runtime::CancellationTokenSource source;
    pendingNavigation_ = source;
    LocationChangingContext context(std::move(absoluteUri), std::move(historyEntryState),
                                    isNavigationIntercepted, source.Token());
    for (const auto& entry : handlers) {
        // A handler earlier in the list may have led to this one being unregistered since the
        // snapshot.
        if (!entry->Active) continue;
        std::exception_ptr failure;
        try {
            co_await entry->Handler(context);
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked after each wait, with the flag first because navigationId_ is a member. If this
        // navigation holds id 4 and another starts meanwhile, the id is 5 and this one ends as
        // refused. Its failure, if any, is dropped, and pendingNavigation_ is left alone because
        // it may belong to the newer navigation.
        if (!*alive || id != navigationId_) co_return false;
        if (failure) {
            pendingNavigation_.reset();
            HandleLocationChangingHandlerException(failure, context);
            co_return false;
        }
        // The first refusal ends the loop, so later handlers are not asked.
        if (context.DidPreventNavigation()) {
            pendingNavigation_.reset();
            co_return false;
        }
    }
    pendingNavigation_.reset();
    co_return true;
}

void NavigationManager::NavigateToCore(const std::string& absoluteUri,
                                       const NavigationOptions& options) {
    // Replacing c in a history of a, b gives a, c; with an empty history there is nothing to
    // replace and the entry is added.
    if (options.ReplaceHistoryEntry && !history_.empty()) {
        history_.back() = HistoryEntry{absoluteUri, options};
    } else {
        history_.push_back(HistoryEntry{absoluteUri, options});
    }
    CommitLocation(absoluteUri, false, options.HistoryEntryState);
}

void NavigationManager::CommitLocation(std::string absoluteUri, bool isNavigationIntercepted,
                                       std::optional<std::string> historyEntryState) {
    // The address and count are updated before the event, so a subscriber that reads Uri() gets
    // the new address.
    uri_ = std::move(absoluteUri);
    ++locationCount_;
    locationChanged_.Raise(
        LocationChangedEventArgs{uri_, isNavigationIntercepted, std::move(historyEntryState)});
}

void NavigationManager::HandleLocationChangingHandlerException(std::exception_ptr exception,
                                                               const LocationChangingContext&) {
    Runtime::ReportUnobservedTaskException("location-changing handler", exception);
}

Runtime::EventSubscription NavigationManager::RegisterLocationChangingHandler(
    LocationChangingHandler handler) {
    auto entry = std::make_shared<HandlerEntry>(HandlerEntry{std::move(handler), true});
    {
        std::lock_guard lock(handlersMutex_);
        handlers_.push_back(entry);
    }
    std::weak_ptr<bool> alive = alive_;
    return Runtime::EventSubscription([this, alive, entry] {
        // Cleared first, so a handler loop already under way skips this entry even though its
        // snapshot still holds it.
        entry->Active = false;
        auto manager = alive.lock();
        // The registration may be reset after the manager is gone; `this` must not be touched
        // then.
        if (!manager || !*manager) return;
        std::lock_guard lock(handlersMutex_);
        std::erase(handlers_, entry);
    });
}

std::vector<std::shared_ptr<NavigationManager::HandlerEntry>> NavigationManager::HandlerSnapshot()
    const {
    // Copying lets handlers run without the lock, so they can register or unregister others. The
    // entries themselves are shared, which keeps changes to Active visible.
    std::lock_guard lock(handlersMutex_);
    return handlers_;
}

}  // namespace Velmora::Components
