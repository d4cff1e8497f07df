/*
 * Supplies the use-case parts of a community form: the check for missing input, the drawn fields,
 * the post and the reset. They share title_ and description_: BuildFields hands both to the input
 * helpers, and the check and the post read them back.
 */
#include "ui/community/UseCaseForm.h"

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/community/UseCaseRequest.h"

namespace Velmora::UI::Shared::Components::Community {

std::string_view UseCaseForm::MissingFieldKey() const {
    // One key covers both texts, so the result does not tell which of them is blank.
    return IsBlank(title_) || IsBlank(description_) ? "Community.UseCase.Required" : "";
}

// Texts go out as typed: nothing is trimmed.
Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> UseCaseForm::PostAsync(
    std::shared_ptr<Runtime::HttpClient> client) {
    Velmora::Shared::Models::Community::UseCaseRequest request;
    request.Title = title_;
    request.Body = description_;
    const std::string path = ApiUrlBuilder->CommunityShareUseCase();
    co_return co_await Runtime::HttpJson::PostAsJsonAsync(client, path, request);
}

void UseCaseForm::BuildFields(Velmora::Components::RenderTreeBuilder& b) {
    TextField(b, "Community.UseCase.CaseTitle", "Community.UseCase.CaseTitleHint", title_);
    TextArea(b, "Community.UseCase.Description", "Community.UseCase.DescriptionHint", description_,
             5);
}

void UseCaseForm::ClearFields() {
    title_.clear();
    description_.clear();
}

}  // namespace Velmora::UI::Shared::Components::Community
