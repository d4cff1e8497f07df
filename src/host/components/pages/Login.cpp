/*
 * Signs a member in with a typed or a saved password and sends them on to the page they came for.
 * The form's submit and the saved-password pick both end in SubmitLogin, where isLoggingIn_ admits
 * one attempt at a time. After a successful login the stored UI state and the page storage are
 * settled for the new member before the change is announced, and only then does the page navigate.
 * Failures become errorMessage_, which the next render shows under the form.
 */
#include "host/components/pages/Login.h"

#include "components/RenderTreeBuilder.h"
#include "components/forms/DataAnnotationsValidator.h"
#include "components/forms/EditForm.h"
#include "components/forms/InputPassword.h"
#include "components/forms/InputText.h"
#include "components/forms/ValidationSummary.h"
#include "host/HostRoutes.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "ui/shell/components/LogoSpinner.h"
#include "ui/shell/services/InAppReturnRoute.h"

namespace Velmora::Desktop::Components::Pages {

using Shared::Services::AccountPage;
using UI::Shared::Components::LogoSpinner;
using Velmora::Components::EditContext;
using Velmora::Components::RenderTreeBuilder;

void Login::Credentials::DescribeValidation(
    Velmora::Components::ValidationRules<Credentials>& rules) {
    // These field names are the ones BuildForm passes to Bind; change them in both places.
    rules.Field("Username", &Credentials::Username).Required("Enter your user name.");
    rules.Field("Password", &Credentials::Password).Required("Enter your password.");
}

std::string Login::Text(std::string_view key) const {
    return (*Loc)[key];
}

void Login::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element(
        "div",
        {{"class", "login-page"},
         {"data-scope", "login"},
         {"dir", LocalizationService->IsRightToLeft() ? "rtl" : "ltr"}},
        [&] {
            b.Element("div", {{"class", "login-card"}}, [&] {
                b.Element("h1", {{"class", "login-title"}}, Text("Login.Title"));
                // The form is absent while the domain check runs, so nothing can be submitted
                // until isCheckingDomain_ is cleared.
                if (isCheckingDomain_) {
                    b.Component<LogoSpinner>(
                        [&](LogoSpinner& spinner) { spinner.Message = Text("Login.Checking"); });
                } else {
                    BuildForm(b);
                }
                // The server's or the client's explanation, always as text.
                if (errorMessage_ && !errorMessage_->empty()) {
                    b.Element("div", {{"class", "login-error"}, {"role", "alert"}}, *errorMessage_);
                }
            });
        });
}

void Login::BuildForm(RenderTreeBuilder& b) {
    b.Component<Velmora::Components::EditForm>([&](Velmora::Components::EditForm& form) {
        form.SetModel(credentials_);
        // Runs only when the rules in DescribeValidation are met, so a blank user name or password
        // typed into the form does not reach SubmitLogin.
        form.OnValidSubmit =
            Callback<std::shared_ptr<EditContext>>([this] { return SubmitLogin(); });
        form.Attributes = {{"class", std::string(FormClass)}};
        form.ChildContent = [this](RenderTreeBuilder& b) {
            b.Component<Velmora::Components::DataAnnotationsValidator>();
            b.Component<Velmora::Components::ValidationSummary>();
            b.Element("div", {{"class", "form-group"}}, [&] {
                b.Element("label", {{"for", "username"}}, Text("Login.Username"));
                b.Component<Velmora::Components::InputText>([&](auto& input) {
                    input.Bind(credentials_.Username, "Username");
                    input.Attributes = {{"id", "username"},
                                        {"class", "form-control"},
                                        {"autocomplete", "username"}};
                });
            });
            b.Element("div", {{"class", "form-group"}}, [&] {
                b.Element("label", {{"for", "password"}}, Text("Login.Password"));
                b.Component<Velmora::Components::InputPassword>([&](auto& input) {
                    input.Bind(credentials_.Password, "Password");
                    input.Attributes = {{"id", "password"},
                                        {"class", "form-control"},
                                        {"autocomplete", "current-password"}};
                });
            });
            // The spinner takes the place of the submit button during an attempt; SubmitLogin
            // refuses a second one by itself as well, since the form can be submitted without the
            // button.
            if (isLoggingIn_) {
                b.Component<LogoSpinner>(
                    [&](LogoSpinner& spinner) { spinner.Message = Text("Login.SigningIn"); });
            } else {
                b.Element("button", {{"type", "submit"}, {"class", "login-submit"}},
                          Text("Login.Submit"));
            }
            BuildLinks(b);
        };
    });
}

void Login::BuildLinks(RenderTreeBuilder& b) {
    const auto link = [&](const char* id, std::string_view caption, auto handler) {
        // The links sit inside the form, where a button without a type would submit it; type
        // "button" prevents that.
        b.Element("button", {{"type", "button"}, {"id", id}, {"class", "link-button"}}, [&] {
            b.OnClick(handler);
            b.Text(caption);
        });
    };
    const auto separator = [&] { b.Element("span", {{"class", "separator"}}, " | "); };
    b.Element("div", {{"class", "login-links"}}, [&] {
        const bool accountCreation = FeatureFlags->AllowAccountCreation();
        if (!accountCreation) {
            b.Element("p", {{"class", "account-note"}}, Text("Login.AccountCreationOff"));
        }
        // Each optional link brings its own separator, so none is left dangling. Without a picker
        // and with account creation off, the row is just the two forgotten-credential links with
        // one separator between them.
        if (CredentialPicker->IsSupported()) {
            link("saved-password", Text("Login.SavedPassword"),
                 [this] { return TryUseSavedPasswordAsync(); });
            separator();
        }
        link("forgot-password", Text("Login.ForgotPassword"),
             [this] { OpenAccountPage(AccountPage::ForgotPassword); });
        separator();
        link("forgot-username", Text("Login.ForgotUsername"),
             [this] { OpenAccountPage(AccountPage::ForgotUsername); });
        if (accountCreation) {
            separator();
            link("register", Text("Login.Register"),
                 [this] { OpenAccountPage(AccountPage::Register); });
        }
    });
}

void Login::OnInitialized() {
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw"); });
}

void Login::Dispose() {
    cultureChanged_.Reset();
}

// A member who is already signed in has no use for the form and goes straight to the start route.
Runtime::Task<> Login::OnInitializedAsync() {
    const bool signedIn = co_await AuthService->IsAuthenticatedAsync();
    if (signedIn) {
        Navigation->NavigateTo(Host::HostRoutes::Start);
    } else {
        co_await TryDomainLoginAsync();
    }
}

// Signs nobody in: the organisation sign-in is not offered here. It ends the checking state.
Runtime::Task<> Login::TryDomainLoginAsync() {
    isCheckingDomain_ = true;
    StateHasChanged();
    isCheckingDomain_ = false;
    StateHasChanged();
    co_return;
}

Runtime::Task<> Login::OnAfterRenderAsync(bool) {
    // Renders happen many times, so the offer waits until the check is over and no login is
    // running, and the flag then limits it to one per page. Afterwards the picker opens only
    // through its link.
    if (isCheckingDomain_ || isLoggingIn_ || savedPasswordOffered_) co_return;
    if (!CredentialPicker->IsSupported()) co_return;
    savedPasswordOffered_ = true;
    // Not awaited: the form stays usable while the choice is open.
    RunDetached([this] { return TryUseSavedPasswordAsync(); }, "offering a saved password");
}

// Serves both the automatic offer and the link. A dismissed choice gives no credential and changes
// nothing.
Runtime::Task<> Login::TryUseSavedPasswordAsync() {
    if (isLoggingIn_) co_return;
    try {
        // isLoggingIn_ is tested again after this await because the member may have submitted the
        // form by hand while the choice was open.
        auto credential = co_await CredentialPicker->PickSavedCredentialAsync({});
        // A page removed meanwhile (the member went on) signs nobody in.
        if (!credential || isLoggingIn_ || IsDisposed()) co_return;
        credentials_.Username = credential->Username;
        credentials_.Password = credential->Password;
        StateHasChanged();
        // Called directly, so the form's validation does not run for a picked credential.
        co_await SubmitLogin();
    } catch (...) {
        // A pick that fails leaves the form as it is.
    }
}

Runtime::Task<> Login::SubmitLogin() {
    if (isLoggingIn_) co_return;
    // Copies, so that typing in the bound fields during the login does not alter what is sent.
    const std::string username = credentials_.Username;
    const std::string password = credentials_.Password;
    // Set before the first await; a second call that arrives while the login is waiting then
    // returns at the top.
    isLoggingIn_ = true;
    errorMessage_.reset();
    StateHasChanged();
    try {
        const auto result = co_await AuthService->LoginAsync(username, password);
        if (result.Success) {
            co_await HandleSuccessfulLogin();
        } else {
            // A message that is missing or holds only white space, such as " \n", gives way to the
            // generic text. The missing case is tested first, so an empty optional is not read.
            const bool blank = !result.ErrorMessage || result.ErrorMessage->find_first_not_of(
                                                           " \t\r\n\f\v") == std::string::npos;
            errorMessage_ = blank ? Text("Login.GenericFailure") : *result.ErrorMessage;
        }
    } catch (...) {
        // This also covers exceptions from HandleSuccessfulLogin, so an error shown here can
        // follow a login the server accepted.
        errorMessage_ =
            Text("Login.ErrorPrefix") + Runtime::ExceptionMessage(std::current_exception());
    }
    // Reached after success, refusal and exception alike, because the catch above swallows the
    // error; otherwise the button would not come back.
    isLoggingIn_ = false;
    StateHasChanged();
}

Runtime::Task<> Login::HandleSuccessfulLogin() {
    co_await DataTransfer->LoadFromStorage();
    const std::string userId = co_await AuthService->GetUserIdAsync();
    // Stored state of the same member is kept. If the state belongs to member A and B signs in, it
    // is cleared first, and only then are B's id and unread flag set and saved, so the reset
    // cannot wipe them.
    if (DataTransfer->UserId != userId) {
        co_await DataTransfer->ClearStorageAndResetState();
        DataTransfer->UserId = userId;
        DataTransfer->SetHasUnreadAnnouncements(
            co_await AuthService->HasUnreadAnnouncementsAsync());
        co_await DataTransfer->SaveToStorage();
    }
    co_await BindPageStorageAsync(userId);
    // Comes after the state and the page storage are settled, so subscribers that refresh on this
    // event do not work with another member's data.
    DataTransfer->NotifyAuthenticationChanged();

    // The stored copy is consumed in either case: left behind, it would send the next sign-in,
    // perhaps another member's, back to the same place.
    std::string returnUrl = co_await DataTransfer->ConsumePersistentReturnUrlAsync();
    // The address in memory wins over the stored one: with "/resources" stored and "/settings" in
    // memory, the member lands on "/settings". An empty one in memory wins too and leads to the
    // start page.
    if (DataTransfer->PostLoginReturnUrl) returnUrl = *DataTransfer->PostLoginReturnUrl;
    if (!returnUrl.empty()) {
        DataTransfer->PostLoginReturnUrl.reset();
        // Only a route inside the app is followed; anything else leads to the start page.
        if (UI::Shared::Services::InAppReturnRoute::IsInAppRoute(returnUrl)) {
            Navigation->NavigateTo(returnUrl);
            // Without this return the navigation to the start page below would replace the one
            // just made.
            co_return;
        }
    }
    Navigation->NavigateTo(Host::HostRoutes::Start);
}

// The page's session storage belongs to the member who signed in: binding drops what another
// member left there (a question asked while signed out, its thread). When it cannot be bound,
// it is emptied instead; a page that answers neither has gone away with its storage.
Runtime::Task<> Login::BindPageStorageAsync(std::string userId) {
    bool bound = false;
    try {
        // An empty user id cannot be bound and falls through to the clearing below, just as a
        // failed bind does.
        if (!userId.empty()) {
            co_await PageStorage->BindToUserAsync(userId);
            bound = true;
        }
    } catch (...) {
    }
    if (bound) co_return;
    try {
        co_await PageStorage->ClearAsync();
    } catch (...) {
    }
}

// A click handler with nothing to await, so it catches its own errors and turns them into a
// message on the page.
void Login::OpenAccountPage(AccountPage page) {
    try {
        // The account page is pushed on top of an existing native page; with none in the window
        // there is nothing to push onto, and the member is told so.
        if (Window->PageCount() == 0) {
            errorMessage_ = Text("Login.NativePageUnavailable");
        } else {
            Window->PushPage(AccountPages->Create(page));
        }
    } catch (...) {
        errorMessage_ =
            Text("Login.OpenFailedPrefix") + Runtime::ExceptionMessage(std::current_exception());
    }
    StateHasChanged();
}

}  // namespace Velmora::Desktop::Components::Pages
