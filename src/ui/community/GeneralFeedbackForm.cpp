/*
 * Supplies the general feedback dialog's two fields, its required-field rule and its request; the
 * shared form decides when each is used. Both fields write straight into the strings that
 * PostAsync later reads.
 */
#include "ui/community/GeneralFeedbackForm.h"

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/community/GeneralFeedbackRequest.h"

namespace Velmora::UI::Shared::Components::Community {

std::string_view GeneralFeedbackForm::MissingFieldKey() const {
    // The title is not checked here, because it may be left out.
    return IsBlank(message_) ? "Community.RequiredMessage" : "";
}

// Texts go out as typed: nothing is trimmed.
Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> GeneralFeedbackForm::PostAsync(
    std::shared_ptr<Runtime::HttpClient> client) {
    Velmora::Shared::Models::Community::GeneralFeedbackRequest request;
    // A title of spaces only is sent as null, while the message goes out with its surrounding
    // spaces.
    request.Title = NullWhenBlank(title_);
    request.Body = message_;
    const std::string path = ApiUrlBuilder->CommunityFeedback();
    co_return co_await Runtime::HttpJson::PostAsJsonAsync(client, path, request);
}

void GeneralFeedbackForm::BuildFields(Velmora::Components::RenderTreeBuilder& b) {
    TextField(b, "Community.Feedback.Subject", "Community.Feedback.SubjectHint", title_);
    TextArea(b, "Community.Feedback.Message", "Community.Feedback.MessageHint", message_, 5);
}

void GeneralFeedbackForm::ClearFields() {
    title_.clear();
    message_.clear();
}

}  // namespace Velmora::UI::Shared::Components::Community
