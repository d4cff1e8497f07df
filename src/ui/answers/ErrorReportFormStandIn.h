#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components::Chat {

// Holds the place of the error-report form under an answer until the community forms provide it:
// a modal root with the given id that remembers the reported answer and the chosen category.
class ErrorReportFormStandIn : public Velmora::Components::ComponentBase {
public:
    std::string ModalId;
    std::optional<int> MessageId;
    std::optional<std::string> InitialErrorCategory;

    const std::string& SelectedCategory() const { return selectedCategory_; }

protected:
    void OnParametersSet() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    std::string selectedCategory_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
