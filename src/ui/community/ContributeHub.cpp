#include "ui/community/ContributeHub.h"

#include "components/RenderTreeBuilder.h"
#include "ui/community/DialogMarkup.h"
#include "ui/community/GeneralFeedbackForm.h"
#include "ui/community/ResourceSuggestionForm.h"
#include "ui/community/UseCaseForm.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Community {

using Velmora::Components::RenderTreeBuilder;

namespace {

constexpr std::string_view kBookIcon =
    R"(<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M4 4h7a3 3 0 0 1 3 3v13a2 2 0 0 0-2-2H4zM20 4h-5a3 3 0 0 0-3 3v13a2 2 0 0 1 2-2h6z"/></svg>)";
constexpr std::string_view kBulbIcon =
    R"(<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M9 18h6M10 22h4M12 2a7 7 0 0 0-4 12.7V17h8v-2.3A7 7 0 0 0 12 2z"/></svg>)";
constexpr std::string_view kChatIcon =
    R"(<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z"/></svg>)";

}  // namespace

Runtime::Task<> ContributeHub::OpenModal(std::string id) {
    const std::string selector = DialogMarkup::Selector(id);
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowModal, selector);
}

void ContributeHub::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "contribute-hub"}, {"data-scope", "contribute-hub"}}, [&] {
        b.Element("h1", {{"class", "contribute-hub__title"}},
                  std::string((*Loc)["Community.Hub.Title"]));
        b.Element("p", {{"class", "contribute-hub__intro"}},
                  std::string((*Loc)["Community.Hub.Intro"]));
        b.Element("div", {{"class", "contribute-hub__grid"}}, [&] {
            BuildCard(b, kBookIcon, "Community.Suggestion.Title", "Community.Hub.SuggestionText",
                      ResourceSuggestionForm::DefaultModalId);
            BuildCard(b, kBulbIcon, "Community.UseCase.Title", "Community.Hub.UseCaseText",
                      UseCaseForm::DefaultModalId);
            BuildCard(b, kChatIcon, "Community.Feedback.Title", "Community.Hub.FeedbackText",
                      GeneralFeedbackForm::DefaultModalId);
        });
    });
    b.Component<ResourceSuggestionForm>([](ResourceSuggestionForm& form) {
        form.ModalId = ResourceSuggestionForm::DefaultModalId;
    });
    b.Component<UseCaseForm>([](UseCaseForm& form) { form.ModalId = UseCaseForm::DefaultModalId; });
    b.Component<GeneralFeedbackForm>(
        [](GeneralFeedbackForm& form) { form.ModalId = GeneralFeedbackForm::DefaultModalId; });
}

void ContributeHub::BuildCard(RenderTreeBuilder& b, std::string_view icon,
                              std::string_view titleKey, std::string_view descriptionKey,
                              std::string_view modalId) {
    b.Element("button", {{"type", "button"}, {"class", "contribute-hub__card"}}, [&] {
        b.OnClick([this, id = std::string(modalId)] { return OpenModal(id); });
        b.Element("span", {{"class", "contribute-hub__icon"}}, [&] { b.Markup(icon); });
        b.Element("h2", {{"class", "contribute-hub__card-title"}}, std::string((*Loc)[titleKey]));
        b.Element("p", {{"class", "contribute-hub__card-text"}},
                  std::string((*Loc)[descriptionKey]));
    });
}

}  // namespace Velmora::UI::Shared::Components::Community
