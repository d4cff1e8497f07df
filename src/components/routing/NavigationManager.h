#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/routing/LocationChangedEventArgs.h"
#include "components/routing/LocationChangingContext.h"
#include "components/routing/NavigationOptions.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/Event.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// The page's address and the way to change it. Addresses are absolute; BaseUri (ending in '/')
// is the application's root, and every address that starts with it is inside the application.
//
// A navigation inside the application first runs the location-changing handlers (in the order
// they were registered, each awaited; one that prevents the navigation, or throws, stops it);
// then the address changes and LocationChanged is raised. A newer navigation supersedes one
// whose handlers are still running: its context's token is cancelled and it never completes.
// Forced loads and addresses outside the application skip the handlers.
//
// This class keeps the address in memory (what tests and headless rendering use); the page's
// navigation manager derives from it and moves the web view's document along.
class NavigationManager {
public:
    using LocationChangingHandler = std::function<Runtime::Task<>(LocationChangingContext)>;

    // One navigation as NavigateToCore carried it out (kept by the in-memory manager).
    struct HistoryEntry {
        std::string Uri;
        NavigationOptions Options;
    };

    NavigationManager();
    virtual ~NavigationManager();
    NavigationManager(const NavigationManager&) = delete;
    NavigationManager& operator=(const NavigationManager&) = delete;

    // Sets the base address (absolute, ending in '/') and the current address (absolute, or
    // relative to the base). Throws std::invalid_argument otherwise.
    void Initialize(std::string_view baseUri, std::string_view uri);
    bool IsInitialized() const { return !baseUri_.empty(); }

    const std::string& BaseUri() const;
    const std::string& Uri() const;

    // Resolves `uri` against BaseUri ("settings" → "app://velmora/settings"); an absolute
    // address is returned as it is.
    std::string ToAbsoluteUri(std::string_view uri) const;
    // The part of an absolute address after BaseUri ("settings?tab=2"); "" for the base itself.
    // Throws std::invalid_argument for an address outside the application.
    std::string ToBaseRelativePath(std::string_view uri) const;
    bool IsWithinBaseUri(std::string_view absoluteUri) const;

    void NavigateTo(std::string_view uri, bool forceLoad = false, bool replace = false);
    void NavigateTo(std::string_view uri, NavigationOptions options);

    Runtime::Event<const LocationChangedEventArgs&>& LocationChanged() { return locationChanged_; }
    // Counts the addresses committed so far, the same address followed again included: a
    // component tells a followed link from a render of its parent by it.
    std::uint64_t LocationCount() const { return locationCount_; }

    // The handler runs before every navigation inside the application until the subscription
    // ends (keep it as a member of the owner).
    [[nodiscard]] Runtime::EventSubscription RegisterLocationChangingHandler(
        LocationChangingHandler handler);

    // The navigations carried out so far, oldest first (a replacement replaces the last entry).
    const std::vector<HistoryEntry>& History() const { return history_; }

protected:
    // Carries out a navigation that its handlers allowed (or that skips them). The in-memory
    // manager records it and commits the address.
    virtual void NavigateToCore(const std::string& absoluteUri, const NavigationOptions& options);

    // Runs the handlers for a navigation; true when it may go ahead (nobody prevented it, no
    // handler failed and no newer navigation started meanwhile).
    Runtime::Task<bool> NotifyLocationChangingAsync(std::string absoluteUri,
                                                    std::optional<std::string> historyEntryState,
                                                    bool isNavigationIntercepted);

    // Makes `absoluteUri` the current address and raises LocationChanged.
    void CommitLocation(std::string absoluteUri, bool isNavigationIntercepted,
                        std::optional<std::string> historyEntryState);

    // A handler threw: the navigation stops; the failure is reported as unobserved task work.
    virtual void HandleLocationChangingHandlerException(std::exception_ptr exception,
                                                        const LocationChangingContext& context);

    // Ends a navigation whose handlers may still run (a forced load or an outside address
    // replaces it).
    void CancelPendingNavigation();

private:
    struct HandlerEntry {
        LocationChangingHandler Handler;
        bool Active = true;
    };

    Runtime::Task<> NavigateInsideAsync(std::string absoluteUri, NavigationOptions options);
    std::vector<std::shared_ptr<HandlerEntry>> HandlerSnapshot() const;
    void RequireInitialized() const;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string baseUri_;
    std::string uri_;
    Runtime::Event<const LocationChangedEventArgs&> locationChanged_;
    mutable std::mutex handlersMutex_;
    std::vector<std::shared_ptr<HandlerEntry>> handlers_;
    std::uint64_t navigationId_ = 0;
    std::uint64_t locationCount_ = 0;
    std::optional<Runtime::CancellationTokenSource> pendingNavigation_;
    std::vector<HistoryEntry> history_;
};

}  // namespace Velmora::Components
