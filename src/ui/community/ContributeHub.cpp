/*
 * Draws the contribution page as a title, an intro and three cards, followed by the three dialogs
 * those cards open. A card and its dialog are tied together only by an element id, which both take
 * from the form's DefaultModalId. A click passes that id through OpenModal, which turns it into a
 * selector and hands it to the page's dialog script. The dialogs are siblings of the section and
 * are part of each render, open or not.
 */
#include "ui/community/ContributeHub.h"

#include "components/RenderTreeBuilder.h"
#include "ui/community/DialogMarkup.h"
#include "ui/community/GeneralFeedbackForm.h"
#include "ui/community/ResourceSuggestionForm.h"
#include "ui/community/UseCaseForm.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Community {

using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// The three icons are built once at start-up and shared by all hubs, since their markup does not
// depend on any component's state.
const std::string kBookIcon = Icon::Markup(Icons::Book, "icon--large");
const std::string kBulbIcon = Icon::Markup(Icons::Idea, "icon--large");
const std::string kChatIcon = Icon::Markup(Icons::Feedback, "icon--large");

}  // namespace

// The id is taken by value so that the coroutine owns it while the script call is pending. An id
// such as "community-suggest-resource" gets the selector prefix before the script sees it.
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
    // This has to be the id the matching card passes to BuildCard; with a different one the card's
    // click would not select this dialog.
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
        // The click comes after this call has returned, so the handler keeps its own copy of the
        // id instead of the view.
        b.OnClick([this, id = std::string(modalId)] { return OpenModal(id); });
        b.Element("span", {{"class", "contribute-hub__icon"}}, [&] { b.Markup(icon); });
        b.Element("h2", {{"class", "contribute-hub__card-title"}}, std::string((*Loc)[titleKey]));
        b.Element("p", {{"class", "contribute-hub__card-text"}},
                  std::string((*Loc)[descriptionKey]));
    });
}

}  // namespace Velmora::UI::Shared::Components::Community
