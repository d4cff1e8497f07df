// Wire form of the chat transfer objects. Server answers use the web defaults; items of the
// answer stream are read with the plain defaults, so only exact Pascal-case names count there.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/json/JsonSerializer.h"
#include "shared/models/chat/ChatRequest.h"
#include "shared/models/chat/FeedbackRequest.h"
#include "shared/models/chat/FigureCalloutsResponse.h"
#include "shared/models/chat/ImageMetadata.h"
#include "shared/models/chat/ImageUploadRequest.h"
#include "shared/models/chat/ImageUploadResponse.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/models/chat/MessageProgressPhase.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/RefinementAction.h"
#include "shared/models/chat/RefinementActionRequest.h"
#include "shared/models/chat/RefinementActionType.h"
#include "shared/models/chat/RenameThreadDTO.h"
#include "shared/models/chat/ShareCreateRequest.h"
#include "shared/models/chat/ThreadHistoryDTO.h"
#include "shared/models/chat/TranscriptionResponse.h"
#include "shared/models/chat/TransformRequest.h"
#include "shared/models/chat/TransformResponse.h"

namespace {

using namespace Velmora::Shared::Models::Chat;
using Velmora::Runtime::JsonOptions;
using Velmora::Runtime::JsonSerializer;

// Fixes the options for writing, so the tables below describe the web form and not the plain one.
template <class T>
std::string Web(const T& value) {
    return JsonSerializer::Serialize(value, JsonOptions::Web());
}

// Web options are the default argument. Tests of stream items have to pass JsonOptions::Plain()
// themselves, otherwise a wrongly cased name would be accepted unnoticed.
template <class T>
T Read(std::string_view json, const JsonOptions& options = JsonOptions::Web()) {
    return JsonSerializer::Deserialize<T>(json, options);
}

// Has the same name as a type in AuthAndUpdateJsonTests.cpp. The unnamed namespace keeps the two
// apart when both files are linked into one program.
struct WriteCase {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
};

TEST(ChatJsonTest, RecordsAreWrittenWithTheirNamesOrderAndNulls) {
    // The three message rows also fix the role numbers: 0 for a new message, 2 for the assistant
    // and 3 for the user. Members without a value are written as null, while lists that exist but
    // are empty appear as [].
    const WriteCase cases[] = {
        {"new MessageDTO", [] { return Web(MessageDTO()); },
         R"({"messageId":null,"responseId":null,"role":0,"type":0,"text":null,"imageUrls":null,)"
         R"("searchFunctionData":null,"feedbackType":null,"progressPhases":null,)"
         R"("workflowAnswers":null})"},
        {"filled MessageDTO",
         [] {
             MessageDTO message(MessageRole::Assistant, "Answer [1]");
             message.MessageId = 12;
             // Feedback numbers can be negative: Outdated is written as -5.
             message.FeedbackType = FeedbackType::Outdated;
             // The filter is left without a value, so the nested object is written in full with a
             // null in it.
             message.SearchFunctionData = SearchFunctionData{"dose", std::nullopt};
             // The payload is text that happens to contain JSON. It is written as a string with
             // its quotation marks escaped, not as a nested object, so a reader has to parse it a
             // second time.
             message.ProgressPhases = std::vector<MessageProgressPhase>{{"searching", "{\"n\":1}"}};
             message.WorkflowAnswers = std::map<std::string, std::string>{{"age", "45"}};
             return Web(message);
         },
         R"({"messageId":12,"responseId":null,"role":2,"type":0,"text":"Answer [1]",)"
         R"("imageUrls":null,"searchFunctionData":{"searchPhrase":"dose","filenameFilter":null},)"
         R"("feedbackType":-5,"progressPhases":[{"phase":"searching","payloadJson":"{\"n\":1}"}],)"
         R"("workflowAnswers":{"age":"45"}})"},
        {"user message with images",
         [] { return Web(MessageDTO(MessageRole::User, "see", {"https://x/1.png"})); },
         R"({"messageId":null,"responseId":null,"role":3,"type":0,"text":"see",)"
         R"("imageUrls":["https://x/1.png"],"searchFunctionData":null,"feedbackType":null,)"
         R"("progressPhases":null,"workflowAnswers":null})"},
        {"new PaginatedThreadHistory", [] { return Web(PaginatedThreadHistory()); },
         R"({"items":[],"hasMore":false})"},
        {"new ThreadHistoryDTO", [] { return Web(ThreadHistoryDTO()); },
         R"({"threadId":0,"title":"","lastUpdated":"0001-01-01T00:00:00","matchSnippet":null,)"
         R"("matchSource":null})"},
        {"new MessageProgressPhase", [] { return Web(MessageProgressPhase()); },
         R"({"phase":"","payloadJson":null})"},
        {"RenameThreadDTO",
         [] {
             // Braces fill the members by position, here and in the similar rows below, so
             // reordering the members of such a type would silently change which value goes where
             // if the types still fit.
             return Web(RenameThreadDTO{4, "New title"});
         },
         R"({"threadId":4,"newTitle":"New title"})"},
        {"withdrawn FeedbackRequest",
         [] {
             // Feedback without a value is written as an explicit null and not left out.
             return Web(FeedbackRequest{7, std::nullopt});
         },
         R"({"messageId":7,"feedback":null})"},
        {"ShareCreateRequest", [] { return Web(ShareCreateRequest()); }, R"({"messageId":null})"},
        {"TransformRequest", [] { return Web(TransformRequest{"concise"}); },
         R"({"mode":"concise"})"},
        {"new TransformResponse", [] { return Web(TransformResponse()); },
         R"({"mode":"","text":"","cached":false})"},
        {"RefinementActionRequest",
         [] {
             return Web(RefinementActionRequest{3, "simpler"});
         },
         R"({"messageId":3,"actionType":"simpler"})"},
        {"ImageUploadRequest",
         [] {
             // Three billion exceeds 2,147,483,647, the largest signed 32-bit value, so this row
             // fails if the file size is narrowed.
             return Web(ImageUploadRequest{"a.png", 3'000'000'000, "image/png"});
         },
         R"({"fileName":"a.png","fileSize":3000000000,"contentType":"image/png"})"},
        {"new ImageUploadResponse", [] { return Web(ImageUploadResponse()); },
         R"({"imageUrl":"","fileName":"","uploadedAt":"0001-01-01T00:00:00","success":false,)"
         R"("errorMessage":null,"newBadges":null})"},
        {"new ImageMetadata", [] { return Web(ImageMetadata()); },
         R"({"fileName":"","fileSize":0,"contentType":"","url":"","localPreviewUrl":"",)"
         R"("processedBlobUrl":"","isUploading":false,"isProcessing":false,"uploadProgress":0})"},
        {"new TranscriptionResponse", [] { return Web(TranscriptionResponse()); },
         R"({"success":false,"text":"","language":null,"duration":null,"errorMessage":null,)"
         R"("newBadges":null})"},
        {"FigureCalloutsResponse",
         [] {
             FigureCalloutsResponse response;
             response.FigureId = 8;
             // Percentages keep their fraction, and whole ones are written without a decimal
             // point: 12.5 stays 12.5 and 80 does not become 80.0.
             response.Callouts.push_back(FigureCallout{12.5, 80, "A", "Aorta"});
             return Web(response);
         },
         R"({"figureId":8,"callouts":[{"xPct":12.5,"yPct":80,"label":"A",)"
         R"("explanation":"Aorta"}],"cached":false})"},
        {"ChatRequest", [] { return Web(ChatRequest()); }, R"({"text":null,"imageUrls":null})"},
        {"RefinementAction", [] { return Web(RefinementAction()); }, R"({"type":"","label":""})"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact string comparison, so names, order, nulls and number forms are all checked at
        // once.
        EXPECT_EQ(c.write(), c.expected);
    }
}

// The same item text fills a message when read from the thread-messages endpoint (web defaults)
// and leaves it at its defaults when it arrives on the stream (plain defaults, exact names).
TEST(ChatJsonTest, StreamItemsNeedExactPascalCaseNames) {
    // Read twice below with different options, so any difference in the result comes from the
    // options alone.
    const std::string camel = R"({"messageId":5,"role":2,"type":4,"text":"delta"})";
    const auto fromEndpoint = Read<MessageDTO>(camel);
    EXPECT_EQ(fromEndpoint.MessageId, 5);
    EXPECT_EQ(fromEndpoint.Type, MessageType::Delta);
    EXPECT_EQ(fromEndpoint.Text, "delta");

    // Names that differ in case are treated as unknown and skipped without an error. A stream item
    // in camel case therefore yields an empty message rather than a failure, with its role and
    // type left at Unspecified.
    const auto fromStream = Read<MessageDTO>(camel, JsonOptions::Plain());
    EXPECT_FALSE(fromStream.MessageId.has_value());
    EXPECT_EQ(fromStream.Role, MessageRole::Unspecified);
    EXPECT_EQ(fromStream.Type, MessageType::Unspecified);
    EXPECT_FALSE(fromStream.Text.has_value());

    // The lower-case text member comes last on purpose of the check: if case were ignored, it
    // would overwrite "final" with "ignored". The nested progress phase needs exact names as well.
    const auto pascal = Read<MessageDTO>(
        R"({"MessageId":9,"ResponseId":"run-1","Role":2,"Type":1,"Text":"final",)"
        R"("ProgressPhases":[{"Phase":"done","PayloadJson":null}],"text":"ignored"})",
        JsonOptions::Plain());
    EXPECT_EQ(pascal.MessageId, 9);
    EXPECT_EQ(pascal.ResponseId, "run-1");
    EXPECT_EQ(pascal.Type, MessageType::Event);
    EXPECT_EQ(pascal.Text, "final");
    // Stops the test if the list is missing, since the next line reads through it.
    ASSERT_TRUE(pascal.ProgressPhases.has_value());
    EXPECT_EQ(pascal.ProgressPhases->at(0).Phase, "done");
}

TEST(ChatJsonTest, UnnamedEnumerationValuesAreKept) {
    // The numbers are stored without a check against the named enumerators, so a value added by a
    // newer server does not break reading. Code that switches over these enumerations has to cope
    // with values outside the named ones.
    const auto item =
        Read<MessageDTO>(R"({"Type":3,"Role":4,"FeedbackType":-1})", JsonOptions::Plain());
    // Compared as integers because there is no enumerator to name on the other side.
    EXPECT_EQ(static_cast<int>(item.Type), 3);
    EXPECT_EQ(static_cast<int>(item.Role), 4);
    ASSERT_TRUE(item.FeedbackType.has_value());
    EXPECT_EQ(static_cast<int>(*item.FeedbackType), -1);
}

TEST(ChatJsonTest, AnswersAreReadInAnyLetterCase) {
    // Upper-case ITEMS and lower-case hasmore must both be found, and the ellipsis characters in
    // the snippet must survive as UTF-8.
    const auto history = Read<PaginatedThreadHistory>(
        R"({"ITEMS":[{"threadId":3,"title":"Dosing","lastUpdated":"2026-02-03T04:05:06Z",)"
        R"("matchSnippet":"…dose…"}],"hasmore":true})");
    // The checks below index the first item, so the test must end here if the list is empty.
    ASSERT_EQ(history.Items.size(), 1u);
    EXPECT_EQ(history.Items[0].ThreadId, 3);
    EXPECT_EQ(history.Items[0].LastUpdated.Day(), 3);
    EXPECT_EQ(history.Items[0].MatchSnippet, "…dose…");
    // The text has a snippet but no source, so the two optional members are filled independently.
    EXPECT_FALSE(history.Items[0].MatchSource.has_value());
    EXPECT_TRUE(history.HasMore);

    const auto transform =
        Read<TransformResponse>(R"({"Mode":"bullets","TEXT":"- a","cached":true})");
    EXPECT_EQ(transform.Mode, "bullets");
    EXPECT_EQ(transform.Text, "- a");
    EXPECT_TRUE(transform.Cached);

    // Duration is read as a fraction, and the missing text stays an empty string instead of
    // becoming null.
    const auto transcription = Read<TranscriptionResponse>(R"({"success":true,"duration":2.5})");
    EXPECT_EQ(transcription.Duration, 2.5);
    EXPECT_EQ(transcription.Text, "");

    // Letter case is ignored inside list elements too, not just at the top level.
    const auto callouts = Read<FigureCalloutsResponse>(R"({"callouts":[{"XPCT":1,"ypct":2}]})");
    ASSERT_EQ(callouts.Callouts.size(), 1u);
    EXPECT_EQ(callouts.Callouts[0].XPct, 1);
    EXPECT_EQ(callouts.Callouts[0].YPct, 2);
}

TEST(ChatJsonTest, RefinementLabelsMatchExactTypesOnly) {
    // Both sides are optional because a missing type is valid input and has to give a missing
    // label.
    struct Case {
        std::optional<std::string> type;
        std::optional<std::string> label;
    };
    // The lookup is case-sensitive: the known type has a label of its own, but SHORTER is returned
    // as it came. Unknown and empty types are likewise passed through, so a caller gets text to
    // show for any type that is present.
    const Case cases[] = {
        {std::string(RefinementActionType::Shorter), "Make it shorter"},
        {std::string(RefinementActionType::MoreSources), "Show more sources"},
        {"SHORTER", "SHORTER"},
        {"translate", "translate"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace needs text, so a missing type is replaced by a marker here. The marker is not
        // passed to the lookup.
        SCOPED_TRACE(c.type.value_or("<none>"));
        // Compares two optionals, so a missing label equals only a missing label. Returning an
        // empty string for a missing type would fail the last case.
        EXPECT_EQ(RefinementActionType::GetLabel(c.type), c.label);
    }
}

}  // namespace
