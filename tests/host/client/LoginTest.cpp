/*
 * Drives the real login page through its form and compares what the member sees with the effects
 * on server, hub, storage and navigation. Open() puts the address on the login page and renders
 * it; SignIn() fills in and submits the form. A page first looks for a stored session and shows
 * the form only if there is none. Tests that open several pages therefore remove the old one, and
 * sign out after a successful sign-in, before the next round.
 */
#include <gtest/gtest.h>

#include "ClientPageRig.h"
#include "host/components/pages/Login.h"
#include "ui/shell/services/UiStorageKeys.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {
namespace {

using Shared::Services::AccountPage;
using Shared::Services::SavedCredential;
using Shared::Testing::FakeAnswer;
using Shared::Testing::MakeToken;
using Shared::Testing::SentRequest;
using Velmora::Components::Testing::TestRenderer;

class LoginTest : public ::testing::Test {
protected:
    LoginTest() {
        // The record that the offer was made outlives a login page, so without this reset an
        // earlier test could use up the offer of a later one.
        Login::ResetSavedPasswordOffer();
        // Keeps the automatic offer out of tests that are not about it; those that are turn it on
        // before Open().
        rig.Picker->Supported = false;
        AnswerLogin(200, SessionFor("u1"));
    }

    // Puts the user id in both the token and the session. The unread claim is the text "true",
    // which is what a fresh state takes its unread mark from.
    static std::string SessionFor(const std::string& userId) {
        return Shared::Testing::SessionJson(
            MakeToken(R"("sub":")" + userId + R"(","unread_announcements":"true")"), "refresh-1",
            userId);
    }
    void AnswerLogin(int status, std::string body) {
        // Status and body are captured by value, because the responder is called long after this
        // method has returned.
        rig.AnswerWith([status, body](const SentRequest& request) {
            if (request.Uri.ends_with("auth/login")) return FakeAnswer{status, body};
            return FakeAnswer{404, ""};
        });
    }

    TestRenderer& Open() {
        // Set again on each call, since a previous sign-in has moved the address on.
        rig.Navigation->Initialize("app://velmora/", "app://velmora/login");
        auto& page = rig.Start();
        login = page.Render<Login>();
        return page;
    }
    // Needs an open page with the form showing, so not one that is still looking for a session.
    void SignIn(const std::string& username = "member", const std::string& password = "pw") {
        auto& page = *rig.Page;
        page.Change(page.Find("#username"), username);
        page.Change(page.Find("#password"), password);
        page.Submit(page.Find("form"));
    }
    std::string ErrorText() {
        auto* error = rig.Page->TryFind(".login-error");
        // No error element and an empty one both give "", so this alone does not tell them apart.
        return error ? error->TextContent() : "";
    }
    std::vector<std::string> LoginBodies() {
        std::vector<std::string> bodies;
        for (const auto& request : rig.Auth.Server->RequestsTo("auth/login")) {
            bodies.push_back(request.Body);
        }
        return bodies;
    }

    Host::Testing::ClientPageRig rig;
    std::shared_ptr<Login> login;
};

TEST_F(LoginTest, ASignedInMemberGoesToTheStartPageWithoutTheForm) {
    // A valid token is stored before the page opens, so the page finds the member signed in and
    // leaves.
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    auto& page = Open();
    EXPECT_EQ(rig.Navigation->Uri(), "app://velmora/");
    EXPECT_EQ(page.TryFind("form"), nullptr);
    EXPECT_NE(page.TryFind("[data-scope=logo-spinner]"), nullptr);
}

TEST_F(LoginTest, RunsRightToLeftInArabicAndTurnsWithTheLanguage) {
    auto& page = Open();
    EXPECT_EQ(page.Find("[data-scope=login]").GetAttribute("dir").value_or(""), "ltr");
    page.Dispatcher().RunUntilComplete(rig.Localization->SetCultureAsync("ar"));
    // The change of language is complete here, but the page still has to render again before "dir"
    // can be read.
    page.RunUntilIdle();
    EXPECT_EQ(page.Find("[data-scope=login]").GetAttribute("dir").value_or(""), "rtl");
}

TEST_F(LoginTest, TheSpinnerComesFirstAndTheFormOnceNobodyIsFoundSignedIn) {
    // Has to come before Open(), which registers the auth service with the page.
    auto keyring = rig.UseGatedKeyring();
    auto& page = Open();
    EXPECT_NE(page.TryFind(".login-card [data-scope=logo-spinner]"), nullptr);
    EXPECT_EQ(page.TryFind("form"), nullptr);

    // Until now the search for a session was waiting at the gate; with an empty store behind it,
    // it finds nobody.
    keyring->Open();
    page.RunUntilIdle();
    EXPECT_EQ(page.TryFind("[data-scope=logo-spinner]"), nullptr);
    EXPECT_NE(page.TryFind(".login-card form #username"), nullptr);
}

TEST_F(LoginTest, SigningInSavesTheNewMembersStateNotifiesAndOpensTheStartPage) {
    auto& page = Open();
    int notified = 0;
    // Kept in a variable so that the subscription lasts through the sign-in.
    auto subscription = rig.Hub->OnAuthenticationChanged.Subscribe([&] { ++notified; });
    SignIn("member", "Velmora-dev-1");

    ASSERT_EQ(LoginBodies().size(), 1u);
    EXPECT_NE(LoginBodies()[0].find("Velmora-dev-1"), std::string::npos);
    EXPECT_EQ(rig.Hub->UserId, "u1");
    // No state was stored, so the unread mark can only come from the token.
    EXPECT_TRUE(rig.Hub->HasUnreadAnnouncements());
    EXPECT_TRUE(
        rig.Storage->Items().contains(std::string(UI::Shared::Services::UiStorageKeys::UiState)));
    EXPECT_GE(notified, 1);
    EXPECT_EQ(rig.Navigation->Uri(), "app://velmora/");
    EXPECT_EQ(ErrorText(), "");
    const auto binds = rig.Js->CallsTo(Names::ScriptFunctions::BindStorageToUser);
    // The page storage is bound exactly once, to the user who signed in.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].Argument<std::string>(0), "u1");
    (void)page;
}

TEST_F(LoginTest, APageStorageThatCannotBeBoundToTheMemberIsEmptied) {
    // Replaces the rig's default answer with a failing call. The sign-in still succeeds; the
    // storage is emptied instead of being left unbound.
    rig.Js->Setup(std::string(Names::ScriptFunctions::BindStorageToUser)).Fails("no storage");
    Open();
    SignIn();
    EXPECT_EQ(rig.Js->CallsTo(Names::ScriptFunctions::ClearStorage).size(), 1u);
    EXPECT_EQ(rig.Navigation->Uri(), "app://velmora/");
}

TEST_F(LoginTest, TheSameUserKeepsTheLoadedStateAndADifferentOneStartsAfresh) {
    // The stored state has resource 7 open and no unread mark, while the token says unread. For
    // "u1" both stored values stay: the resource is open and the mark is false. For "someone-else"
    // the state is dropped, so no resource is open and the mark comes from the token as true.
    const struct {
        const char* StoredUser;
        bool Reset;
    } cases[] = {{"u1", false}, {"someone-else", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.StoredUser);
        rig.Storage->SetItems({{std::string(UI::Shared::Services::UiStorageKeys::UiState),
                                std::string(R"({"UserId":")") + c.StoredUser +
                                    R"(","OpenResourceId":7,"HasUnreadAnnouncements":false})"}});
        Open();
        SignIn();
        EXPECT_EQ(rig.Hub->UserId, "u1");
        EXPECT_EQ(rig.Hub->OpenResourceId.has_value(), !c.Reset);
        EXPECT_EQ(rig.Hub->HasUnreadAnnouncements(), c.Reset);  // the token says unread
        rig.Page->Remove(*login);
        // Without this the next page would find the session and go to the start page without
        // showing a form.
        rig.SignOut();
    }
}

TEST_F(LoginTest, ReturnAddressesArePreferredInMemoryThenStoredThenTheStartPage) {
    const std::string storedKey(UI::Shared::Services::UiStorageKeys::ReturnUrl);
    // An empty in-memory address still counts as given: it leads to the start page and not to the
    // stored "/progress". An address on another site or a script address is not followed and leads
    // to the start page too.
    const struct {
        std::optional<std::string> InMemory;
        std::optional<std::string> Stored;
        std::string Landing;
        bool StoredLeft;
    } cases[] = {
        // The stored copy goes even when the in-memory address wins: the next sign-in, perhaps
        // another member's, must not be sent there.
        {"/settings", "/progress", "app://velmora/settings", false},
        {std::nullopt, "/progress", "app://velmora/progress", false},
        {std::nullopt, std::nullopt, "app://velmora/", false},
        {"", "/progress", "app://velmora/", false},
        {"https://elsewhere.example/", std::nullopt, "app://velmora/", false},
        {std::nullopt, "javascript:alert(1)", "app://velmora/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.InMemory.value_or("(none)") + " / " + c.Stored.value_or("(none)"));
        // Also removes the UI state that the previous sign-in saved.
        rig.Storage->SetItems({});
        if (c.Stored) rig.Storage->SetItems({{storedKey, *c.Stored}});
        // The hub is shared by all rounds, so the value is set even when it is none.
        rig.Hub->PostLoginReturnUrl = c.InMemory;
        Open();
        SignIn();
        EXPECT_EQ(rig.Navigation->Uri(), c.Landing);
        EXPECT_EQ(rig.Storage->Items().contains(storedKey), c.StoredLeft);
        // An empty address is left as it was, while one with text is cleared after the sign-in,
        // including the foreign address that was not followed.
        if (c.InMemory && c.InMemory->empty()) {
            EXPECT_EQ(rig.Hub->PostLoginReturnUrl, "");
        } else {
            EXPECT_EQ(rig.Hub->PostLoginReturnUrl, std::nullopt);
        }
        rig.Page->Remove(*login);
        rig.SignOut();
    }
}

TEST_F(LoginTest, ARefusalShowsTheServersWordsAsTextOrTheGenericText) {
    // The server's words come as a JSON string and are shown without the quotes. An empty string
    // or a blank body has nothing to show, so the generic text takes its place.
    const std::pair<std::string, std::string> cases[] = {
        {R"("Account <b>locked</b>")", "Account <b>locked</b>"},
        {R"("")", "Sign-in failed. Check your user name and password."},
        {"   ", "Sign-in failed. Check your user name and password."},
    };
    for (const auto& [body, shown] : cases) {
        SCOPED_TRACE(body);
        AnswerLogin(401, body);
        auto& page = Open();
        SignIn("member", "wrong");
        EXPECT_EQ(ErrorText(), shown);
        // A "b" element would mean that the server's markup was rendered and not shown as text.
        EXPECT_EQ(page.TryFind(".login-error b"), nullptr);
        // The typed values stay.
        EXPECT_EQ(page.Find("#username").Value(), "member");
        EXPECT_EQ(rig.Path(), "login");
        page.Remove(*login);
    }
}

TEST_F(LoginTest, ATransportFailureShowsTheErrorPrefixAndKeepsTheForm) {
    rig.AnswerWith([](const SentRequest&) { return FakeAnswer{0, "", true}; });
    auto& page = Open();
    SignIn();
    // Only the prefix is compared; the words after it are left open.
    EXPECT_TRUE(ErrorText().starts_with("Sign-in error: ")) << ErrorText();
    EXPECT_NE(page.TryFind("button[type=submit]"), nullptr);
}

TEST_F(LoginTest, TheSavedPasswordIsOfferedOncePerRunAndOnRequest) {
    rig.Picker->Supported = true;
    auto& page = Open();
    // Opening the page was enough to start the pick; nothing was clicked.
    EXPECT_EQ(rig.Picker->Picks, 1);
    rig.Picker->Pending.TrySetResult(std::nullopt);  // dismissed
    page.RunUntilIdle();
    EXPECT_EQ(ErrorText(), "");
    EXPECT_TRUE(LoginBodies().empty());

    page.Remove(*login);  // a later login page of the same run (after a sign-out)
    login = page.Render<Login>();
    // The count stays at 1, so the second page made no offer of its own even though the first was
    // dismissed.
    EXPECT_EQ(rig.Picker->Picks, 1);

    // The button asks again however often the offer was made. The chosen credential is sent to the
    // server at once, without the form being submitted.
    page.Click(page.Find("#saved-password"));
    EXPECT_EQ(rig.Picker->Picks, 2);
    rig.Picker->Pending.TrySetResult(SavedCredential{"member", "Velmora-dev-1"});
    page.RunUntilIdle();
    ASSERT_EQ(LoginBodies().size(), 1u);
    EXPECT_NE(LoginBodies()[0].find(R"("member")"), std::string::npos);
    EXPECT_NE(LoginBodies()[0].find(R"("Velmora-dev-1")"), std::string::npos);
    EXPECT_EQ(rig.Navigation->Uri(), "app://velmora/");
}

// The offer runs on after the page's first render; a page removed while the member still
// chooses (the session ended, another page opened) signs nobody in and is not touched.
TEST_F(LoginTest, ALoginPageRemovedWhileTheSavedPasswordOfferIsOpenSignsNobodyIn) {
    rig.Picker->Supported = true;
    auto& page = Open();
    ASSERT_EQ(rig.Picker->Picks, 1);
    page.Remove(*login);
    // Drops the test's own reference as well, so that the late answer does not find the page kept
    // alive by the test.
    login.reset();
    // The offer gets a usable credential, so an empty request list shows that the removal stopped
    // the sign-in, not a missing choice.
    rig.Picker->Pending.TrySetResult(SavedCredential{"member", "Velmora-dev-1"});
    page.RunUntilIdle();
    EXPECT_TRUE(LoginBodies().empty());
    EXPECT_EQ(rig.Navigation->Uri(), "app://velmora/login");
}

TEST_F(LoginTest, LinksFollowTheFeatureSwitchAndThePicker) {
    // The order of the links is checked too. With account creation off, the register link gives
    // way to a note; with no picker, the saved-password button is missing.
    const struct {
        bool AccountCreation;
        bool Picker;
        std::vector<std::string> Links;
        bool Note;
    } cases[] = {
        {true, true, {"saved-password", "forgot-password", "forgot-username", "register"}, false},
        {false, false, {"forgot-password", "forgot-username"}, true},
    };
    for (const auto& c : cases) {
        // Both switches are set before Open(), so the new page renders with them.
        rig.Flags->AccountCreation = c.AccountCreation;
        rig.Picker->Supported = c.Picker;
        auto& page = Open();
        std::vector<std::string> links;
        for (auto* link : page.FindAll(".login-links .link-button")) {
            links.push_back(link->GetAttribute("id").value_or(""));
        }
        EXPECT_EQ(links, c.Links);
        EXPECT_EQ(page.TryFind(".account-note") != nullptr, c.Note);
        page.Remove(*login);
    }
}

TEST_F(LoginTest, AccountLinksPushTheirNativePageOrSayWhyNot) {
    auto& page = Open();
    page.Click(page.Find("#forgot-password"));
    page.Click(page.Find("#register"));
    // The kinds are compared in click order, and each page made is also pushed to the window,
    // which gives two.
    EXPECT_EQ(rig.AccountPages->Made,
              (std::vector<AccountPage>{AccountPage::ForgotPassword, AccountPage::Register}));
    EXPECT_EQ(rig.Window->Pages.size(), 2u);
    EXPECT_EQ(ErrorText(), "");

    // The factory now throws "no web view"; the page catches it and shows those words after its
    // own text.
    rig.AccountPages->Fail = true;
    page.Click(page.Find("#forgot-username"));
    EXPECT_EQ(ErrorText(), "The page could not be opened: no web view");
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages
