/*
 * Supplies the resource suggestion dialog's four fields, its required-field rule and its request
 * to the shared form. The fields write into member strings, which MissingFieldKey checks and
 * PostAsync copies into the JSON body.
 */
#include "ui/community/ResourceSuggestionForm.h"

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/community/ResourceSuggestionRequest.h"

namespace Velmora::UI::Shared::Components::Community {

std::string_view ResourceSuggestionForm::MissingFieldKey() const {
    // One message covers both required fields, so it appears whether the topic, the description or
    // both are blank. Title and address are not checked.
    return IsBlank(topic_) || IsBlank(description_) ? "Community.Suggestion.Required" : "";
}

// Texts go out as typed: nothing is trimmed.
Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> ResourceSuggestionForm::PostAsync(
    std::shared_ptr<Runtime::HttpClient> client) {
    Velmora::Shared::Models::Community::ResourceSuggestionRequest request;
    // An untouched title is sent as an empty string, whereas a blank address is sent as null.
    request.Title = title_;
    request.Topic = topic_;
    request.ResourceUrl = NullWhenBlank(address_);
    request.Body = description_;
    const std::string path = ApiUrlBuilder->CommunitySuggestResource();
    co_return co_await Runtime::HttpJson::PostAsJsonAsync(client, path, request);
}

void ResourceSuggestionForm::BuildFields(Velmora::Components::RenderTreeBuilder& b) {
    TextField(b, "Community.Suggestion.ResourceTitle", "Community.Suggestion.ResourceTitleHint",
              title_);
    TextField(b, "Community.Suggestion.Topic", "Community.Suggestion.TopicHint", topic_);
    TextField(b, "Community.Suggestion.Address", "", address_, "url", "https://");
    TextArea(b, "Community.Suggestion.Description", "Community.Suggestion.DescriptionHint",
             description_, 4);
}

void ResourceSuggestionForm::ClearFields() {
    title_.clear();
    topic_.clear();
    address_.clear();
    description_.clear();
}

}  // namespace Velmora::UI::Shared::Components::Community
