#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/ComponentBase.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/inappevents/VisibleInAppEvent.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IInstallMenuService.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Layout {

// The side navigation of the signed-in client: page links, a link per event page the server
// shows the member, the unread mark of the announcements, the card that reopens the document
// read last, and (where the host asks for it) the install section. It reads the member's flags
// and events once after its first render and otherwise follows DataTransferService. Every click
// inside it that is not stopped toggles its collapsed state.
class NavMenu : public Velmora::Components::ComponentBase {
public:
    NavMenu();

    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IInstallMenuService> InstallMenuService{
        this};
    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};

    // The collapse class while collapsed, else none.
    std::optional<std::string> NavMenuCssClass() const;
    // The viewer page at the open resource's page and search phrase.
    std::string RecentResourceHref() const;

    Runtime::Task<> ToggleNavMenu();
    Runtime::Task<> ShowAppleDownloadModal();
    // Records a click on a download link; the link itself opens the store in the browser.
    void OnDownloadClick(std::string platform);
    Runtime::Task<> TrackDownloadClickAsync(std::string platform);
    Runtime::Task<> ClearRecentResource();

    // Application/x-www-form-urlencoded text of UTF-8 `text`, with lower-case hex digits.
    static std::string FormEncode(std::string_view text);

protected:
    void OnInitialized() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    void HandleUnreadAnnouncementsChanged();
    void UpdateComponent();
    void HandleCultureChanged();
    bool ShowsProgress() const;
    std::string PageText() const;

    void BuildTopBar(Velmora::Components::RenderTreeBuilder& b);
    void BuildLinks(Velmora::Components::RenderTreeBuilder& b);
    void BuildLink(Velmora::Components::RenderTreeBuilder& b, std::string_view route,
                   std::string icon, std::string label, bool exact = false);
    void BuildEventLinks(Velmora::Components::RenderTreeBuilder& b);
    void BuildAnnouncementsLink(Velmora::Components::RenderTreeBuilder& b);
    void BuildInstallSection(Velmora::Components::RenderTreeBuilder& b);
    void BuildInstallButton(Velmora::Components::RenderTreeBuilder& b, std::string_view label,
                            Components::IconName icon, Runtime::Task<> (NavMenu::*onClick)());
    void BuildInstallLink(Velmora::Components::RenderTreeBuilder& b, std::string_view label,
                          Components::IconName icon, std::string_view address,
                          std::string_view platform);
    void BuildRecentResource(Velmora::Components::RenderTreeBuilder& b);

    bool isCollapsed_ = true;
    bool isGamificationEnabled_ = true;
    bool hasUnreadAnnouncements_ = false;
    std::vector<Velmora::Shared::Models::InAppEvents::VisibleInAppEvent> visibleEvents_;

    Runtime::EventSubscription unreadChanged_;
    Runtime::EventSubscription resourceChanged_;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Layout
