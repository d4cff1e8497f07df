/*
 * Declares the general feedback dialog as a thin layer over the shared form, which owns sending,
 * busy state and errors, while this class holds only the typed texts.
 */
#pragma once

#include <string>

#include "ui/community/CommunityForm.h"

namespace Velmora::UI::Shared::Components::Community {

// Sends general feedback: an optional title and a message.
class GeneralFeedbackForm : public CommunityForm {
public:
    // The hub uses this id both for its card and for the dialog, so the two stay matched.
    static constexpr std::string_view DefaultModalId = "community-general-feedback";

    GeneralFeedbackForm() : CommunityForm(DefaultModalId) {}

protected:
    std::string_view TitleKey() const override { return "Community.Feedback.Title"; }
    std::string_view MissingFieldKey() const override;
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(
        std::shared_ptr<Runtime::HttpClient> client) override;
    void BuildFields(Velmora::Components::RenderTreeBuilder& b) override;
    void ClearFields() override;

private:
    std::string title_;
    std::string message_;
};

}  // namespace Velmora::UI::Shared::Components::Community
