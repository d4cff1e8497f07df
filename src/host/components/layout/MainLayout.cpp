#include "host/components/layout/MainLayout.h"

#include <utility>

#include "components/RenderTreeBuilder.h"
#include "host/HostComposition.h"
#include "host/HostRoutes.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextCompare.h"
#include "ui/pages/gamification/BadgeEarnedModal.h"
#include "ui/shell/components/UpdateNotification.h"
#include "ui/shell/layout/NavMenu.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Layout {

using Velmora::Components::RenderTreeBuilder;

void MainLayout::DescribeInvokables(Velmora::Components::InvokableMethods<MainLayout>& methods) {
    methods.Add(std::string(Names::CallbackMethods::NotifyTabFocus), &MainLayout::NotifyTabFocus);
}

void MainLayout::BuildRenderTree(RenderTreeBuilder& b) {
    const bool rightToLeft = LocalizationService->IsRightToLeft();
    if (rightToLeft) b.Markup(RightToLeftMarker);
    b.Element("div",
              {{"class", PageClass}, {"data-scope", "page"}, {"dir", rightToLeft ? "rtl" : "ltr"}},
              [&] {
                  if (signedIn_) {
                      b.Element("div", {{"class", SidebarClass}},
                                [&] { b.Component<UI::Shared::Layout::NavMenu>(); });
                  }
                  b.Element("main", [&] {
                      b.Element("article", {{"class", articleClass_}}, [&] { b.Content(Body); });
                  });
                  // Announces earned badges over every page; only where gamification is on.
                  if (FeatureFlags->ShowGamification()) {
                      b.Component<UI::Shared::Components::Gamification::BadgeEarnedModal>();
                  }
              });
    b.Component<UI::Shared::Components::UpdateNotification>(
        [](UI::Shared::Components::UpdateNotification& banner) { banner.Enabled = true; });
}

void MainLayout::OnInitialized() {
    locationChanged_ = Navigation->LocationChanged().Subscribe(
        [this](const Velmora::Components::LocationChangedEventArgs&) {
            SetArticleCss();
            StateHasChanged();
        });
    authenticationChanged_ = DataTransfer->OnAuthenticationChanged.Subscribe([this] {
        RunDetached([this] { return OnAuthenticationChangedAsync(); }, "refreshing the session");
    });
    // A language chosen anywhere (the selector, the server's preference) turns the whole frame,
    // not only the components that follow the culture themselves.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw"); });
    SetArticleCss();
}

void MainLayout::SetArticleCss() {
    std::string path = Navigation->ToBaseRelativePath(Navigation->Uri());
    path.erase(0, path.find_first_not_of('/') == std::string::npos ? path.size()
                                                                   : path.find_first_not_of('/'));
    const bool onLogin = Runtime::TextCompare::Equals(path, Host::HostRoutes::Login,
                                                      Runtime::StringComparison::OrdinalIgnoreCase);
    articleClass_ = onLogin ? std::string() : std::string(ArticleClass);
}

Runtime::Task<> MainLayout::OnInitializedAsync() {
    signedIn_ = co_await AuthService->IsAuthenticatedAsync();
    co_await DataTransfer->LoadFromStorage();
    if (signedIn_) co_await LoadSessionInfo();
}

Runtime::Task<> MainLayout::OnParametersSetAsync() {
    const bool signedIn = co_await AuthService->IsAuthenticatedAsync();
    if (signedIn == signedIn_) co_return;
    signedIn_ = signedIn;
    if (signedIn_) {
        co_await LoadSessionInfo();
    } else {
        co_await ReleasePageStorageAsync();
    }
    StateHasChanged();
}

Runtime::Task<> MainLayout::LoadSessionInfo() {
    if (!signedIn_) co_return;
    co_await BindPageStorageAsync();
    try {
        co_await AuthService->RefreshTokenAsync(false);
        DataTransfer->NotifyUnreadAnnouncementsChanged();
        co_await DataTransfer->SaveToStorage();
        RunDetached([this] { return SyncLanguageFromServerAsync(); },
                    "taking the server's language");
    } catch (...) {
        // The next focus or authentication change tries again.
    }
}

// The refreshes below start from events and from the page and wait for the keyring (on the
// thread pool) or the server; the page may drop the layout meanwhile (a new page, the window
// closing): RunDetached and the focus callback's reference keep the layout until each ends.
Runtime::Task<> MainLayout::OnAuthenticationChangedAsync() {
    try {
        const bool signedIn = co_await AuthService->IsAuthenticatedAsync();
        const bool signedOut = signedIn_ && !signedIn;
        signedIn_ = signedIn;
        if (signedIn_) co_await LoadSessionInfo();
        if (signedOut) co_await ReleasePageStorageAsync();
        co_await InvokeAsync([this] { StateHasChanged(); });
    } catch (...) {
    }
}

// What the page keeps in its session storage (a question asked when the session had ended, its
// thread) belongs to the member shown: bound to them, it comes back when they sign in again and
// is dropped when another member signs in.
Runtime::Task<> MainLayout::BindPageStorageAsync() {
    if (pageStorageBound_) co_return;
    try {
        const std::string userId = co_await AuthService->GetUserIdAsync();
        if (userId.empty()) co_return;
        co_await PageStorage->BindToUserAsync(userId);
        pageStorageBound_ = true;
    } catch (...) {
        // Unbound, the storage is emptied when the member signs out.
    }
}

// A member signs out: storage that could not be bound to them is emptied, so that nothing of
// theirs reaches whoever signs in next.
Runtime::Task<> MainLayout::ReleasePageStorageAsync() {
    const bool bound = std::exchange(pageStorageBound_, false);
    if (bound) co_return;
    try {
        co_await PageStorage->ClearAsync();
    } catch (...) {
        // The next sign-in binds the storage to its member, which drops another member's items.
    }
}

Runtime::Task<> MainLayout::OnAfterRenderAsync(bool) {
    if (!signedIn_ || focusCallbackRegistered_) co_return;
    focusCallbackRegistered_ = true;
    co_await NotifyTabFocus();
    co_await RegisterFocusCallbackAsync();
}

Runtime::Task<> MainLayout::RegisterFocusCallbackAsync() {
    try {
        callbackReference_ = Velmora::Components::CallbackReference<MainLayout>::Create(*this);
        co_await JS->InvokeVoidAsync(Names::ScriptFunctions::RegisterFocusCallback,
                                     *callbackReference_);
    } catch (...) {
        // Without the callback the session is still refreshed on navigation.
    }
}

Runtime::Task<> MainLayout::NotifyTabFocus() {
    co_await LoadSessionInfo();
    co_await InvokeAsync([this] { StateHasChanged(); });
}

Runtime::Task<> MainLayout::SyncLanguageFromServerAsync() {
    try {
        auto client =
            HttpClientFactory->CreateClient(Host::HostComposition::AuthenticatedClientName);
        auto response = co_await client->GetAsync(ApiUrlBuilder->GetChatSettings());
        if (!response->IsSuccessStatusCode()) co_return;
        auto settings =
            co_await Runtime::HttpJson::ReadFromJsonAsync<std::optional<ChatSettingsResponse>>(
                response->Content());
        if (!settings) co_return;
        const bool changed =
            co_await LocalizationService->ApplyServerPreferenceAsync(settings->PreferredLanguage);
        if (changed) co_await InvokeAsync([this] { StateHasChanged(); });
    } catch (...) {
        // The culture stays as it is.
    }
}

Runtime::Task<> MainLayout::DisposeAsync() {
    if (callbackReference_) callbackReference_->Dispose();
    locationChanged_.Reset();
    authenticationChanged_.Reset();
    cultureChanged_.Reset();
    co_return;
}

}  // namespace Velmora::Desktop::Components::Layout
