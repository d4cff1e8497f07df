/*
 * Draws one chat message according to its role and keeps it current while an answer streams in.
 * The item registers itself under its message object, and NotifyChanged uses that registry to ask
 * this one item for a new render. OnParametersSet compares the incoming message with what the last
 * render recorded, ShouldRender consumes the resulting skip flag, and BuildRenderTree records the
 * new state. Streaming text passes through streaming_, while a finished answer is drawn from the
 * message or from the text of the chosen answer mode. Citations are parsed once the answer is
 * finished and feed both the source list and the action bar.
 */
#include "ui/answers/ChatMessageItem.h"

#include <boost/json/parse.hpp>

#include <array>
#include <utility>

#include "runtime/text/TextTrim.h"
#include "ui/answers/AnswerActionBar.h"
#include "ui/answers/AnswerModeSwitcher.h"
#include "ui/answers/ChatCitation.h"
#include "ui/answers/MessageItemRegistry.h"
#include "ui/answers/RefinementIcons.h"
#include "ui/answers/StreamCleanup.h"
#include "ui/answers/StudyCardDeck.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Chat::MessageRole;
namespace Markdown = Velmora::Names::AnswerMarkdown;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Built once and shared by all items, so a render just emits the finished string.
const std::string AvatarMarkup = Icon::Markup(Icons::Assistant, "answer__avatar-icon");
constexpr std::string_view RefinementMarkup =
    R"(<span class="refinement-chip__dot" aria-hidden="true"></span>)";
const std::string SourcesOpenIcon = Icon::Markup(Icons::ChevronUp);
const std::string SourcesClosedIcon = Icon::Markup(Icons::ChevronDown);
// RenderSources adds the message id to each of these three prefixes. For message 42 the button
// targets "#answer-sources-42" and the list has the id "answer-sources-42"; the two prefixes must
// differ by the "#" alone, or the button no longer points at its list.
constexpr std::string_view SourcesTargetPrefix = "#answer-sources-";
constexpr std::string_view SourcesListPrefix = "answer-sources-";
constexpr std::string_view SourcesButtonPrefix = "answer-sources-toggle-";

}  // namespace

// A function-local static is created at the first call, and the language makes that creation safe
// when several threads arrive together.
MessageItemRegistry& ChatMessageItem::Registry() {
    static MessageItemRegistry registry;
    return registry;
}

// The render is queued through InvokeAsync instead of being run here, because the caller may be on
// a thread that does not own the component. The callback takes its own copy of the found item. The
// returned task is dropped, so the caller neither waits for the render nor learns of its failure.
void ChatMessageItem::NotifyChanged(const MessageDTO& message) {
    if (auto item = Registry().Find(message))
        (void)item->InvokeAsync([item] { item->StateHasChanged(); });
}

// Gives one result per stored phase, in the same order. A payload that is missing, empty or not
// valid JSON becomes an empty optional and the phase itself stays: the payloads {"n":3} and {"n":
// give two phases, the first with an object and the second without a payload.
std::vector<ProgressChipStrip::ProgressPhase> ChatMessageItem::BuildProgressPhases(
    const std::vector<Velmora::Shared::Models::Chat::MessageProgressPhase>& phases) {
    std::vector<ProgressChipStrip::ProgressPhase> result;
    result.reserve(phases.size());
    for (const auto& phase : phases) {
        std::optional<boost::json::value> payload;
        if (phase.PayloadJson && !phase.PayloadJson->empty()) {
            // With an error code passed in, malformed JSON is reported here and does not throw, so
            // one bad payload cannot stop the whole answer from being drawn.
            boost::system::error_code error;
            auto parsed = boost::json::parse(*phase.PayloadJson, error);
            if (!error) payload = std::move(parsed);
        }
        result.push_back({phase.Phase, std::move(payload)});
    }
    return result;
}

// Looks the icon up by the refinement's text, since the text is what the message is drawn from;
// ChatRefinementActions searches the table of types instead.
std::string ChatMessageItem::GetRefinementIcon(const std::optional<std::string>& text) {
    return RefinementIcons::IconOf(RefinementIcons::Texts, text);
}

// Null and empty come back unchanged, so a caller can still tell a missing text from an empty one.
std::optional<std::string> ChatMessageItem::StripFigureTags(
    const std::optional<std::string>& text) {
    if (!text || text->empty()) return text;
    return StreamCleanup::StripFigureTags(*text);
}

// Replaces the stored citations as a whole. RenderAnswer reads them on the next render; this
// method does not ask for one.
void ChatMessageItem::ParseCitations(const std::string& text) {
    citations_ = CitationList::Parse(text);
}

// Works with the citations already stored, so ParseCitations has to run on the same text first.
std::string ChatMessageItem::PrepareContentWithCitations(const std::string& text) const {
    return CitationList::PrepareContent(text, citations_, *Loc);
}

// Mode and text change together before the render is requested. A null text makes both renderers
// fall back to the message's own text, which is how a mode without a transformed text is shown.
void ChatMessageItem::OnAnswerModeChanged(int mode, std::optional<std::string> text) {
    answerModeText_ = std::move(text);
    answerMode_ = mode;
    StateHasChanged();
}

Runtime::Task<> ChatMessageItem::ShowImageModal(std::string address) {
    if (!imageViewer_) co_return;
    // The local copy keeps the viewer alive until the awaited call ends, even if a render replaces
    // imageViewer_ in the meantime.
    const auto viewer = imageViewer_;
    auto show = viewer->ShowAsync(std::move(address));
    co_await show;
}

void ChatMessageItem::SourcesExpandedToggle() {
    sourcesExpanded_ = !sourcesExpanded_;
    StateHasChanged();
}

// Guards the answer path: RenderMarkdown dereferences Message->Text without a check and relies on
// BuildRenderTree having asked here first. An assistant message whose text is still null or empty
// therefore draws just the wrapper and the image viewer.
bool ChatMessageItem::IsAnswerWithText() const {
    return Message->Role == MessageRole::Assistant && Message->Text && !Message->Text->empty();
}

// shared_from_this needs the item to be owned by a shared pointer already, so this cannot be
// called from the constructor. registeredFor_ serves for comparing addresses and is not
// dereferenced.
void ChatMessageItem::RegisterFor(const std::shared_ptr<MessageDTO>& message) {
    Registry().Register(message, std::static_pointer_cast<ChatMessageItem>(shared_from_this()));
    registeredFor_ = message.get();
}

void ChatMessageItem::OnInitialized() {
    // The callback captures the bare this pointer, so the subscription must end with the
    // component; Dispose sees to that. InvokeAsync moves the render to the component's own
    // context.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
    RegisterFor(Message);
    // A message that is already finished gets its citations before the first render. One that is
    // still streaming waits for OnParametersSet, when its text is complete.
    if (!InProgress && IsAnswerWithText()) ParseCitations(*Message->Text);
}

// Traced for an answer that finishes: the last streaming render stored drawnInProgress_ as true,
// so the first call with InProgress false is not "unchanged"; it parses the citations and renders.
// That render stores false, and the next call with the same object is skipped. The comparison is
// by address, so a finished message edited in place needs NotifyChanged to be redrawn.
void ChatMessageItem::OnParametersSet() {
    // A different message object (a new answer drawn by this item) is registered at once, so its
    // deltas reach the item even before the list renders again.
    if (Message.get() != registeredFor_) RegisterFor(Message);
    // The list renders every item whenever the chat renders. A finished message the item drew
    // last time has the same text and citations as then, and the item's own changes (its mode,
    // its sources, the culture) render it themselves: that render, and parsing the citations of
    // a text without any again, are skipped, so the chat's renders cost the same whatever the
    // length of the conversation.
    const bool unchanged = !InProgress && !drawnInProgress_ && Message.get() == drawnMessage_;
    skipParametersRender_ = unchanged;
    if (!InProgress && !citations_ && IsAnswerWithText() && !unchanged)
        ParseCitations(*Message->Text);
}

bool ChatMessageItem::ShouldRender() {
    // Reads and clears the flag in one step, so a skip covers a single render request and a later
    // StateHasChanged of the item goes through.
    return !std::exchange(skipParametersRender_, false);
}

void ChatMessageItem::Dispose() {
    cultureChanged_ = {};
}

void ChatMessageItem::BuildRenderTree(RenderTreeBuilder& b) {
    // Cleared here too, so that no skip is left pending once the item has been drawn.
    skipParametersRender_ = false;
    // These two values are the baseline for the next OnParametersSet and must describe exactly
    // what this render draws.
    drawnMessage_ = Message.get();
    drawnInProgress_ = InProgress;
    b.Element("div", {{"data-scope", "chat-message-item"}, {"class", "chat-message"}}, [&] {
        if (Message->Role == MessageRole::RefinementAction)
            RenderRefinement(b);
        else if (Message->Role == MessageRole::User)
            RenderUserMessage(b);
        else if (IsAnswerWithText())
            RenderAnswer(b);
        // Drawn after the branches for every role. The returned handle is what ShowImageModal
        // uses, which is why that method does nothing before the first render.
        imageViewer_ = b.Component<Velmora::UI::Library::ImageViewer>();
    });
}

void ChatMessageItem::RenderRefinement(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "refinement-chip"}}, [&] {
        b.Element("span", {{"class", "refinement-chip__icon"}}, GetRefinementIcon(Message->Text));
        b.Markup(RefinementMarkup);
        b.Element("span", {{"class", "refinement-chip__text"}}, Message->Text.value_or(""));
    });
}

void ChatMessageItem::RenderUserMessage(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "user-bubble"}}, [&] {
        if (Message->ImageUrls && !Message->ImageUrls->empty())
            b.Element("div", {{"class", "user-bubble__images"}}, [&] {
                for (const auto& address : *Message->ImageUrls)
                    b.Element("div", {{"class", "user-bubble__image"}}, [&] {
                        b.Element(
                            "img", {{"src", address}, {"alt", (*Loc)["Answers.AttachedImage"]}},
                            [&] {
                                // The address is captured by value because the click arrives long
                                // after this loop has ended.
                                b.OnClick([this, address] { return ShowImageModal(address); });
                            });
                    });
            });
        // A message with images and blank text gets no empty paragraph.
        if (Message->Text && !Runtime::TextTrim::IsNullOrWhiteSpace(*Message->Text))
            b.Element("p", {{"class", "user-bubble__text"}}, *Message->Text);
    });
}

void ChatMessageItem::RenderAnswer(RenderTreeBuilder& b) {
    if (!InProgress && Message->ProgressPhases && !Message->ProgressPhases->empty()) {
        // Held by shared pointer, so the strip can keep the phases after this function returns.
        auto phases = std::make_shared<const std::vector<ProgressChipStrip::ProgressPhase>>(
            BuildProgressPhases(*Message->ProgressPhases));
        b.Component<ProgressChipStrip>([&](ProgressChipStrip& strip) {
            strip.Phases = phases;
            // The answer is finished here, so the strip is a still record: not active, with the
            // phases all shown.
            strip.IsActive = false;
            strip.ShowAll = true;
        });
    }
    b.Element("div", {{"class", "answer"}}, [&] {
        b.Element("div", {{"class", "answer__header"}}, [&] {
            b.Element("div",
                      {{"class", InProgress ? "answer__avatar answer__avatar--streaming"
                                            : "answer__avatar"}},
                      [&] { b.Markup(AvatarMarkup); });
            b.Element("span", {{"class", "answer__label"}}, (*Loc)["Answers.AssistantLabel"]);
        });
        // Without this feature no switcher is drawn, so the answer offers no control to change the
        // mode and answerMode_ keeps its initial 0.
        if (FeatureFlags->EnrichedOutputs())
            b.Component<AnswerModeSwitcher>([&](AnswerModeSwitcher& switcher) {
                switcher.Message = Message;
                switcher.IsStreaming = InProgress;
                switcher.OnModeChanged = Callback<AnswerModeSwitcher::AnswerModeChange>(
                    [this](const AnswerModeSwitcher::AnswerModeChange& change) {
                        // The mode is stored as a plain int and later compared with StudyMode, so
                        // the enum's numeric value for the study mode has to stay 2.
                        OnAnswerModeChanged(static_cast<int>(change.NewMode), change.Text);
                    });
            });
        b.Element("div", {{"class", "answer__body"}}, [&] {
            // Cards are cut from the complete text, so a streaming answer is drawn as Markdown
            // even when the study mode is selected.
            if (!InProgress && answerMode_ == StudyMode)
                RenderStudyDeck(b);
            else
                RenderMarkdown(b);
            // Must stay below RenderMarkdown: its Update call feeds streaming_ the current text,
            // and a check made earlier would answer for the text of the previous render.
            if (InProgress && streaming_.ContainsMarker())
                b.Element("div", {{"class", "answer__notice"}, {"data-notice", "searching"}},
                          [&] { b.Element("span", {}, (*Loc)["Answers.StreamingNotice"]); });
            // The bar works on the finished message and its citations, so it is held back until
            // streaming ends.
            if (!InProgress)
                b.Component<AnswerActionBar>([&](AnswerActionBar& bar) {
                    bar.Message = Message;
                    bar.Citations = citations_;
                });
            if (citations_ && !citations_->empty()) RenderSources(b);
        });
    });
}

// While streaming, the cleaned text goes out as its final part (sent by appends) and its tail.
void ChatMessageItem::RenderMarkdown(RenderTreeBuilder& b) {
    if (InProgress) {
        // Takes the full text so far, not just the new delta; Committed and Tail are read after it
        // and describe this same text.
        streaming_.Update(*Message->Text);
        b.Element(Markdown::Element, {{Markdown::TextAttribute, streaming_.Committed()},
                                      {Markdown::TailAttribute, streaming_.Tail()},
                                      {Markdown::StreamingAttribute, Markdown::StreamingTrue},
                                      {Markdown::MessageIdAttribute, Message->MessageId}});
        // The mode's text is ignored while streaming, since the lines below are for finished
        // answers.
        return;
    }
    // Both branches name stored strings, so the reference binds to one of them without a copy.
    const std::string& text = answerModeText_ ? *answerModeText_ : *Message->Text;
    // A finished answer has no tail: the whole text goes into the text attribute and the streaming
    // attribute is turned off.
    b.Element(Markdown::Element, {{Markdown::TextAttribute, text},
                                  {Markdown::TailAttribute, ""},
                                  {Markdown::StreamingAttribute, Markdown::StreamingFalse},
                                  {Markdown::MessageIdAttribute, Message->MessageId}});
}

// The deck parses the shown text (the study transform once known) into cards; text without
// cards it shows as the answer.
void ChatMessageItem::RenderStudyDeck(RenderTreeBuilder& b) {
    b.Component<StudyCardDeck>([&](StudyCardDeck& deck) {
        deck.Markdown = answerModeText_ ? *answerModeText_ : Message->Text.value_or("");
        deck.MessageId = Message->MessageId;
    });
}

void ChatMessageItem::RenderSources(RenderTreeBuilder& b) {
    // A message without an id gives an empty suffix, and the element ids are then the bare
    // prefixes.
    const std::string id = Message->MessageId ? std::to_string(*Message->MessageId) : std::string();
    const auto count = static_cast<int>(citations_->size());
    b.Element("div", {{"class", "answer-sources"}}, [&] {
        b.Element("button",
                  {{"type", "button"},
                   {"class", "answer-sources__toggle"},
                   {"data-toggle", "collapse"},
                   {"data-target", std::string(SourcesTargetPrefix) + id},
                   {"aria-expanded", sourcesExpanded_ ? "true" : "false"},
                   {"aria-controls", std::string(SourcesListPrefix) + id},
                   {"id", std::string(SourcesButtonPrefix) + id}},
                  [&] {
                      // The open state is kept in the component, so it survives later renders of
                      // the same item.
                      b.OnClick([this] { SourcesExpandedToggle(); });
                      b.Markup(sourcesExpanded_ ? SourcesOpenIcon : SourcesClosedIcon);
                      b.Element("span", {},
                                sourcesExpanded_ ? (*Loc)["Answers.HideSources"]
                                                 : (*Loc)("Answers.ShowSources", count));
                  });
        // The list is in the tree whether open or closed and just its class changes, so toggling
        // does not create the chips anew.
        b.Element("div",
                  {{"class", sourcesExpanded_ ? "answer-sources__list answer-sources__list--open"
                                              : "answer-sources__list"},
                   {"id", std::string(SourcesListPrefix) + id}},
                  [&] {
                      b.Element("div", {{"class", "answer-sources__items"}}, [&] {
                          int number = 0;
                          for (const CitationEntry& entry : *citations_) {
                              ++number;
                              // The key is the 1-based position, so three sources have the keys 1,
                              // 2 and 3, and a chip is matched to its position from render to
                              // render.
                              b.Key(number).Component<ChatCitation>([&](ChatCitation& chip) {
                                  chip.Title = entry.Title;
                                  chip.ResourceId = entry.ResourceId;
                                  chip.ResourceVersionId = entry.ResourceVersionId;
                                  chip.PageNumber = entry.PageNumber;
                                  chip.Quote = entry.Quote;
                                  chip.Number = number;
                                  chip.MessageId = Message->MessageId;
                              });
                          }
                      });
                  });
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
