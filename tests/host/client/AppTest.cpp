/*
 * Runs App::LoadSessionInfo over fakes, once with no session stored and once with an expired
 * token. The fixture answers auth/refresh with a new session for u1, preloads a stored UI state
 * and counts the unread announcements. The effects are then read from the server's requests, the
 * hub and the storage.
 */
#include <gtest/gtest.h>

#include "ClientPageRig.h"
#include "host/App.h"
#include "runtime/di/ServiceCollection.h"
#include "ui/shell/services/UiStorageKeys.h"

namespace Velmora::Host {
namespace {

using Shared::Testing::FakeAnswer;
using Shared::Testing::SentRequest;

// A stored state as an older version wrote it: saving it again adds the members it lacks.
constexpr const char* kStoredState = R"({"UserId":"u1"})";

std::string StoredState(const Shared::Testing::FakeAppStorage& storage) {
    // at() throws when no state is stored, so a lost entry fails the test.
    return storage.Items().at(std::string(UI::Shared::Services::UiStorageKeys::UiState));
}

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        rig.AnswerWith([](const SentRequest& request) {
            if (request.Uri.ends_with("auth/refresh")) {
                return FakeAnswer{
                    200, Shared::Testing::SessionJson(Shared::Testing::MakeToken(R"("sub":"u1")"),
                                                      "refresh-2", "u1")};
            }
            return FakeAnswer{404, ""};
        });
        rig.Storage->SetItems(
            {{std::string(UI::Shared::Services::UiStorageKeys::UiState), kStoredState}});
        unread_ = rig.Hub->OnUnreadAnnouncementsChanged.Subscribe([this] { ++announced_; });
    }

    void LoadSessionInfo() {
        App app(rig.Hub, rig.Service, *services_);
        rig.Start().Dispatcher().RunUntilComplete(app.LoadSessionInfo());
    }

    Testing::ClientPageRig rig;
    std::shared_ptr<Runtime::ServiceProvider> services_ =
        Runtime::ServiceCollection().BuildServiceProvider();
    int announced_ = 0;
    // Declared after the counter its handler raises, so the subscription is destroyed first.
    Runtime::EventSubscription unread_;
};

TEST_F(AppTest, ASignedOutMemberEndsTheSessionRenewalAtOnce) {
    LoadSessionInfo();
    EXPECT_FALSE(rig.Hub->UserId.has_value());
    EXPECT_EQ(announced_, 0);
    EXPECT_TRUE(rig.Auth.Server->Requests().empty());
    // Any save would have lengthened the short text, so equality shows that nothing was written.
    EXPECT_EQ(StoredState(*rig.Storage), kStoredState);
}

TEST_F(AppTest, ASignedInMemberGetsAFreshTokenAndTheStoredStateAnnouncedAndSaved) {
    // The expired access token is what makes the load ask for a refresh.
    rig.StoreSession(Shared::Testing::ExpiredToken());
    LoadSessionInfo();
    EXPECT_EQ(rig.Auth.Server->RequestsTo("auth/refresh").size(), 1u);
    EXPECT_EQ(rig.Hub->UserId, "u1");
    EXPECT_TRUE(rig.Hub->HasUnreadAnnouncements());
    // Only a lower bound: the state may be announced more than once.
    EXPECT_GE(announced_, 1);
    EXPECT_NE(StoredState(*rig.Storage), kStoredState);
    EXPECT_NE(StoredState(*rig.Storage).find(R"("UserId":"u1")"), std::string::npos);
}

}  // namespace
}  // namespace Velmora::Host
