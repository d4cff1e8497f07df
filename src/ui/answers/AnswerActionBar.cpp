/*
 * Draws the row of buttons that belongs to an answer and carries out their clicks: feedback, copy,
 * export, share and error report. OnInitialized sets the bar's id and the stored feedback;
 * BuildRenderTree then emits the buttons and menus and ties them to the handlers. These ask the
 * page whether a menu is open, and open or close it through script calls on element references
 * captured while rendering. CurrentFeedback links the two sides: feedback handlers set it, and
 * rendering reads it to mark the selection and preset the error report. Feedback and sharing go to
 * the server through the authenticated client.
 */
#include "ui/answers/AnswerActionBar.h"

#include <array>
#include <atomic>
#include <vector>

#include "components/localization/CultureFormat.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/chat/FeedbackRequest.h"
#include "shared/services/ApiClientNames.h"
#include "ui/community/ErrorReportForm.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/ExportSource.h"
#include "ui/shell/payloads/ShareMessageBody.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;
namespace Functions = Velmora::Names::ScriptFunctions;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

struct NegativeKind {
    AnswerActionBar::FeedbackType Type;
    std::string_view LabelKey;
};
// The order here is the order of the menu entries. Keys are stored instead of texts, so each
// render looks the labels up afresh.
constexpr std::array<NegativeKind, 5> NegativeKinds{{
    {AnswerActionBar::FeedbackType::Inaccurate, "Answers.FeedbackInaccurate"},
    {AnswerActionBar::FeedbackType::Incomplete, "Answers.FeedbackIncomplete"},
    {AnswerActionBar::FeedbackType::Irrelevant, "Answers.FeedbackIrrelevant"},
    {AnswerActionBar::FeedbackType::Outdated, "Answers.FeedbackOutdated"},
    {AnswerActionBar::FeedbackType::Other, "Answers.FeedbackOther"},
}};

// Built once during static initialisation and shared by all bars, so a render only inserts
// finished markup.
const std::string ThumbsUpIcon = Icon::Markup(Icons::ThumbsUp);
const std::string ThumbsDownIcon = Icon::Markup(Icons::ThumbsDown);
const std::string CopyIcon = Icon::Markup(Icons::Copy);
const std::string ExportIcon = Icon::Markup(Icons::Export);
const std::string SelectedMarker = Icon::Markup(Icons::Check, "answer-actions__check");
// A line between groups of a menu's entries.
constexpr std::string_view MenuDivider =
    R"(<div class="answer-actions__divider popover__divider" role="separator"></div>)";

// Menu ids must be unique on the page, also for answers the server has not numbered yet.
std::string NextBarId() {
    // Atomic, so bars created on different threads still get different numbers. The first bar gets
    // 1, and its menus the ids answer-feedback-menu-1 and answer-export-menu-1.
    static std::atomic<int> next{0};
    return std::to_string(++next);
}

// The name of a feedback kind, which the error report takes as its category.
std::string NameOf(AnswerActionBar::FeedbackType type) {
    using Type = AnswerActionBar::FeedbackType;
    // There is no default case, so a compiler can warn when a new kind lacks a name. The kinds
    // that are no complaint leave the switch and give an empty string.
    switch (type) {
        case Type::Inaccurate:
            return "Inaccurate";
        case Type::Incomplete:
            return "Incomplete";
        case Type::Irrelevant:
            return "Irrelevant";
        case Type::Outdated:
            return "Outdated";
        case Type::Other:
            return "Other";
        case Type::NoFeedback:
        case Type::Positive:
            break;
    }
    return {};
}

}  // namespace

// The id is fixed here and not during rendering, so that aria-controls and the menu ids stay the
// same from one render to the next. A message without stored feedback leaves CurrentFeedback as it
// was.
void AnswerActionBar::OnInitialized() {
    barId_ = NextBarId();
    if (Message && Message->FeedbackType) CurrentFeedback = *Message->FeedbackType;
}

// The form, the report link and OpenErrorReportModalAsync all take the id from here, so they name
// the same dialog.
std::string AnswerActionBar::ErrorReportModalId() const {
    if (Message && Message->MessageId)
        return std::string(ErrorReportModalPrefix) + std::to_string(*Message->MessageId);
    return std::string(ErrorReportFallbackId);
}

// The date is read on each call, thus at the time of the export and not of the rendering.
std::string AnswerActionBar::ExportFileName(std::string_view suffix) {
    return std::string(ExportPrefix) +
           Velmora::Components::CultureFormat::FormatDate(Runtime::DateTime::Now(),
                                                          ExportDatePattern) +
           std::string(suffix);
}

// Guards the copy and export handlers, which dereference Message and its Text afterwards: a null
// message, an absent text and an empty text all count as no text.
bool AnswerActionBar::HasText() const {
    return Message && Message->Text && !Message->Text->empty();
}

// Call only after HasText has returned true, because the text is dereferenced unchecked. Copy,
// text and PDF export use this form; Word export passes the raw text and its sources separately.
std::string AnswerActionBar::PreparedText() const {
    return CitationList::PrepareContent(*Message->Text, Citations, *Loc);
}

// The returned task is dropped, so the user's action does not wait for tracking. The target is
// copied into a string first, because a string_view does not own its characters. Message must be
// set.
void AnswerActionBar::Track(std::string_view eventType, std::optional<std::string_view> target) {
    std::optional<std::string> key;
    if (target) key = std::string(*target);
    (void)Engagement->TrackAsync(std::string(eventType), Message->MessageId, std::move(key),
                                 nullptr);
}

// --- Feedback ---

Runtime::Task<> AnswerActionBar::SetFeedbackAsync(FeedbackType type) {
    // A second click on the selected thumb withdraws the feedback: with Positive current, Positive
    // switches to NoFeedback and sends no kind.
    if (CurrentFeedback == type) {
        CurrentFeedback = FeedbackType::NoFeedback;
        co_await SendFeedbackAsync(std::nullopt);
    } else {
        CurrentFeedback = type;
        co_await SendFeedbackAsync(type);
    }
}

// A click on the closed menu just opens it. A click while it is open withdraws whatever feedback
// was set and closes the menu; this is how a negative choice is taken back, since SelectNegative
// does not toggle.
Runtime::Task<> AnswerActionBar::OnThumbsDownClicked() {
    const bool open = co_await JS->InvokeAsync<bool>(Functions::IsMenuOpen, thumbsDown_);
    if (!open) {
        co_await JS->InvokeVoidAsync(Functions::OpenMenu, thumbsDown_);
        co_return;
    }
    CurrentFeedback = FeedbackType::NoFeedback;
    co_await SendFeedbackAsync(std::nullopt);
    co_await CloseMenuAsync(thumbsDown_);
}

// Unlike SetFeedbackAsync this does not toggle: choosing the marked entry again sends the same
// kind once more.
Runtime::Task<> AnswerActionBar::SelectNegative(FeedbackType type) {
    CurrentFeedback = type;
    co_await SendFeedbackAsync(type);
    co_await CloseMenuAsync(thumbsDown_);
}

// The body keeps its declared names ("MessageId", "Feedback"), as the feedback endpoint expects.
Runtime::Task<> AnswerActionBar::SendFeedbackAsync(std::optional<FeedbackType> type) {
    Velmora::Shared::Models::Chat::FeedbackRequest body;
    body.MessageId = Message->MessageId;
    // Without a type the field keeps the model's own default, which is the request that withdraws
    // feedback. A kind travels as its enum number, so renumbering FeedbackType would change what
    // is sent.
    if (type) body.Feedback = static_cast<int>(*type);
    const auto client = HttpClientFactory->CreateClient(
        std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
    co_await Runtime::HttpJson::PostAsJsonAsync(client, ApiUrlBuilder->ChatSubmitFeedback(), body,
                                                Runtime::JsonOptions::Plain());
}

Runtime::Task<> AnswerActionBar::CloseMenuAsync(
    const Velmora::Components::ElementReference& toggle) {
    co_await JS->InvokeVoidAsync(Functions::CloseMenu, toggle);
}

// --- Copy and export ---

Runtime::Task<> AnswerActionBar::CopyToClipboardAsync() {
    if (!HasText()) co_return;
    Track(CopyEventType, std::nullopt);
    co_await JS->InvokeAsync<boost::json::value>(Functions::CopyToClipboard, PreparedText());
}

// Toggles the menu. The page is asked on each click, as the rendered aria-expanded and hidden
// values are constants and say nothing about the current state.
Runtime::Task<> AnswerActionBar::OnExportClicked() {
    const bool open = co_await JS->InvokeAsync<bool>(Functions::IsMenuOpen, exportButton_);
    if (open)
        co_await CloseMenuAsync(exportButton_);
    else
        co_await JS->InvokeVoidAsync(Functions::OpenMenu, exportButton_);
}

Runtime::Task<> AnswerActionBar::ExportAsText() {
    if (!HasText()) co_return;
    Track(ExportEventType, TextTarget);
    co_await JS->InvokeVoidAsync(Functions::DownloadText, PreparedText(),
                                 ExportFileName(TextSuffix), TextMimeType);
    co_await CloseMenuAsync(exportButton_);
}

Runtime::Task<> AnswerActionBar::ExportAsWord() {
    if (!HasText()) co_return;
    Track(ExportEventType, WordTarget);
    std::vector<UI::Shared::Payloads::ExportSource> sources;
    // Missing citations leave the list empty, and the script still receives it.
    if (Citations)
        for (const auto& citation : *Citations)
            sources.push_back({citation.Title, citation.PageNumber, citation.Quote});
    co_await JS->InvokeVoidAsync(Functions::DownloadWord, *Message->Text, sources,
                                 ExportFileName(WordSuffix));
    co_await CloseMenuAsync(exportButton_);
}

Runtime::Task<> AnswerActionBar::ExportAsPdf() {
    if (!HasText()) co_return;
    Track(ExportEventType, PdfTarget);
    // A coroutine may not co_await inside a catch handler, so the failure is noted in a flag and
    // the notice is shown after the block. The menu is closed on both paths.
    bool failed = false;
    try {
        co_await JS->InvokeVoidAsync(Functions::DownloadPdf, PreparedText(),
                                     ExportFileName(PdfSuffix));
    } catch (...) {
        // An error entry becomes an error report.
        Logger->LogError(std::current_exception(), "PDF export of answer {MessageId} failed",
                         Message->MessageId.value_or(0));
        failed = true;
    }
    if (failed) co_await NotifyAsync(PdfFailedNotice, ErrorKind);
    co_await CloseMenuAsync(exportButton_);
}

Runtime::Task<> AnswerActionBar::NotifyAsync(std::string_view message, std::string_view kind) {
    co_await JS->InvokeVoidAsync(Functions::ShowNotification, message, kind);
}

// --- Share ---

Runtime::Task<> AnswerActionBar::ShareAsLink() {
    // Needs an id above zero; otherwise nothing is tracked or sent.
    if (!Message->MessageId || *Message->MessageId <= 0) co_return;
    Track(ExportEventType, ShareTarget);
    // Holds the exception's text until the catch block is left, where co_await is allowed again. A
    // refused request is no exception: ShareRequestAsync reports it itself and returns normally,
    // so this stays empty and no second notice follows.
    std::optional<std::string> failure;
    try {
        co_await ShareRequestAsync();
    } catch (const std::exception& error) {
        failure = std::string(ShareErrorPrefix) + error.what();
    }
    if (failure) co_await NotifyAsync(*failure, ErrorKind);
    co_await CloseMenuAsync(exportButton_);
}

Runtime::Task<> AnswerActionBar::ShareRequestAsync() {
    const auto client = HttpClientFactory->CreateClient(
        std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
    const UI::Shared::Payloads::ShareMessageBody body{Message->MessageId};
    const auto response =
        co_await Runtime::HttpJson::PostAsJsonAsync(client, ApiUrlBuilder->ChatShareCreate(), body);
    if (!response->IsSuccessStatusCode()) {
        co_await NotifyAsync(ShareFailedNotice, ErrorKind);
        co_return;
    }
    const auto answer =
        co_await Runtime::HttpJson::ReadFromJsonAsync<std::optional<ShareCreateResponse>>(
            response->Content());
    // A null body or one without Url leaves the clipboard alone, and the success notice is skipped
    // as nothing was copied.
    if (!answer || !answer->Url) co_return;
    // The success notice comes after the copy, so an exception from the clipboard script leads to
    // ShareAsLink's error notice instead.
    co_await JS->InvokeAsync<boost::json::value>(Functions::CopyToClipboard, *answer->Url);
    co_await NotifyAsync(ShareSucceededNotice, SuccessKind);
}

// --- Error report ---

Runtime::Task<> AnswerActionBar::OpenErrorReportModalAsync() {
    // BuildRenderTree adds the form only for a message with an id, so without one there is no
    // dialog to show.
    if (!Message->MessageId) co_return;
    try {
        co_await CloseMenuAsync(thumbsDown_);
        co_await JS->InvokeVoidAsync(Functions::ShowModal,
                                     std::string(ModalShowPrefix) + ErrorReportModalId());
    } catch (const std::exception&) {
        // the report form simply does not open
    }
}

// --- Render tree ---

void AnswerActionBar::BuildRenderTree(RenderTreeBuilder& b) {
    // Without a message nothing is drawn, so no button can start a handler; SendFeedbackAsync and
    // ShareAsLink rely on that when they dereference Message unchecked.
    if (!Message) return;
    b.Element("div", {{"class", "answer-actions"}}, [&] {
        RenderFeedback(b);
        b.Element("button",
                  {{"type", "button"},
                   {"class", "answer-actions__button answer-actions__copy"},
                   {"title", Text("Answers.Copy")},
                   {"aria-label", Text("Answers.Copy")}},
                  [&] {
                      b.OnClick([this] { return CopyToClipboardAsync(); });
                      b.Markup(CopyIcon);
                  });
        RenderExport(b);
    });
    if (Message->MessageId)
        b.Component<Community::ErrorReportForm>([&](Community::ErrorReportForm& form) {
            form.ModalId = ErrorReportModalId();
            form.MessageId = Message->MessageId;
            // Presets the category from the chosen complaint, for example Outdated. Otherwise the
            // form gets no value, where NameOf would have given an empty string.
            form.InitialErrorCategory = IsAnyNegative()
                                            ? std::optional<std::string>(NameOf(CurrentFeedback))
                                            : std::nullopt;
        });
}

void AnswerActionBar::RenderFeedback(RenderTreeBuilder& b) {
    const std::string menuId = "answer-feedback-menu-" + barId_;
    b.Element("button",
              {{"type", "button"},
               {"class",
                IsSelected(FeedbackType::Positive)
                    ? "answer-actions__button answer-actions__up answer-actions__button--selected"
                    : "answer-actions__button answer-actions__up"},
               {"title", Text("Answers.Helpful")},
               {"aria-label", Text("Answers.Helpful")},
               {"aria-pressed", IsSelected(FeedbackType::Positive) ? "true" : "false"}},
              [&] {
                  b.OnClick([this] { return SetFeedbackAsync(FeedbackType::Positive); });
                  b.Markup(ThumbsUpIcon);
              });
    b.Element("div", {{"class", "answer-actions__dropdown"}}, [&] {
        b.Element("button",
                  {{"type", "button"},
                   {"class", IsAnyNegative() ? "answer-actions__button answer-actions__down "
                                               "answer-actions__button--selected"
                                             : "answer-actions__button answer-actions__down"},
                   {"title", Text("Answers.NotHelpful")},
                   {"aria-label", Text("Answers.NotHelpful")},
                   {"aria-haspopup", "menu"},
                   {"aria-controls", menuId},
                   {"aria-expanded", "false"}},
                  [&] {
                      // OnThumbsDownClicked, SelectNegative and OpenErrorReportModalAsync hand
                      // this element to the menu scripts, so the reference belongs on the toggle
                      // button and not on the menu.
                      b.Ref(thumbsDown_);
                      b.OnClick([this] { return OnThumbsDownClicked(); });
                      b.Markup(ThumbsDownIcon);
                  });
        b.Element(
            "div",
            {{"class", "answer-actions__menu popover"},
             {"id", menuId},
             {"role", "menu"},
             {"hidden", true}},
            [&] {
                for (const auto& kind : NegativeKinds) {
                    // Copied because the click handler runs after this loop has ended and captures
                    // the value.
                    const auto type = kind.Type;
                    b.Element("button",
                              {{"type", "button"},
                               {"role", "menuitem"},
                               {"class", IsSelected(type) ? "answer-actions__item popover__item "
                                                            "answer-actions__item--selected"
                                                          : "answer-actions__item popover__item"}},
                              [&] {
                                  b.OnClick([this, type] { return SelectNegative(type); });
                                  b.Text(Text(kind.LabelKey));
                                  if (IsSelected(type)) b.Markup(SelectedMarker);
                              });
                }
                b.Markup(MenuDivider);
                // The href and the script call in OpenErrorReportModalAsync use the same string.
                // PreventDefault keeps the browser from following the link as well, so opening is
                // left to the handler.
                b.Element("a",
                          {{"href", std::string(ModalShowPrefix) + ErrorReportModalId()},
                           {"role", "menuitem"},
                           {"class", "answer-actions__item popover__item answer-actions__report"}},
                          [&] {
                              b.OnClick([this] { return OpenErrorReportModalAsync(); },
                                        Velmora::Components::EventFlags::PreventDefault);
                              Icon::Draw(b, Icons::Report);
                              b.Text(Text("Answers.ReportError"));
                          });
            });
    });
}

void AnswerActionBar::RenderExport(RenderTreeBuilder& b) {
    const std::string menuId = "answer-export-menu-" + barId_;
    b.Element("div", {{"class", "answer-actions__dropdown"}}, [&] {
        b.Element("button",
                  {{"type", "button"},
                   {"class", "answer-actions__button answer-actions__export"},
                   {"title", Text("Answers.Export")},
                   {"aria-label", Text("Answers.Export")},
                   {"aria-haspopup", "menu"},
                   {"aria-controls", menuId},
                   {"aria-expanded", "false"}},
                  [&] {
                      b.Ref(exportButton_);
                      b.OnClick([this] { return OnExportClicked(); });
                      b.Markup(ExportIcon);
                  });
        b.Element("div",
                  {{"class", "answer-actions__menu popover"},
                   {"id", menuId},
                   {"role", "menu"},
                   {"hidden", true}},
                  [&] {
                      // Draws one menu entry. The handler is a member function pointer, captured
                      // by value because the click comes after this lambda has returned.
                      const auto item = [&](std::string_view cls, std::string_view key,
                                            const std::string& icon,
                                            Runtime::Task<> (AnswerActionBar::*handler)()) {
                          b.Element(
                              "button",
                              {{"type", "button"},
                               {"role", "menuitem"},
                               {"class", "answer-actions__item popover__item " + std::string(cls)}},
                              [&] {
                                  b.OnClick([this, handler] { return (this->*handler)(); });
                                  b.Markup(icon);
                                  b.Text(Text(key));
                              });
                      };
                      // Function-local statics: built by the first bar that renders this menu and
                      // reused by later ones.
                      static const std::string TextIcon = Icon::Markup(Icons::TextFile);
                      static const std::string WordIcon = Icon::Markup(Icons::WordFile);
                      static const std::string PdfIcon = Icon::Markup(Icons::PdfFile);
                      static const std::string LinkIcon = Icon::Markup(Icons::Link);
                      item("answer-actions__export-text", "Answers.ExportText", TextIcon,
                           &AnswerActionBar::ExportAsText);
                      item("answer-actions__export-word", "Answers.ExportWord", WordIcon,
                           &AnswerActionBar::ExportAsWord);
                      item("answer-actions__export-pdf", "Answers.ExportPdf", PdfIcon,
                           &AnswerActionBar::ExportAsPdf);
                      // Sets sharing apart from the downloads, although ShareAsLink is tracked as
                      // an export event too and closes the same menu.
                      b.Markup(MenuDivider);
                      item("answer-actions__share", "Answers.ShareLink", LinkIcon,
                           &AnswerActionBar::ShareAsLink);
                  });
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
