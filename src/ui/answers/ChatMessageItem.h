#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/chat/MessageDTO.h"
#include "ui/answers/CitationList.h"
#include "ui/answers/ProgressChipStrip.h"
#include "ui/answers/StreamingAnswerText.h"
#include "ui/library/components/ImageViewer.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

class MessageItemRegistry;

// One message of the conversation: a refinement chip, the user's message with its images, or an
// answer with its progress chips, Markdown text and numbered sources. A static registry maps each
// message object to the live item that shows it, so that a streamed delta renders that item only.
class ChatMessageItem : public Velmora::Components::ComponentBase {
public:
    using MessageDTO = Velmora::Shared::Models::Chat::MessageDTO;

    // Parameters.
    std::shared_ptr<MessageDTO> Message;
    bool InProgress = false;

    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Velmora::UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{
        this};

    // Asks the item that shows `message` to render again, without waiting; nothing when no live
    // item shows it. Safe from any thread.
    static void NotifyChanged(const MessageDTO& message);
    static MessageItemRegistry& Registry();

    static std::vector<ProgressChipStrip::ProgressPhase> BuildProgressPhases(
        const std::vector<Velmora::Shared::Models::Chat::MessageProgressPhase>& phases);
    static std::string GetRefinementIcon(const std::optional<std::string>& text);
    static std::optional<std::string> StripFigureTags(const std::optional<std::string>& text);

    void ParseCitations(const std::string& text);
    std::string PrepareContentWithCitations(const std::string& text) const;
    const CitationList::Entries& Citations() const { return citations_; }

    // The answer mode in which a finished answer is shown as a deck of study cards.
    static constexpr int StudyMode = 2;

    void OnAnswerModeChanged(int mode, std::optional<std::string> text);
    void SourcesExpandedToggle();

    // Shows the image at `address` in the item's image viewer; nothing before the viewer is
    // rendered. A failure of the viewer reaches the caller.
    Runtime::Task<> ShowImageModal(std::string address);

protected:
    void OnInitialized() override;
    void OnParametersSet() override;
    bool ShouldRender() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    void RegisterFor(const std::shared_ptr<MessageDTO>& message);
    bool IsAnswerWithText() const;
    void RenderRefinement(Velmora::Components::RenderTreeBuilder& b);
    void RenderUserMessage(Velmora::Components::RenderTreeBuilder& b);
    void RenderAnswer(Velmora::Components::RenderTreeBuilder& b);
    void RenderMarkdown(Velmora::Components::RenderTreeBuilder& b);
    void RenderStudyDeck(Velmora::Components::RenderTreeBuilder& b);
    void RenderSources(Velmora::Components::RenderTreeBuilder& b);

    // The viewer of the message's images, captured by the render tree.
    std::shared_ptr<Velmora::UI::Library::ImageViewer> imageViewer_;
    CitationList::Entries citations_;
    std::optional<std::string> answerModeText_;
    int answerMode_ = 0;
    bool sourcesExpanded_ = false;
    const MessageDTO* registeredFor_ = nullptr;
    // What the last render drew, and whether the parent's render of the same is skipped.
    const MessageDTO* drawnMessage_ = nullptr;
    bool drawnInProgress_ = false;
    bool skipParametersRender_ = false;
    StreamingAnswerText streaming_{std::string(Velmora::Names::AnswerMarkdown::StreamingMarker)};
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
