#pragma once

#include <array>
#include <optional>
#include <string>

#include "ui/community/CommunityForm.h"

namespace Velmora::UI::Shared::Components::Community {

// Reports an error in one assistant answer: a category, what is wrong, and a correction.
class ErrorReportForm : public CommunityForm {
public:
    static constexpr std::string_view DefaultModalId = "community-error-report";
    // The category values; the first, second, fourth and fifth are the names of the answer's
    // negative feedback kinds, so a host's preselection shows.
    static constexpr std::array<std::string_view, 5> Categories{"Inaccurate", "Incomplete",
                                                                "Unsafe", "Irrelevant", "Outdated"};

    std::optional<int> MessageId;                     // parameter
    std::optional<std::string> InitialErrorCategory;  // parameter

    ErrorReportForm() : CommunityForm(DefaultModalId) {}

protected:
    void OnParametersSet() override;
    std::string_view TitleKey() const override { return "Community.ErrorReport.Title"; }
    std::string_view MissingFieldKey() const override;
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(
        std::shared_ptr<Runtime::HttpClient> client) override;
    void BuildFields(Velmora::Components::RenderTreeBuilder& b) override;
    void ClearFields() override;

private:
    void BuildCategory(Velmora::Components::RenderTreeBuilder& b);

    std::string category_;
    std::string description_;
    std::string correction_;
};

}  // namespace Velmora::UI::Shared::Components::Community
