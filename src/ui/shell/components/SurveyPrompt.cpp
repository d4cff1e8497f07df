/*
 * Renders one constant block, an icon followed by five stars, that depends on no parameter or
 * state.
 */
#include "ui/shell/components/SurveyPrompt.h"

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/Icon.h"

namespace Velmora::UI::Shared::Components {

SurveyPrompt::SurveyPrompt() {
    SetStyleScope("b-survey-prompt");
}

void SurveyPrompt::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    // Built on the first render and then shared by every instance, so nothing specific to one
    // instance may go in.
    static const std::string markup =
        R"(<div class="survey-prompt" data-scope="survey-prompt" role="note">)" +
        Icon::Markup(Names::Icons::Feedback, "survey-prompt__icon") +
        R"(<span class="survey-prompt__text">&#9733; &#9733; &#9733; &#9733; &#9733;</span>)"
        R"(</div>)";
    b.Markup(markup);
}

}  // namespace Velmora::UI::Shared::Components
