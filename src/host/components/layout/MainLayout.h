#pragma once

#include <optional>

#include <boost/describe/class.hpp>
#include <string>

#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/LayoutComponentBase.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"
#include "ui/shell/services/PageStorageOwner.h"

namespace Velmora::Desktop::Components::Layout {

// The frame of every signed-in page: side bar with the navigation menu, page body, update
// banner, text direction of the culture. It keeps the session fresh: on start, when the
// authentication changes, when the signed-in state changes between pages and whenever the
// window regains the focus it renews the access token when needed, re-announces the unread
// state, saves the UI state and takes the member's language from the server. It follows every
// change of the culture (the text direction with it). When the member it showed signs out, the
// page's session storage is emptied.
class MainLayout : public Velmora::Components::LayoutComponentBase {
public:
    static constexpr std::string_view PageClass = "page";
    // Marks the document for right-to-left display ahead of the frame.
    static constexpr std::string_view RightToLeftMarker =
        R"(<div class="rtl-support" hidden></div>)";
    static constexpr std::string_view SidebarClass = "sidebar";
    static constexpr std::string_view ArticleClass = "content";

    // The answer of the chat-settings endpoint, as far as the layout reads it.
    struct ChatSettingsResponse {
        std::optional<std::string> PreferredLanguage;
    };

    Velmora::Components::Inject<UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<UI::Shared::Services::PageStorageOwner> PageStorage{this};

    // Called by the page script whenever the window regains the focus.
    Runtime::Task<> NotifyTabFocus();
    static void DescribeInvokables(Velmora::Components::InvokableMethods<MainLayout>& methods);

    const std::string& ArticleCss() const { return articleClass_; }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void OnInitialized() override;
    Runtime::Task<> OnInitializedAsync() override;
    Runtime::Task<> OnParametersSetAsync() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;

private:
    void SetArticleCss();
    Runtime::Task<> LoadSessionInfo();
    Runtime::Task<> SyncLanguageFromServerAsync();
    Runtime::Task<> OnAuthenticationChangedAsync();
    Runtime::Task<> BindPageStorageAsync();
    Runtime::Task<> ReleasePageStorageAsync();
    Runtime::Task<> RegisterFocusCallbackAsync();

    std::string articleClass_{ArticleClass};
    bool signedIn_ = false;
    bool focusCallbackRegistered_ = false;
    bool pageStorageBound_ = false;
    std::optional<Velmora::Components::CallbackReference<MainLayout>> callbackReference_;
    Runtime::EventSubscription locationChanged_;
    Runtime::EventSubscription authenticationChanged_;
    Runtime::EventSubscription cultureChanged_;
};

BOOST_DESCRIBE_STRUCT(MainLayout::ChatSettingsResponse, (), (PreferredLanguage))

}  // namespace Velmora::Desktop::Components::Layout
