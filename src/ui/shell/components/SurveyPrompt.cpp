#include "ui/shell/components/SurveyPrompt.h"

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components {

SurveyPrompt::SurveyPrompt() {
    SetStyleScope("b-survey-prompt");
}

void SurveyPrompt::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Markup(R"(<div class="survey-prompt" data-scope="survey-prompt" role="note">)"
             R"(<span class="survey-prompt__icon" aria-hidden="true">&#9998;</span>)"
             R"(<span class="survey-prompt__text">&#9733; &#9733; &#9733; &#9733; &#9733;</span>)"
             R"(</div>)");
}

}  // namespace Velmora::UI::Shared::Components
