/*
 * Renders the main and login layouts on a fake page and judges them by the document they produce
 * and by the server requests and script calls the rig records. Most tests set up the session, the
 * server's answers and any update first, then call Open, because the layout acts on them while it
 * starts. Work set off later by navigation, a culture change or an authentication change is
 * asynchronous, so a test runs the page until idle before it looks. The number of chat/settings
 * requests serves as the count of session refreshes.
 */
#include <gtest/gtest.h>

#include "ClientPageRig.h"
#include "components/RenderTreeBuilder.h"
#include "host/components/layout/LoginLayout.h"
#include "host/components/layout/MainLayout.h"
#include "web/Names.h"

#include <string>
#include <vector>

namespace Velmora::Desktop::Components::Layout {
namespace {

using Shared::Testing::FakeAnswer;
using Shared::Testing::MakeToken;
using Shared::Testing::SentRequest;
using Velmora::Components::RenderTreeBuilder;

class MainLayoutTest : public ::testing::Test {
protected:
    // Puts a working server in place before the test body runs. A test that cares about the answer
    // calls AnswerChatSettings again before Open, and the later handler is the one that counts.
    MainLayoutTest() { AnswerChatSettings(200, R"({"preferredLanguage":"auto"})"); }

    // The handler runs long after this method has returned, so it holds its own copies of status
    // and body. Addresses are matched by their ending. A token refresh succeeds with a new token
    // for u1 whatever the settings answer is, and other addresses get an empty 404, so a start
    // with an expired token can still reach chat/settings.
    void AnswerChatSettings(int status, std::string body) {
        rig.AnswerWith([status, body](const SentRequest& request) {
            if (request.Uri.ends_with("chat/settings")) return FakeAnswer{status, body};
            if (request.Uri.ends_with("auth/refresh")) {
                return FakeAnswer{200, Shared::Testing::SessionJson(MakeToken(R"("sub":"u1")"),
                                                                    "refresh-2", "u1")};
            }
            return FakeAnswer{404, ""};
        });
    }
    std::shared_ptr<MainLayout> Open(std::string_view address = "") {
        rig.Navigation->Initialize("app://velmora/", "app://velmora/" + std::string(address));
        auto& page = rig.Start();
        return page.Render<MainLayout>([](MainLayout& layout) {
            layout.Body = [](RenderTreeBuilder& b) { b.Element("p", {{"id", "body"}}, "page"); };
        });
    }
    std::size_t ChatSettingsRequests() {
        return rig.Auth.Server->RequestsTo("chat/settings").size();
    }
    std::size_t FocusRegistrations() {
        return rig.Js->CallsTo(Names::ScriptFunctions::RegisterFocusCallback).size();
    }
    // The classes of the root's elements, in order (elements inside components included).
    std::vector<std::string> TopLevelClasses() {
        std::vector<std::string> classes;
        CollectTopLevel(rig.Page->Document().Root(), classes);
        return classes;
    }
    // Looks at the direct children of the node and does not descend further. Nodes that are not
    // elements are skipped, while an element without a class adds an empty string, so it still
    // takes its place in the compared order.
    static void CollectTopLevel(const Velmora::Components::Testing::DomNode& node,
                                std::vector<std::string>& classes) {
        for (const auto& child : node.Children()) {
            if (child->IsElement()) classes.push_back(child->GetAttribute("class").value_or(""));
        }
    }
    // Changes what the update check will answer and starts nothing itself, so it belongs before
    // Open.
    void AnnounceUpdate() {
        rig.Updates->Answer.UpdateAvailable = true;
        rig.Updates->Answer.LatestVersion = "2.0.0";
        rig.Updates->Answer.CurrentVersion = "1.0.0";
        rig.Updates->Answer.DownloadUrl = "https://updates.example/velmora.deb";
    }

    Host::Testing::ClientPageRig rig;
};

TEST_F(MainLayoutTest, RendersTheSideBarMenuThePageAndThenTheUpdateBanner) {
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    AnswerChatSettings(200, R"({"preferredLanguage":"ar"})");
    AnnounceUpdate();
    Open();
    auto& page = *rig.Page;
    // Two of the four entries come from the setup: the Arabic answer brings rtl-support and the
    // announced update brings update-banner. The signed-out test below has neither and is left
    // with page and update-banner-end.
    EXPECT_EQ(TopLevelClasses(), (std::vector<std::string>{"rtl-support", "page", "update-banner",
                                                           "update-banner-end"}));
    EXPECT_NE(page.TryFind(".page > .sidebar > [data-scope=nav-menu]"), nullptr);
    EXPECT_NE(page.TryFind(".page > main > article.content > #body"), nullptr);
    // A signed-in start refreshes the session twice, but the update check must not be repeated
    // with it.
    EXPECT_EQ(rig.Updates->Checks, 1);
}

TEST_F(MainLayoutTest, ASignedOutStartLoadsTheStateAndDoesNothingElse) {
    rig.Storage->SetItems({{"Velmora.UiState", R"({"UserId":"u7"})"}});
    Open();
    auto& page = *rig.Page;
    // The stored state reaches the hub although no session exists, so loading it must not depend
    // on being signed in.
    EXPECT_EQ(rig.Hub->UserId, "u7");
    EXPECT_EQ(page.TryFind(".sidebar"), nullptr);
    EXPECT_NE(page.TryFind(".page main article.content #body"), nullptr);
    EXPECT_TRUE(rig.Auth.Server->Requests().empty());
    EXPECT_EQ(FocusRegistrations(), 0u);
    EXPECT_EQ(TopLevelClasses(), (std::vector<std::string>{"page", "update-banner-end"}));
    // What a signed-out member asked stays in the page for the member who signs in next.
    EXPECT_TRUE(rig.Js->CallsTo(Names::ScriptFunctions::ClearStorage).empty());
}

// The page's session storage belongs to the member shown: a question they asked once their
// session had ended waits for their next sign-in. Storage that could not be bound to them is
// emptied when they sign out.
TEST_F(MainLayoutTest, AtSignOutThePagesStorageStaysWithTheBoundMemberOrIsEmptied) {
    // Each pair says whether the bind call succeeds and how many extra ClearStorage calls the
    // sign-out must cause.
    const std::pair<bool, std::size_t> cases[] = {{true, 0u}, {false, 1u}};
    for (const auto& [bindable, clears] : cases) {
        SCOPED_TRACE(bindable);
        auto& bind = rig.Js->Setup(std::string(Names::ScriptFunctions::BindStorageToUser));
        // The bindable case returns false on purpose: a bind call that completes counts as bound
        // whatever its value, and the one that fails is what leads to clearing.
        if (bindable)
            bind.Returns(false);
        else
            bind.Fails("no storage");
        rig.StoreSession(MakeToken(R"("sub":"u1")"));
        auto layout = Open();
        auto& page = *rig.Page;
        rig.Hub->NotifyAuthenticationChanged();
        page.RunUntilIdle();
        // Both rounds share one rig, so the sign-out is measured as a difference: the count before
        // it plus 0 when bound, plus 1 when not.
        const auto clearsBefore = rig.Js->CallsTo(Names::ScriptFunctions::ClearStorage).size();
        const auto binds = rig.Js->CallsTo(Names::ScriptFunctions::BindStorageToUser);
        ASSERT_FALSE(binds.empty());
        EXPECT_EQ(binds.back().Argument<std::string>(0), "u1");

        rig.SignOut();
        rig.Hub->NotifyAuthenticationChanged();
        page.RunUntilIdle();
        EXPECT_EQ(rig.Js->CallsTo(Names::ScriptFunctions::ClearStorage).size(),
                  clearsBefore + clears);
        EXPECT_EQ(page.TryFind(".sidebar"), nullptr);
        // Without the removal, this round's layout would still react to the next round's
        // authentication changes and add its own script calls to the counts.
        page.Remove(*layout);
    }
}

TEST_F(MainLayoutTest, ASignedInStartRefreshesTheSessionTwiceAndRegistersTheFocusCallbackOnce) {
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    auto layout = Open();
    auto& page = *rig.Page;
    EXPECT_NE(page.TryFind(".page .sidebar"), nullptr);
    // The start accounts for two refreshes, which is the base for the counts below: the focus
    // makes it 3 and the authentication change makes it 4.
    EXPECT_EQ(ChatSettingsRequests(), 2u);
    EXPECT_EQ(FocusRegistrations(), 1u);
    EXPECT_TRUE(rig.Storage->Items().contains("Velmora.UiState"));

    // The window regains the focus: one more refresh through the page's callback.
    const auto callback =
        rig.Js->CallsTo(Names::ScriptFunctions::RegisterFocusCallback).at(0).CallbackArgument(0);
    // Waiting for the call covers the callback itself; running until idle afterwards also finishes
    // whatever it has queued on the page.
    page.Dispatcher().RunUntilComplete(
        rig.Js->InvokeCallbackAsync(callback, std::string(Names::CallbackMethods::NotifyTabFocus)));
    page.RunUntilIdle();
    EXPECT_EQ(ChatSettingsRequests(), 3u);

    // An authentication change refreshes again, but registers nothing new.
    rig.Hub->NotifyAuthenticationChanged();
    page.RunUntilIdle();
    EXPECT_EQ(ChatSettingsRequests(), 4u);
    EXPECT_EQ(FocusRegistrations(), 1u);
}

TEST_F(MainLayoutTest, AnExpiredTokenIsRenewedOnceWhateverAsksForIt) {
    rig.StoreSession(Shared::Testing::ExpiredToken());
    Open();
    // The start refreshes the session twice, so the expired token is met more than once. The
    // callers must share one renewal or find the renewed token, not each ask the server.
    EXPECT_EQ(rig.Auth.Server->RequestsTo("auth/refresh").size(), 1u);
}

TEST_F(MainLayoutTest, TheArticleClassFollowsTheLoginRoute) {
    // The whole path has to be the login route, in any letter case: "login/help" starts with the
    // same segment and still keeps the content class.
    const std::pair<const char*, std::string> cases[] = {
        {"login", ""}, {"LOGIN", ""}, {"settings", "content"}, {"login/help", "content"}};
    auto layout = Open();
    // One layout sees all four addresses in turn, so going from "LOGIN" to "settings" also proves
    // that the class comes back after it was dropped.
    for (const auto& [address, articleClass] : cases) {
        rig.Navigation->NavigateTo(address);
        rig.Page->RunUntilIdle();
        EXPECT_EQ(layout->ArticleCss(), articleClass) << address;
        // An article with no class attribute and one with an empty class both count as "" here.
        EXPECT_EQ(rig.Page->Find("article").GetAttribute("class").value_or(""), articleClass);
    }
}

TEST_F(MainLayoutTest, TheServersLanguageIsTakenAndRightToLeftFlipsTheFrame) {
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    // The property name is in capitals and has an unknown neighbour, so the answer must be read
    // without regard to case and extra members must be ignored.
    AnswerChatSettings(200, R"({"PREFERREDLANGUAGE":"ar","other":1})");
    Open();
    auto& page = *rig.Page;
    EXPECT_EQ(rig.Localization->CurrentCulture(), "ar");
    EXPECT_EQ(page.Find(".page").GetAttribute("dir").value_or(""), "rtl");
    EXPECT_NE(page.TryFind(".rtl-support"), nullptr);
}

TEST_F(MainLayoutTest, ALanguageChosenElsewhereTurnsTheFrame) {
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    Open();
    auto& page = *rig.Page;
    // The culture is set on the localization service directly, past the layout, which therefore
    // has to hear of the change and render again.
    page.Dispatcher().RunUntilComplete(rig.Localization->SetCultureAsync("ar"));
    page.RunUntilIdle();
    EXPECT_EQ(page.Find(".page").GetAttribute("dir").value_or(""), "rtl");
    page.Dispatcher().RunUntilComplete(rig.Localization->SetCultureAsync("en"));
    page.RunUntilIdle();
    EXPECT_EQ(page.Find(".page").GetAttribute("dir").value_or(""), "ltr");
    // Going back to a left-to-right language must undo both marks, the direction and the extra
    // element.
    EXPECT_EQ(page.TryFind(".rtl-support"), nullptr);
}

TEST_F(MainLayoutTest, NoLanguageChangeForAFailedEmptyOrUnusableAnswer) {
    // The first case has a usable body under a failing status, so the status must be checked
    // before the body is believed. The others succeed but hold a JSON null, an empty language, a
    // language that is not taken, and text that does not parse.
    const std::pair<int, const char*> cases[] = {
        {500, R"({"preferredLanguage":"ar"})"},
        {200, "null"},
        {200, R"({"preferredLanguage":""})"},
        {200, R"({"preferredLanguage":"xx"})"},
        {200, "not json"},
    };
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    for (const auto& [status, body] : cases) {
        SCOPED_TRACE(body);
        AnswerChatSettings(status, body);
        auto layout = Open();
        EXPECT_EQ(rig.Localization->CurrentCulture(), "en");
        EXPECT_EQ(rig.Page->Find(".page").GetAttribute("dir").value_or(""), "ltr");
        // An unusable answer is dealt with inside the layout and must not surface as a page error.
        EXPECT_TRUE(rig.Page->Errors().empty());
        rig.Page->Remove(*layout);
    }
}

TEST_F(MainLayoutTest, AfterRemovalNavigationAndAuthenticationChangesNoLongerReachIt) {
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    auto layout = Open();
    rig.Page->Remove(*layout);
    // Counted after the removal, because the start has already sent requests of its own; any later
    // request would have to come from the removed layout.
    const auto before = ChatSettingsRequests();
    rig.Hub->NotifyAuthenticationChanged();
    rig.Navigation->NavigateTo("login");
    rig.Page->RunUntilIdle();
    EXPECT_EQ(ChatSettingsRequests(), before);
    // A layout still listening would have turned this to "" when the address became "login".
    EXPECT_EQ(layout->ArticleCss(), "content");
}

// A refresh still running when the page drops the layout (the page ends, the window closes)
// finishes on a layout that nothing else holds.
TEST_F(MainLayoutTest, ARefreshOutlivingThePageFindsTheLayoutStillThere) {
    auto keyring = rig.UseGatedKeyring();
    // The keyring lets calls through while the session is stored and the page starts. It is held
    // only afterwards, so that the refreshes begun next are caught halfway.
    keyring->Open();
    rig.StoreSession(MakeToken(R"("sub":"u1")"));
    auto layout = Open();
    const auto callback =
        rig.Js->CallsTo(Names::ScriptFunctions::RegisterFocusCallback).at(0).CallbackArgument(0);

    keyring->Hold();
    rig.Hub->NotifyAuthenticationChanged();
    auto focus =
        rig.Js->InvokeCallbackAsync(callback, std::string(Names::CallbackMethods::NotifyTabFocus));
    // Both references go while the refreshes wait: the page's by the removal, the test's by the
    // reset. Once the keyring opens, the unfinished work must have kept the layout alive by
    // itself.
    rig.Page->Remove(*layout);
    layout.reset();
    keyring->Open();
    rig.Page->RunUntilIdle();
    EXPECT_TRUE(focus.IsCompleted());
}

TEST(LoginLayoutTest, FramesThePageWithoutTheSideBar) {
    Host::Testing::ClientPageRig rig;
    auto& page = rig.Start();
    page.Render<LoginLayout>([](LoginLayout& layout) {
        layout.Body = [](RenderTreeBuilder& b) { b.Element("p", {{"id", "body"}}, "page"); };
    });
    EXPECT_NE(page.TryFind(".page > main > article > #body"), nullptr);
    EXPECT_EQ(page.TryFind(".sidebar"), nullptr);
}

TEST(LoginLayoutTest, IsWrittenInTheLanguagesDirectionAndFollowsAChange) {
    Host::Testing::ClientPageRig rig;
    auto& page = rig.Start();
    page.Render<LoginLayout>([](LoginLayout& layout) {
        layout.Body = [](RenderTreeBuilder& b) { b.Element("p", {{"id", "body"}}, "page"); };
    });
    // This compares the optional itself, so a missing dir attribute fails instead of passing as an
    // empty text.
    EXPECT_EQ(page.Find(".page").GetAttribute("dir"), "ltr");
    // The change is started without being awaited; running the page until idle is what completes
    // it and the render that follows.
    Runtime::FireAndForget(rig.Localization->SetCultureAsync("ar"), "choosing Arabic");
    page.RunUntilIdle();
    EXPECT_EQ(page.Find(".page").GetAttribute("dir"), "rtl");
    EXPECT_NE(page.TryFind(".rtl-support"), nullptr);
    Runtime::FireAndForget(rig.Localization->SetCultureAsync("en"), "choosing English");
    page.RunUntilIdle();
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Layout
