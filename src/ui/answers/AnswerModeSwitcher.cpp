/*
 * Draws the tab strip under an answer and switches between the answer as written and the versions
 * the server makes of it. A click runs SelectModeAsync, which marks the new tab at once, asks
 * GetTextForModeAsync for the text and returns to the previous tab if there is none. That lookup
 * uses the message itself, then the cached version, and only then posts to the server. Rendering
 * reads the same mode, loading and error fields, so changes to them are followed by
 * StateHasChanged.
 */
#include "ui/answers/AnswerModeSwitcher.h"

#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextTrim.h"
#include "shared/models/chat/TransformRequest.h"
#include "shared/models/chat/TransformResponse.h"
#include "shared/services/ApiClientNames.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/AnswerModeChangePayload.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

constexpr std::string_view SpinnerMarkup =
    R"(<span class="answer-modes__spinner" aria-hidden="true"></span>)";
// Built once during static initialisation and reused by each render. Icon::Markup must therefore
// not depend on dynamically initialised globals of other source files, whose order is not fixed.
const std::string PrintMarkup = Icon::Markup(Icons::Print);
constexpr std::string_view StripLabel = "Answer modes";
constexpr std::string_view DisabledTitle = "Not available";
constexpr std::string_view PrintButtonTitle = "Print handout";

}  // namespace

// These names go into the tracking events, so changing a literal changes the recorded data.
// FullAnswer shares the final return with any value outside the enum, and without a default case a
// compiler can warn about a new mode that is not handled.
std::string_view AnswerModeSwitcher::NameOf(Mode mode) {
    switch (mode) {
        case Mode::KeyTakeaways:
            return "KeyTakeaways";
        case Mode::Study:
            return "Study";
        case Mode::PatientHandout:
            return "PatientHandout";
        case Mode::FullAnswer:
            break;
    }
    return "FullAnswer";
}

// Only the patient handout depends on a feature flag. The flag is read again on each render.
bool AnswerModeSwitcher::IsTabVisible(const TabDef& tab) const {
    return tab.TabMode != Mode::PatientHandout || FeatureFlags->PatientHandout();
}

// An id counts only when it is above zero: 17 is returned as it is, while 0, a negative number, a
// missing id or a missing message gives nullopt.
std::optional<int> AnswerModeSwitcher::ServerId() const {
    if (!Message || !Message->MessageId || *Message->MessageId <= 0) return std::nullopt;
    return Message->MessageId;
}

Runtime::Task<> AnswerModeSwitcher::SelectModeAsync(Mode mode) {
    // Clicking the active tab does nothing, and isLoading_ allows one fetch at a time. The check
    // is needed besides the disabled buttons, because a click can arrive before the disabled state
    // has been drawn.
    if (mode == currentMode_ || !Message || isLoading_ || IsStreaming) co_return;
    (void)Engagement->TrackAsync(std::string(ModeChangeEventType), Message->MessageId,
                                 std::string(NameOf(mode)),
                                 UI::Shared::Payloads::AnswerModeChangePayload{
                                     // Reads currentMode_ as the mode being left, so the event has
                                     // to be built before the assignment below. Going from the
                                     // full answer to study sends "FullAnswer" and "Study"; after
                                     // the assignment both would be "Study".
                                     std::string(NameOf(currentMode_)), std::string(NameOf(mode))});
    errorText_.reset();
    const Mode previous = currentMode_;
    currentMode_ = mode;
    loadingMode_ = mode;
    // Draws the new tab and its spinner before the wait for the text begins.
    StateHasChanged();
    auto text = co_await GetTextForModeAsync(mode);
    loadingMode_.reset();
    // Only nullopt means failure. An empty string, as for a message without text, is still a
    // result and is passed on.
    if (!text) {
        // Any error text set by the fetch stays, so the user sees the old tab together with the
        // reason.
        currentMode_ = previous;
        StateHasChanged();
        co_return;
    }
    StateHasChanged();
    if (OnModeChanged.HasDelegate()) {
        // The text is moved, not copied, since it is not needed again. The named local stays in
        // the coroutine frame until the owner's callback has finished.
        const AnswerModeChange change{mode, std::move(*text)};
        co_await OnModeChanged.InvokeAsync(change);
    }
}

std::string_view AnswerModeSwitcher::TransformOf(Mode mode) {
    switch (mode) {
        case Mode::KeyTakeaways:
            return KeyTakeawaysTransform;
        case Mode::Study:
            return StudyTransform;
        case Mode::PatientHandout:
            return PatientHandoutTransform;
        case Mode::FullAnswer:
            break;
    }
    // The empty view matches no transform name, so CacheOf returns null for it.
    return {};
}

Runtime::Task<std::optional<std::string>> AnswerModeSwitcher::GetTextForModeAsync(Mode mode) {
    if (!Message) co_return std::nullopt;
    if (mode == Mode::FullAnswer) co_return Message->Text.value_or("");
    const std::string_view transform = TransformOf(mode);
    // Two checks: the pointer says that the transform has a cache slot, the optional says that the
    // slot is filled.
    if (const auto* cached = CacheOf(transform); cached && *cached) co_return **cached;
    co_return co_await FetchServerTransformAsync(transform);
}

// Gives the address of the member itself, so the same lookup serves for reading and for filling
// the cache.
std::optional<std::string>* AnswerModeSwitcher::CacheOf(std::string_view transform) {
    if (transform == PatientHandoutTransform) return &handoutText_;
    if (transform == KeyTakeawaysTransform) return &keyTakeawaysText_;
    if (transform == StudyTransform) return &studyText_;
    return nullptr;
}

Runtime::Task<std::optional<std::string>> AnswerModeSwitcher::FetchServerTransformAsync(
    std::string_view transform) {
    const auto id = ServerId();
    // Returns before isLoading_ is set, so there is nothing to undo on this path.
    if (!id) {
        errorText_ = std::string(NoMessageIdText);
        StateHasChanged();
        co_return std::nullopt;
    }
    // Set here and not in SelectModeAsync, so a version already in the cache never locks the tabs.
    isLoading_ = true;
    StateHasChanged();
    std::optional<std::string> result;
    // Creating the client, sending and reading the JSON all share one handler. Control then
    // continues to the reset of isLoading_ below.
    try {
        const auto client = HttpClientFactory->CreateClient(
            std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
        Velmora::Shared::Models::Chat::TransformRequest body;
        body.Mode = std::string(transform);
        const auto response = co_await Runtime::HttpJson::PostAsJsonAsync(
            client, ApiUrlBuilder->ResponseTransform(*id), body);
        if (!response->IsSuccessStatusCode()) {
            errorText_ = std::string(RefusedText);
        } else {
            const auto answer = co_await Runtime::HttpJson::ReadFromJsonAsync<
                std::optional<Velmora::Shared::Models::Chat::TransformResponse>>(
                response->Content());
            // A missing object and a blank text are treated alike.
            if (!answer || Runtime::TextTrim::IsNullOrWhiteSpace(answer->Text)) {
                errorText_ = std::string(EmptyResultText);
            } else {
                // Filled only after the blank check. Failures are not cached, so choosing the tab
                // again sends a new request.
                if (auto* cache = CacheOf(transform)) *cache = answer->Text;
                result = answer->Text;
            }
        }
    } catch (const std::exception&) {
        errorText_ = std::string(FailedText);
    }
    // Reached after success and after each handled failure. If it stayed true, the tabs would
    // remain disabled and SelectModeAsync would refuse every click.
    isLoading_ = false;
    StateHasChanged();
    co_return result;
}

Runtime::Task<> AnswerModeSwitcher::PrintHandoutAsync() {
    // Without a usable id there is nothing to print. The event is sent before the script call, so
    // it counts attempts, not finished prints.
    const auto id = ServerId();
    if (!id) co_return;
    (void)Engagement->TrackAsync(std::string(PrintEventType), id,
                                 std::string(PatientHandoutTransform), nullptr);
    try {
        co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::PrintHandout, *id,
                                     PrintTitle);
    } catch (const std::exception&) {
        // printing is best effort: the page may have no printer or no answer to print
    }
}

void AnswerModeSwitcher::RenderTab(RenderTreeBuilder& b, const TabDef& tab) {
    const bool current = tab.TabMode == currentMode_;
    std::string classes = "answer-modes__tab";
    if (current) classes += " answer-modes__tab--active";
    // The space is added whether or not a class follows: an enabled, active tab gets
    // "answer-modes__tab answer-modes__tab--active " with a space at the end.
    classes += " ";
    if (!tab.Enabled) classes += "answer-modes__tab--disabled";
    const std::string label = (*Loc)[tab.LocKey];
    b.Element(
        "button",
        {{"type", "button"},
         {"role", "tab"},
         {"aria-selected", current ? "true" : "false"},
         {"class", classes},
         {"disabled", !tab.Enabled || isLoading_ || IsStreaming},
         {"title", tab.Enabled ? label : std::string(DisabledTitle)}},
        [&] {
            // The click handler runs after this function has returned, so it captures a copy of
            // the mode and not the locals by reference, as the enclosing lambda does.
            const Mode mode = tab.TabMode;
            b.OnClick([this, mode] { return SelectModeAsync(mode); });
            // An empty loadingMode_ equals no mode. While the answer streams, the spinner belongs
            // to the full answer tab.
            if (loadingMode_ == tab.TabMode || (IsStreaming && tab.TabMode == Mode::FullAnswer))
                b.Markup(SpinnerMarkup);
            b.Text(label);
        });
}

void AnswerModeSwitcher::BuildRenderTree(RenderTreeBuilder& b) {
    // A message without visible text gets no strip and no error line.
    if (!Message || !Message->Text || Runtime::TextTrim::IsNullOrWhiteSpace(*Message->Text)) return;
    b.Element("div", {{"class", "answer-modes"}, {"role", "tablist"}, {"aria-label", StripLabel}},
              [&] {
                  for (const auto& tab : Tabs)
                      if (IsTabVisible(tab)) RenderTab(b, tab);
                  // The mode changes before the text arrives, so the handout tab being active is
                  // not enough: its text must also be in the cache.
                  if (currentMode_ == Mode::PatientHandout && !isLoading_ && !IsStreaming &&
                      handoutText_ && !handoutText_->empty())
                      b.Element("button",
                                {{"type", "button"},
                                 {"class", "answer-modes__print"},
                                 {"title", PrintButtonTitle}},
                                [&] {
                                    b.OnClick([this] { return PrintHandoutAsync(); });
                                    b.Markup(PrintMarkup);
                                });
              });
    if (errorText_)
        b.Element("div", {{"class", "answer-modes__error"}, {"role", "alert"}}, *errorText_);
}

}  // namespace Velmora::UI::Shared::Components::Chat
