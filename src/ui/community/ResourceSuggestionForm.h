/*
 * Declares the resource suggestion dialog on top of the shared form, which runs the sending and
 * calls back into these overrides for the parts that differ.
 */
#pragma once

#include <string>

#include "ui/community/CommunityForm.h"

namespace Velmora::UI::Shared::Components::Community {

// Proposes a resource for the library: title, topic, address and why it helps.
class ResourceSuggestionForm : public CommunityForm {
public:
    // Used by the hub for the card as well as the dialog, so a change here reaches both.
    static constexpr std::string_view DefaultModalId = "community-suggest-resource";

    ResourceSuggestionForm() : CommunityForm(DefaultModalId) {}

protected:
    std::string_view TitleKey() const override { return "Community.Suggestion.Title"; }
    std::string_view MissingFieldKey() const override;
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(
        std::shared_ptr<Runtime::HttpClient> client) override;
    void BuildFields(Velmora::Components::RenderTreeBuilder& b) override;
    void ClearFields() override;

private:
    // Bound directly to the input fields, so these hold the text exactly as typed until
    // ClearFields empties them.
    std::string title_;
    std::string topic_;
    std::string address_;
    std::string description_;
};

}  // namespace Velmora::UI::Shared::Components::Community
