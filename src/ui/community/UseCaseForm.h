/*
 * Declares a community form with two text fields, overriding the heading key, the missing-field
 * check, the post, the drawing and the clearing that CommunityForm declares.
 */
#pragma once

#include <string>

#include "ui/community/CommunityForm.h"

namespace Velmora::UI::Shared::Components::Community {

// Shares a way of using the assistant: a title and a description.
class UseCaseForm : public CommunityForm {
public:
    // Static and constexpr, so the constructor can pass it to the base before this object's own
    // members exist.
    static constexpr std::string_view DefaultModalId = "community-share-use-case";

    UseCaseForm() : CommunityForm(DefaultModalId) {}

protected:
    std::string_view TitleKey() const override { return "Community.UseCase.Title"; }
    std::string_view MissingFieldKey() const override;
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(
        std::shared_ptr<Runtime::HttpClient> client) override;
    void BuildFields(Velmora::Components::RenderTreeBuilder& b) override;
    void ClearFields() override;

private:
    std::string title_;
    std::string description_;
};

}  // namespace Velmora::UI::Shared::Components::Community
