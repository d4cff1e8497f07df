/*
 * Supplies the error report's fields, its required-field rule and its request to the shared
 * dialog. The fields write into three strings, and PostAsync turns these into one JSON body
 * together with the host's message id. The category can be preselected by the host, and that
 * preselection is also what a reset returns to.
 */
#include "ui/community/ErrorReportForm.h"

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/community/ErrorReportRequest.h"

namespace Velmora::UI::Shared::Components::Community {

using Velmora::Components::ChangeEventArgs;
using Velmora::Components::RenderTreeBuilder;

void ErrorReportForm::OnParametersSet() {
    // An absent or empty preselection leaves the current category alone; a non-empty one replaces
    // it each time this runs.
    if (InitialErrorCategory && !InitialErrorCategory->empty()) category_ = *InitialErrorCategory;
}

std::string_view ErrorReportForm::MissingFieldKey() const {
    // Only the description is required; a report without category or correction can be sent.
    return IsBlank(description_) ? "Community.RequiredMessage" : "";
}

Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> ErrorReportForm::PostAsync(
    std::shared_ptr<Runtime::HttpClient> client) {
    Velmora::Shared::Models::Community::ErrorReportRequest request;
    request.MessageId = MessageId;
    // The category is only checked for being empty, as it comes from the list or the host, while
    // the correction is typed text and counts as missing when it holds nothing but spaces.
    request.ErrorCategory = NullWhenEmpty(category_);
    request.Body = description_;
    request.SuggestedCorrection = NullWhenBlank(correction_);
    const std::string path = ApiUrlBuilder->CommunityErrorReport();
    co_return co_await Runtime::HttpJson::PostAsJsonAsync(client, path, request);
}

void ErrorReportForm::ClearFields() {
    // Goes back to the host's preselection, not to a blank category, so the reset form looks as it
    // did when first shown.
    category_ = InitialErrorCategory.value_or("");
    description_.clear();
    correction_.clear();
}

void ErrorReportForm::BuildFields(RenderTreeBuilder& b) {
    BuildCategory(b);
    TextArea(b, "Community.ErrorReport.Description", "Community.ErrorReport.DescriptionHint",
             description_, 4);
    TextArea(b, "Community.ErrorReport.Correction", "Community.ErrorReport.CorrectionHint",
             correction_, 3);
}

void ErrorReportForm::BuildCategory(RenderTreeBuilder& b) {
    const std::string id = ModalId + "-category";
    b.Element("div", {{"class", "community-modal__group"}}, [&] {
        b.Element("label", {{"class", "community-modal__label"}, {"for", id}},
                  Text("Community.ErrorReport.Category"));
        b.Element(
            "select", {{"class", "community-modal__input"}, {"id", id}, {"value", category_}}, [&] {
                b.OnChange([this](ChangeEventArgs e) { category_ = e.Text(); });
                // The prompt stands for "no category yet": it is selected while category_ is empty
                // and, being disabled, cannot be picked again once a category is chosen.
                b.Element("option",
                          {{"value", ""}, {"disabled", true}, {"selected", category_.empty()}},
                          Text("Community.ErrorReport.CategoryPrompt"));
                for (const auto value : Categories) {
                    b.Key(std::string(value));
                    // The value also completes the resource key, so "Unsafe" needs the text
                    // "Community.ErrorReport.Category.Unsafe". A preselected value outside the
                    // list marks no option, yet it is still sent.
                    b.Element("option", {{"value", value}, {"selected", category_ == value}},
                              Text("Community.ErrorReport.Category." + std::string(value)));
                }
            });
    });
}

}  // namespace Velmora::UI::Shared::Components::Community
