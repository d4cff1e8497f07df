/*
 * Declares the component that draws the row of actions under a finished answer, together with the
 * small record that holds the answer to a share request. CurrentFeedback is the state shared by
 * the two inline predicates, so changing that one field changes what both report. Asynchronous
 * work is declared as tasks, the public ones for the user's actions and the private ones for the
 * steps behind them. The services come through Inject members tied to this instance.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <memory>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "shared/models/chat/FeedbackType.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/answers/CitationList.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Chat {

// The answer of the share request: the address to share (the token is not used).
struct ShareCreateResponse {
    // Both fields are optional so that a missing value can be told apart from an empty string.
    std::optional<std::string> Token;
    std::optional<std::string> Url;
};
// Lists the members for compile-time reflection. A field added to the struct but not to this list
// stays invisible to code that walks the described members, and the macro has to stay in the
// namespace of the struct.
BOOST_DESCRIBE_STRUCT(ShareCreateResponse, (), (Token, Url))

// The actions under a finished answer: thumbs up, thumbs down with its menu of negative kinds and
// the error report, copy, and the export menu (text, Word, PDF, share link). The chosen feedback
// is shown at once and recorded on the server; the page script does the clipboard, the files
// and the notices. It lives as long as the message item that renders it.
class AnswerActionBar : public Velmora::Components::ComponentBase {
public:
    using FeedbackType = Velmora::Shared::Models::Chat::FeedbackType;

    using ShareCreateResponse = Chat::ShareCreateResponse;

    static constexpr std::string_view CopyEventType = "answer_copy";
    static constexpr std::string_view ExportEventType = "answer_export";
    static constexpr std::string_view TextTarget = "text";
    static constexpr std::string_view WordTarget = "word";
    static constexpr std::string_view PdfTarget = "pdf";
    static constexpr std::string_view ShareTarget = "share";
    static constexpr std::string_view ExportPrefix = "answer-export-";
    // The pattern stops at minutes, so two exports with the same suffix within one minute get the
    // same file name.
    static constexpr std::string_view ExportDatePattern = "yyyy-MM-dd-HHmm";
    static constexpr std::string_view TextSuffix = ".txt";
    static constexpr std::string_view WordSuffix = ".docx";
    static constexpr std::string_view PdfSuffix = ".pdf";
    static constexpr std::string_view TextMimeType = "text/plain;charset=utf-8";
    static constexpr std::string_view PdfFailedNotice =
        "The PDF could not be created. Please try again.";
    static constexpr std::string_view ShareSucceededNotice = "Share link copied to the clipboard.";
    static constexpr std::string_view ShareFailedNotice = "The share link could not be created.";
    static constexpr std::string_view ShareErrorPrefix = "Sharing failed: ";
    static constexpr std::string_view SuccessKind = "success";
    static constexpr std::string_view ErrorKind = "error";
    static constexpr std::string_view ModalShowPrefix = "#";
    static constexpr std::string_view ErrorReportModalPrefix = "error-report-message-";
    static constexpr std::string_view ErrorReportFallbackId = "error-report-modal";

    // Parameters.
    std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO> Message;
    CitationList::Entries Citations;

    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};
    Velmora::Components::Inject<Runtime::ILogger<AnswerActionBar>> Logger{this};

    FeedbackType CurrentFeedback = FeedbackType::NoFeedback;
    // Matches exactly one kind. With a particular negative kind chosen, this is true for that kind
    // alone, while IsAnyNegative is true for the whole group.
    bool IsSelected(FeedbackType type) const { return CurrentFeedback == type; }
    // Relies on the sign of the enum's number: a kind with value -1 counts as negative, one with
    // value 0 or 1 does not. A new negative kind needs a value below zero, or this test misses it.
    bool IsAnyNegative() const { return static_cast<int>(CurrentFeedback) < 0; }
    std::string ErrorReportModalId() const;
    // The export file name: the prefix, the local time in the export pattern, the suffix.
    static std::string ExportFileName(std::string_view suffix);

    Runtime::Task<> SetFeedbackAsync(FeedbackType type);
    Runtime::Task<> OnThumbsDownClicked();
    Runtime::Task<> SelectNegative(FeedbackType type);
    Runtime::Task<> CopyToClipboardAsync();
    Runtime::Task<> OnExportClicked();
    Runtime::Task<> ExportAsText();
    Runtime::Task<> ExportAsWord();
    Runtime::Task<> ExportAsPdf();
    Runtime::Task<> ShareAsLink();
    Runtime::Task<> OpenErrorReportModalAsync();

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    // The optional lets a caller pass no type at all, which the public SetFeedbackAsync cannot
    // express.
    Runtime::Task<> SendFeedbackAsync(std::optional<FeedbackType> type);
    // Receives the toggle by reference, so the element reference must outlive the task. The
    // members thumbsDown_ and exportButton_ do so for as long as the component exists.
    Runtime::Task<> CloseMenuAsync(const Velmora::Components::ElementReference& toggle);
    Runtime::Task<> ShareRequestAsync();
    // Both arguments are views and own no characters. The text behind them has to live until the
    // task has finished, which holds for the constants above but not for a temporary string if the
    // task is not awaited in the same expression.
    Runtime::Task<> NotifyAsync(std::string_view message, std::string_view kind);
    bool HasText() const;
    std::string PreparedText() const;
    // An empty target stands for an event that has none.
    void Track(std::string_view eventType, std::optional<std::string_view> target);
    // Returns an owned string, so the result does not depend on the localizer after the call.
    std::string Text(std::string_view key) const { return (*Loc)[key]; }
    void RenderFeedback(Velmora::Components::RenderTreeBuilder& b);
    void RenderExport(Velmora::Components::RenderTreeBuilder& b);

    Velmora::Components::ElementReference thumbsDown_;
    Velmora::Components::ElementReference exportButton_;
    std::string barId_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
