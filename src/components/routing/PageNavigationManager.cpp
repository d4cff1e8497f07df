/*
 * Connects the in-memory navigation manager to the page a Renderer draws. Addresses reported by
 * the page are resolved, checked against the base, put to the location-changing handlers and only
 * then committed; navigations from C++ arrive in NavigateToCore and leave as JSON messages.
 * Outgoing messages pass through Send, which drops them unless a renderer is attached. Deferred
 * work checks the shared alive_ flag before it touches the manager.
 */
#include "components/routing/PageNavigationManager.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "components/Renderer.h"

namespace Velmora::Components {

namespace {

constexpr std::string_view PageNavigates = "nav.changing";  // page -> C++
constexpr std::string_view GoMessage = "nav.go";            // C++ -> page: history only
constexpr std::string_view LoadMessage = "nav.load";        // C++ -> page: load afresh

bool ReadBool(const boost::json::object& json, std::string_view key) {
    const auto* value = json.if_contains(key);
    return value && value->is_bool() && value->get_bool();
}

std::optional<std::string> ReadString(const boost::json::object& json, std::string_view key) {
    const auto* value = json.if_contains(key);
    if (!value || !value->is_string()) return std::nullopt;
    return std::string(value->get_string());
}

}  // namespace

PageNavigationManager::PageNavigationManager() = default;

// Callbacks and coroutines hold their own references to the flag, so they can still read it once
// the manager is gone.
PageNavigationManager::~PageNavigationManager() {
    *alive_ = false;
}

void PageNavigationManager::Attach(Renderer& renderer, std::string_view baseUri,
                                   std::string_view uri) {
    // Comes first because the message handler below resolves addresses against this base.
    Initialize(baseUri, uri);
    std::weak_ptr<bool> alive = alive_;
    renderer.RegisterMessageHandler(
        std::string(PageNavigates), [this, alive](const PageMessage& message) {
            auto living = alive.lock();
            if (!living || !*living) return;
            auto uri = ReadString(message.Json(), "uri");
            if (!uri) return;
            std::string absolute;
            try {
                absolute = ToAbsoluteUri(*uri);
            } catch (const std::invalid_argument&) {
                return;
            }
            if (!IsWithinBaseUri(absolute)) return;
            Runtime::FireAndForget(
                HandlePageNavigationAsync(std::move(absolute), ReadBool(message.Json(), "popstate"),
                                          ReadString(message.Json(), "state")),
                "page navigation");
        });
    renderer_.store(&renderer);
}

void PageNavigationManager::Detach() {
    // Clearing the pointer first makes messages still queued by Send drop themselves when they
    // run.
    renderer_.store(nullptr);
    CancelPendingNavigation();
}

Runtime::Task<> PageNavigationManager::HandlePageNavigationAsync(std::string uri, bool popState,
                                                                 std::optional<std::string> state) {
    // This copy keeps the flag readable after the await even if the manager was destroyed
    // meanwhile; no member may be used before the check.
    auto alive = alive_;
    bool allowed = co_await NotifyLocationChangingAsync(uri, state, true);
    if (!*alive) co_return;
    if (!allowed) {
        // The page already shows the address of a back/forward step: put the current one back.
        if (popState) SendGo(Uri(), true, std::nullopt);
        co_return;
    }
    // A back/forward step has already moved the page's history, so only other navigations send a
    // message. It is sent before CommitLocation takes the uri by move.
    if (!popState) SendGo(uri, false, state);
    CommitLocation(std::move(uri), true, std::move(state));
}

void PageNavigationManager::NavigateToCore(const std::string& absoluteUri,
                                           const NavigationOptions& options) {
    // A forced load returns before the base call, so it records no history entry here and does not
    // raise LocationChanged.
    if (options.ForceLoad) {
        boost::json::object message;
        message["k"] = LoadMessage;
        message["uri"] = absoluteUri;
        message["replace"] = options.ReplaceHistoryEntry;
        Send(boost::json::serialize(message));
        return;
    }
    SendGo(absoluteUri, options.ReplaceHistoryEntry, options.HistoryEntryState);
    NavigationManager::NavigateToCore(absoluteUri, options);
}

void PageNavigationManager::SendGo(const std::string& uri, bool replace,
                                   const std::optional<std::string>& state) {
    boost::json::object message;
    message["k"] = GoMessage;
    message["uri"] = uri;
    message["replace"] = replace;
    if (state) message["state"] = *state;
    Send(boost::json::serialize(message));
}

void PageNavigationManager::Send(std::string message) {
    Renderer* renderer = renderer_.load();
    if (!renderer) return;
    std::weak_ptr<bool> alive = alive_;
    // The lambda may run later on the dispatcher, so it sends only if the manager still lives and
    // the same renderer is still attached.
    Runtime::RunOn(&renderer->Dispatcher(), [this, alive, renderer, message = std::move(message)] {
        auto living = alive.lock();
        if (living && *living && renderer_.load() == renderer) renderer->SendMessage(message);
    });
}

}  // namespace Velmora::Components
