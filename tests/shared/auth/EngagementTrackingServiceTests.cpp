/*
 * Checks which request the engagement tracker sends for an event and that a failed delivery never
 * reaches the caller. The fixture's fake server answers 204 unless a test replaces the responder;
 * each test runs a tracking task to its end on the loop and then reads what the server recorded.
 */
#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include <memory>
#include <optional>
#include <string>

#include "shared/auth/AuthTestSupport.h"
#include "shared/services/EngagementTrackingService.h"

namespace Velmora::Shared::Testing {

// A payload record as callers hand it in.
struct ModeChange {
    std::string From;
    std::optional<std::string> To;
    int Count = 0;
};
// The expected payload JSON below uses these names in this order, so renaming or reordering them
// changes the text compared.
BOOST_DESCRIBE_STRUCT(ModeChange, (), (From, To, Count))

namespace {

using namespace std::chrono_literals;

class EngagementTrackingServiceTest : public ::testing::Test {
protected:
    void Run(const Runtime::Task<>& task) { loop.RunUntilComplete(task, 10s); }

    std::string OnlyBody() const {
        const auto sent = server->Requests();
        // EXPECT_EQ does not end the test, so the next line guards against indexing an empty list.
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? std::string() : sent[0].Body;
    }

    Runtime::RunLoopDispatcher loop;
    // Declared before tracker, whose initializer reads it.
    std::shared_ptr<FakeHttpHandler> server =
        std::make_shared<FakeHttpHandler>([](const SentRequest&) {
            return FakeAnswer{204, ""};
        });
    Services::EngagementTrackingService tracker{
        AuthServiceRig::MakeClient(server),
        std::make_shared<Services::ApiUrlBuilder>(Models::Configuration::ApiConfiguration{})};
};

TEST_F(EngagementTrackingServiceTest, ABlankEventTypeSendsNothing) {
    for (const std::string type : {"", "   ", "\t\n"}) {
        Run(tracker.TrackRawAsync(type, 1, "target", "{}"));
        Run(tracker.TrackAsync(type, 1, "target", ModeChange{}));
    }
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(EngagementTrackingServiceTest, TheBodyIsCamelCaseAndThePayloadKeepsItsDeclaredNames) {
    // The payload travels as a JSON string inside the event, which is why its quotes arrive
    // escaped; the empty To stays in it as null.
    Run(tracker.TrackAsync("answer_mode_changed", 42, std::string("mode"),
                           ModeChange{"chat", std::nullopt, 2}));
    EXPECT_EQ(OnlyBody(),
              R"({"events":[{"messageId":42,"eventType":"answer_mode_changed","targetKey":"mode",)"
              R"("payloadJson":"{\"From\":\"chat\",\"To\":null,\"Count\":2}"}]})");
    EXPECT_TRUE(server->Requests()[0].Uri.ends_with("api/v1/engagement/track"));
    EXPECT_EQ(server->Requests()[0].Method, "POST");
}

TEST_F(EngagementTrackingServiceTest, MissingValuesAreSentAsNull) {
    // Blank types are dropped, but a type with text keeps its surrounding spaces.
    Run(tracker.TrackAsync(" citation_opened ", std::nullopt, std::nullopt, nullptr));
    EXPECT_EQ(OnlyBody(),
              R"({"events":[{"messageId":null,"eventType":" citation_opened ","targetKey":null,)"
              R"("payloadJson":null}]})");
}

TEST_F(EngagementTrackingServiceTest, AnEmptyOptionalPayloadIsNoPayload) {
    // An empty optional must give a JSON null, not the quoted text "null".
    Run(tracker.TrackAsync("x", 1, "t", std::optional<ModeChange>()));
    EXPECT_NE(OnlyBody().find(R"("payloadJson":null)"), std::string::npos);
}

TEST_F(EngagementTrackingServiceTest, NoAnswerEverFailsTheCaller) {
    // The third answer makes the fake throw a transport error, so its status of 0 is never used.
    for (const FakeAnswer& answer :
         {FakeAnswer{500, "boom"}, FakeAnswer{401, ""}, FakeAnswer{0, "", true}}) {
        server->SetResponder([answer](const SentRequest&) { return answer; });
        // The task is kept so that its final state can be checked after it has run.
        const auto task = tracker.TrackRawAsync("card_viewed", 3, "card", R"({"Index":1})");
        EXPECT_NO_THROW(Run(task));
        EXPECT_TRUE(task.IsCompletedSuccessfully());
    }
}

}  // namespace
}  // namespace Velmora::Shared::Testing
