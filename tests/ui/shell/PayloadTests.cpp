/*
 * Pins the exact JSON text, equality, hashing and printed form of the shell's small payload types.
 * Server bodies and engagement payloads pass through two helpers with different serializer
 * options, and their expected names differ in the case of the first letter. ChatSendBody bypasses
 * both and builds its text with its own ToJson. Results are compared as whole strings, so member
 * order and spacing matter as much as the values.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"
#include "ui/shell/payloads/AnswerModeChangePayload.h"
#include "ui/shell/payloads/ChatSendBody.h"
#include "ui/shell/payloads/ChatSettingsBody.h"
#include "ui/shell/payloads/CitationOpenPayload.h"
#include "ui/shell/payloads/DownloadClickBody.h"
#include "ui/shell/payloads/ExportSource.h"
#include "ui/shell/payloads/PreferredLanguageBody.h"
#include "ui/shell/payloads/ShareMessageBody.h"
#include "ui/shell/payloads/StudyCardGradePayload.h"
#include "ui/shell/payloads/StudyCardViewPayload.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using namespace Payloads;
using Runtime::JsonOptions;
using Runtime::JsonSerializer;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

// What the server posts, the engagement tracker and the page-script bridge write.
template <class T>
std::string AsServerBody(const T& body) {
    return JsonSerializer::Serialize(body, JsonOptions::Web());
}
template <class T>
std::string AsEngagementPayload(const T& payload) {
    return JsonSerializer::Serialize(payload, JsonOptions::Plain());
}

TEST(ChatSendBodyTest, LeavesOutWhatTheMessageDoesNotHave) {
    MessageDTO textOnly(MessageRole::User, "What is the dose?");
    EXPECT_EQ(ChatSendBody::ForMessage(textOnly).ToJson(), R"({"text":"What is the dose?"})");

    // Both optionals now hold a value, but an empty one. They must be dropped just like absent
    // ones, so the text equals the first case and has no "imageUrls":[] in it.
    textOnly.ImageUrls = std::vector<std::string>{};
    textOnly.WorkflowAnswers = std::map<std::string, std::string>{};
    EXPECT_EQ(ChatSendBody::ForMessage(textOnly).ToJson(), R"({"text":"What is the dose?"})");

    MessageDTO full(MessageRole::User, "Compare", {"https://i/1.png", "https://i/2.png"});
    // The key AgeGroup keeps its capitals in the output because map keys are data, not member
    // names.
    full.WorkflowAnswers = std::map<std::string, std::string>{{"AgeGroup", "adult"}};
    EXPECT_EQ(ChatSendBody::ForMessage(full).ToJson(),
              R"({"text":"Compare","imageUrls":["https://i/1.png","https://i/2.png"],)"
              R"("workflowAnswers":{"AgeGroup":"adult"}})");
}

TEST(PayloadJsonTest, EachChannelWritesItsOwnNames) {
    // An absent value is written as null here and the member stays, unlike in ChatSendBody, which
    // leaves it out.
    EXPECT_EQ(AsServerBody(ChatSettingsBody{"Concise", std::nullopt}),
              R"({"preferredFormat":"Concise","customFormatInstruction":null})");
    EXPECT_EQ(AsServerBody(PreferredLanguageBody{"pt-BR"}), R"({"preferredLanguage":"pt-BR"})");
    EXPECT_EQ(AsServerBody(ShareMessageBody{std::nullopt}), R"({"messageId":null})");
    EXPECT_EQ(AsServerBody(DownloadClickBody{std::string(DownloadClickBody::Windows)}),
              R"({"platform":"windows"})");

    EXPECT_EQ(AsEngagementPayload(CitationOpenPayload{1}), R"({"CitationNumber":1})");
    EXPECT_EQ(AsEngagementPayload(CitationOpenPayload{std::nullopt}), R"({"CitationNumber":null})");
    EXPECT_EQ(AsEngagementPayload(AnswerModeChangePayload{"Standard", "StudyCards"}),
              R"({"From":"Standard","To":"StudyCards"})");
    EXPECT_EQ(
        AsEngagementPayload(StudyCardViewPayload{std::string(StudyCardViewPayload::DeckView)}),
        R"({"View":"deck"})");
    // Card 0 must still be written: zero is a real value and not a reason to skip the member.
    EXPECT_EQ(AsEngagementPayload(StudyCardGradePayload{0, true}),
              R"({"Card":0,"ReviewPass":true})");

    // The two sources cover a page that is absent and one that is present: null for the first, the
    // bare number 7 for the second, in list order.
    std::vector<ExportSource> sources{{"Guide", std::nullopt, "quoted"}, {"Atlas", 7, "q"}};
    EXPECT_EQ(AsServerBody(sources), R"([{"title":"Guide","page":null,"quote":"quoted"},)"
                                     R"({"title":"Atlas","page":7,"quote":"q"}])");
    // An empty list still gives an array, never null.
    EXPECT_EQ(AsServerBody(std::vector<ExportSource>{}), "[]");
}

TEST(PayloadRecordTest, EqualValuesHashAlikeAndPrintTheirMembers) {
    StudyCardGradePayload grade{3, true};
    // The extra parentheses keep the macro from splitting the braced value at its comma into two
    // arguments.
    EXPECT_EQ(grade, (StudyCardGradePayload{3, true}));
    EXPECT_NE(grade, (StudyCardGradePayload{3, false}));
    // Compares the hash of a separately built equal value, which hashed containers need to find
    // duplicates.
    EXPECT_EQ(std::hash<StudyCardGradePayload>{}(grade),
              std::hash<StudyCardGradePayload>{}(StudyCardGradePayload{3, true}));
    // Three values go in, but {3, true} repeats grade, so two remain. This needs the hash and the
    // equality to agree.
    std::unordered_set<StudyCardGradePayload> grades{grade, {3, true}, {4, true}};
    EXPECT_EQ(grades.size(), 2u);

    // Same text, different shapes: the seeds differ.
    EXPECT_NE(std::hash<StudyCardViewPayload>{}({"windows"}),
              std::hash<DownloadClickBody>{}({"windows"}));

    // The printed form differs from JSON: the type name leads, strings stand without quotes and
    // booleans read True.
    EXPECT_EQ(PayloadRecord::ToString(grade),
              "StudyCardGradePayload { Card = 3, ReviewPass = True }");
    // An absent member prints as nothing, which leaves the space before the comma after "page =".
    EXPECT_EQ(PayloadRecord::ToString(ExportSource{"Guide", std::nullopt, "q"}),
              "ExportSource { title = Guide, page = , quote = q }");
    // Lists print in brackets. The absent last member leaves two spaces before the closing brace,
    // one from each side of the empty value.
    EXPECT_EQ(PayloadRecord::ToString(
                  ChatSendBody{"hi", std::vector<std::string>{"a", "b"}, std::nullopt}),
              "ChatSendBody { text = hi, imageUrls = [a, b], workflowAnswers =  }");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
