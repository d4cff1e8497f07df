#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/forms/ValidationRules.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "host/components/layout/LoginLayout.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/AuthService.h"
#include "shared/services/IAccountPageFactory.h"
#include "shared/services/ICredentialPickerService.h"
#include "shared/services/IWindowServices.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"
#include "ui/shell/services/PageStorageOwner.h"

namespace Velmora::Desktop::Components::Pages {

// The sign-in screen: a user-name and password form, the system's saved passwords (offered once
// per run and on request), and the account website's tasks in native pages. After a sign-in it
// prepares the member's UI state, binds the page's session storage to the member and leaves for
// the return address or the start page.
class Login : public Velmora::Components::ComponentBase {
public:
    using Layout = Desktop::Components::Layout::LoginLayout;

    // The class of the sign-in form (the start-up stamp waits for it).
    static constexpr std::string_view FormClass = "login-form";

    struct Credentials {
        std::string Username;
        std::string Password;
        static void DescribeValidation(Velmora::Components::ValidationRules<Credentials>& rules);
    };

    Velmora::Components::Inject<Shared::Services::ICredentialPickerService> CredentialPicker{this};
    Velmora::Components::Inject<UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Shared::Services::IWindowServices> Window{this};
    Velmora::Components::Inject<Shared::Services::IAccountPageFactory> AccountPages{this};
    Velmora::Components::Inject<UI::Shared::Services::PageStorageOwner> PageStorage{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    // The page runs right to left in a right-to-left language (it has no layout that would).
    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};

    // The automatic saved-password offer happens once per run of the application.
    static bool SavedPasswordOffered() { return savedPasswordOffered_; }
    // Starts over as a new run would (for tests of the offer).
    static void ResetSavedPasswordOffer() { savedPasswordOffered_ = false; }

    Runtime::Task<> TryUseSavedPasswordAsync();
    Runtime::Task<> SubmitLogin();

protected:
    void OnInitialized() override;
    void Dispose() override;
    Runtime::Task<> OnInitializedAsync() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    Runtime::Task<> TryDomainLoginAsync();
    Runtime::Task<> HandleSuccessfulLogin();
    Runtime::Task<> BindPageStorageAsync(std::string userId);
    void OpenAccountPage(Shared::Services::AccountPage page);
    void BuildForm(Velmora::Components::RenderTreeBuilder& builder);
    void BuildLinks(Velmora::Components::RenderTreeBuilder& builder);
    std::string Text(std::string_view key) const;

    static inline bool savedPasswordOffered_ = false;

    Credentials credentials_;
    Runtime::EventSubscription cultureChanged_;
    std::optional<std::string> errorMessage_;
    bool isLoggingIn_ = false;
    bool isCheckingDomain_ = true;
};

}  // namespace Velmora::Desktop::Components::Pages
