/*
 * Answers the requests with predictable texts, built from the ids and names in the request, so
 * that a test knows what to expect. Bodies to be kept go to the control object of DevAuth under
 * the key of their route. The drug summaries are read once, when the routes are added, and shared
 * read-only by the requests, so a changed sample file has no effect on routes already mounted.
 */
#include <httplib.h>

#include <map>
#include <memory>
#include <string>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "runtime/text/TextCompare.h"
#include "shared/models/chat/FeedbackRequest.h"
#include "shared/models/chat/TransformRequest.h"
#include "shared/models/chat/TransformResponse.h"
#include "shared/models/drugs/DrugSummary.h"
#include "ui/shell/payloads/ShareMessageBody.h"

// What the actions under an answer ask of the server: feedback, share links, the three derived
// answer modes and drug label summaries. Feedback and share bodies are kept for tests.
namespace Velmora::DevServer {

namespace {

using Shared::Models::Drugs::DrugSummary;
using Shared::Services::ApiRoutes;
using Member = const DevUser&;
using Request = const httplib::Request&;
using Response = httplib::Response&;

// Drug names that stand for the label service's other answers.
constexpr std::string_view UnavailableDrug = "offline";
// Compared with the name after lower-casing, so these constants must be lower case themselves.
constexpr std::string_view UnknownLabelDrug = "missing";
// The token is appended directly, so the slash at the end is needed.
constexpr std::string_view ShareBase = "https://share.velmora.example/a/";

// The id is worked into each text, so answers can be told apart: mode "study" with id 12 asks
// "What does answer 12 recommend?". An unknown mode gives an empty text, which the caller turns
// into a 400, so a new mode must return something.
std::string TransformText(const std::string& mode, int messageId) {
    const std::string id = std::to_string(messageId);
    if (mode == "key_takeaways")
        return "## Key takeaways\n\n- First point of answer " + id + "\n- Second point";
    if (mode == "study")
        return "Q: What does answer " + id + " recommend?\nA: The first-line treatment.";
    if (mode == "patient_handout")
        return "# About your treatment\n\nAnswer " + id + " in plain words.";
    return {};
}

void AddAnswerRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    // Without the file the map is empty and ordinary names are answered as not found. The keys
    // have to be lower case, because the lookup uses the lower-cased name.
    const auto drugs = std::make_shared<const std::map<std::string, DrugSummary>>(
        Runtime::JsonSerializer::Deserialize<std::map<std::string, DrugSummary>>(
            context.Data.ReadText("answers/drugs.json").value_or("{}"),
            Runtime::JsonOptions::Web()));

    // The feedback body keeps its declared member names; anything else is refused.
    auth->MountAuthorized(ApiRoutes::ChatSubmitFeedback, [auth](Member, Request request,
                                                                Response response) {
        const auto body =
            Runtime::JsonSerializer::TryDeserialize<Shared::Models::Chat::FeedbackRequest>(
                request.body, Runtime::JsonOptions::Plain());
        // Parsing alone does not show how the members were spelled or whether both were sent, so
        // the raw body is searched for the exact names.
        if (!body || request.body.find("\"MessageId\"") == std::string::npos ||
            request.body.find("\"Feedback\"") == std::string::npos) {
            JsonAnswer::Error(response, 400, "The feedback body is not valid.");
            return;
        }
        // Reached only by accepted bodies; a refused one is not recorded.
        auth->Control().RecordBody(DevAuth::RouteKey(ApiRoutes::ChatSubmitFeedback), request.body);
        response.status = 204;
    });

    auth->MountAuthorized(
        ApiRoutes::ChatShareCreate, [auth](Member, Request request, Response response) {
            // Read gets the response too; without a body the handler ends and adds nothing to it.
            const auto body =
                JsonAnswer::Read<UI::Shared::Payloads::ShareMessageBody>(request, response);
            if (!body) return;
            // Recorded before the id is checked, so a body refused below for its id is kept as
            // well, unlike refused feedback.
            auth->Control().RecordBody(DevAuth::RouteKey(ApiRoutes::ChatShareCreate), request.body);
            // Missing is tested before the value is read; zero and negative ids are refused like a
            // missing one.
            if (!body->MessageId || *body->MessageId <= 0) {
                JsonAnswer::Error(response, 400, "No answer to share.");
                return;
            }
            // Derived from the id alone, so sharing answer 42 gives "t42" each time.
            const std::string token = "t" + std::to_string(*body->MessageId);
            response.status = 200;
            // The JSON can be put together by hand because the token is a letter and digits and
            // needs no escaping.
            response.set_content(
                R"({"token":")" + token + R"(","url":")" + std::string(ShareBase) + token + "\"}",
                "application/json; charset=utf-8");
        });

    auth->MountAuthorized(
        ApiRoutes::ResponseTransform, [](Member, Request request, Response response) {
            const auto body =
                JsonAnswer::Read<Shared::Models::Chat::TransformRequest>(request, response);
            if (!body) return;
            // The id comes from the path, not the body; the route's first group has to be a number
            // that fits an int.
            const int messageId = std::stoi(request.matches[1].str());
            Shared::Models::Chat::TransformResponse answer{
                body->Mode, TransformText(body->Mode, messageId), false};
            if (answer.Text.empty()) {
                JsonAnswer::Error(response, 400, "Unknown answer mode.");
                return;
            }
            JsonAnswer::Write(response, answer);
        });

    auth->MountAuthorized(ApiRoutes::DrugSummary, [drugs](Member, Request request,
                                                          Response response) {
        // Makes the lookup independent of case: "Aspirin" and "aspirin" find the same entry.
        const std::string name = Runtime::TextCompare::ToLowerInvariant(request.matches[1].str());
        // Both reserved names are handled before the map, so a sample entry under either of them
        // would not be reached.
        if (name == UnknownLabelDrug) {
            JsonAnswer::Error(response, 404, "No such label.");
            return;
        }
        if (name == UnavailableDrug) {
            JsonAnswer::Write(response, DrugSummary::Unavailable(name));
            return;
        }
        // An unlisted name is an ordinary answer that says not found, whereas the reserved name
        // above gets a 404.
        const auto found = drugs->find(name);
        JsonAnswer::Write(response,
                          found != drugs->end() ? found->second : DrugSummary::NotFound(name));
    });
}

const RouteArea kAnswerRoutes("answers", AddAnswerRoutes);

}  // namespace

}  // namespace Velmora::DevServer
