#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IDeviceInfoService.h"
#include "shared/services/IExternalLinkService.h"
#include "shared/services/ISystemTrayService.h"
#include "shared/services/IWindowServices.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"
#include "ui/shell/services/PageStorageOwner.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

// The member's settings: profile, window options and updates, language, theme, the feature
// toggle cards, the account actions (sign out, privacy policy, terms, account deletion where
// allowed) and the version.
class Settings : public Velmora::Components::ComponentBase {
public:
    // The three theme values, in the order of the theme buttons; the page script applies them.
    static constexpr std::string_view LightTheme = Names::DisplayThemes::Light;
    static constexpr std::string_view DarkTheme = Names::DisplayThemes::Dark;
    static constexpr std::string_view SystemTheme = Names::DisplayThemes::System;
    // Typed by the member to confirm an account deletion; not localized, six characters at most.
    static constexpr std::string_view DeletionConfirmationWord = "DELETE";
    static constexpr int DeletionPromptMaxLength = 6;
    static constexpr std::string_view UnknownVersion = "unknown";
    static constexpr std::string_view TitleSuffix = " | Velmora";
    static constexpr std::string_view PrivacyPolicyAddress = "https://velmora.example.org/privacy";
    static constexpr std::string_view ProfileAddress =
        "https://velmora.example.org/account/profile";
    // The start-at-login row of the desktop platform this client reports itself as.
    static constexpr std::string_view FixedStartAtLoginLabel = "Open at login";
    static constexpr std::string_view FixedStartAtLoginDescription =
        "Start Velmora when you sign in to this computer.";

    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<Shared::Services::IWindowServices> Window{this};
    Velmora::Components::Inject<Shared::Services::IExternalLinkService> ExternalLinks{this};
    Velmora::Components::Inject<Shared::Services::IDeviceInfoService> DeviceInfo{this};
    Velmora::Components::Inject<UI::Shared::Services::PageStorageOwner> PageStorage{this};
    // The process-wide services, where the window's tray service lives.
    Velmora::Components::Inject<Runtime::ServiceProvider> Services{this};

    // The first three parts of a dotted version ("2.1.5.7" gives "2.1.5"); shorter versions
    // unchanged, none the unknown-value text.
    static std::string FormatVersion(const std::optional<std::string>& version);

    Runtime::Task<> SetTheme(std::string theme);
    Runtime::Task<> ToggleStartWithWindows(Velmora::Components::ChangeEventArgs e);
    void ToggleMinimizeToTray(Velmora::Components::ChangeEventArgs e);
    Runtime::Task<> PrivacyPolicy();
    Runtime::Task<> ViewProfile();
    void ViewTermsOfUse();
    // Signs the member out of this device, also when the server refuses or cannot be reached.
    Runtime::Task<> Logout();
    Runtime::Task<> DeleteAccount();

    bool IsSignedOut() const { return signedOut_; }
    bool IsDesktop() const { return isDesktop_; }
    const std::optional<std::string>& CurrentTheme() const { return currentTheme_; }

protected:
    void OnInitialized() override;
    Runtime::Task<> OnInitializedAsync() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    Runtime::Task<> BindPropertyData();
    void LookUpTrayService();
    void OnTraySettingChanged();
    void HandleCultureChanged();
    Runtime::Task<> ClearLocalStateAsync();
    std::string Text(std::string_view key) const;

    void BuildProfileCard(Velmora::Components::RenderTreeBuilder& builder);
    void BuildWindowOptions(Velmora::Components::RenderTreeBuilder& builder);
    void BuildAppearanceCard(Velmora::Components::RenderTreeBuilder& builder);
    void BuildAccountCard(Velmora::Components::RenderTreeBuilder& builder);

    std::optional<std::string> fullName_;
    std::optional<std::string> email_;
    std::optional<std::string> currentTheme_{std::string(LightTheme)};
    std::shared_ptr<Shared::Services::ISystemTrayService> tray_;
    bool signedOut_ = false;
    bool profileLoading_ = true;
    bool isIos_ = true;
    bool isDesktop_ = false;
    bool isMac_ = false;
    bool startAtLogin_ = false;
    bool hideAtLogin_ = true;
    bool startAtLoginBusy_ = false;
    Runtime::EventSubscription cultureChanged_;
    Runtime::EventSubscription traySettingChanged_;
};

}  // namespace Velmora::Desktop::Components::Pages
