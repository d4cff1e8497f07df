/*
 * Declares a tab strip that holds one current mode for one message and hands the matching text to
 * its owner through a callback. Choosing a mode goes from SelectModeAsync through the private
 * lookup and fetch, which share the three cached texts, the loading state and the error text. The
 * owner sets Message, OnModeChanged and IsStreaming, and can read the mode back through
 * CurrentMode.
 */
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Chat {

// The tabs under an answer that show it as written or as one of three versions the server derives
// from it. A derived version is fetched the first time it is chosen and kept for the life of the
// switcher (one per shown message object); the owner is handed the text to show.
class AnswerModeSwitcher : public Velmora::Components::ComponentBase {
public:
    enum class Mode : int { FullAnswer = 0, KeyTakeaways = 1, Study = 2, PatientHandout = 3 };

    struct TabDef {
        Mode TabMode;
        std::string_view LocKey;
        // False keeps the tab in the strip but disables its button and replaces the title.
        // IsTabVisible, in contrast, leaves a tab out completely.
        bool Enabled;
        friend bool operator==(const TabDef&, const TabDef&) = default;
    };

    // Carries the text along with the mode, also for the full answer, so the owner needs no lookup
    // of its own.
    struct AnswerModeChange {
        Mode NewMode;
        std::string Text;
        friend bool operator==(const AnswerModeChange&, const AnswerModeChange&) = default;
    };

    // The order here is the order on screen. The size must match the number of entries: with a
    // size of 5, the missing one would become a disabled FullAnswer tab with an empty key.
    static constexpr std::array<TabDef, 4> Tabs{{
        {Mode::FullAnswer, "Answers.ModeFullAnswer", true},
        {Mode::KeyTakeaways, "Answers.ModeKeyTakeaways", true},
        {Mode::Study, "Answers.ModeStudy", true},
        {Mode::PatientHandout, "Answers.ModePatientHandout", true},
    }};

    // What the server's transform endpoint accepts, one per derived mode.
    static constexpr std::string_view KeyTakeawaysTransform = "key_takeaways";
    static constexpr std::string_view StudyTransform = "study";
    static constexpr std::string_view PatientHandoutTransform = "patient_handout";
    static constexpr std::string_view ModeChangeEventType = "answer_mode_change";
    static constexpr std::string_view PrintEventType = "handout_print";
    static constexpr std::string_view PrintTitle = "Patient handout";

    // The four texts from here on separate the ways a fetch can fail: no server id, a status other
    // than success, a blank result and an exception.
    static constexpr std::string_view NoMessageIdText =
        "This answer can't be transformed until it has been saved. Please try again in a moment.";
    static constexpr std::string_view RefusedText = "The server could not transform this answer.";
    static constexpr std::string_view EmptyResultText = "The transformed answer came back empty.";
    static constexpr std::string_view FailedText =
        "Transforming the answer failed. Please check your connection and try again.";

    static std::string_view NameOf(Mode mode);
    // The server's name of a derived mode; empty for the answer as written.
    static std::string_view TransformOf(Mode mode);

    // Parameters.
    std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO> Message;
    // Called only once the text is available, so a failed choice leaves the owner with what it
    // already shows.
    Velmora::Components::EventCallback<AnswerModeChange> OnModeChanged;
    // While true, all tabs are disabled and SelectModeAsync returns without doing anything.
    bool IsStreaming = false;

    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};

    Runtime::Task<> SelectModeAsync(Mode mode);
    Runtime::Task<> PrintHandoutAsync();
    bool IsTabVisible(const TabDef& tab) const;
    // During a fetch this already names the requested mode, which is taken back if the fetch
    // fails.
    Mode CurrentMode() const { return currentMode_; }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    Runtime::Task<std::optional<std::string>> GetTextForModeAsync(Mode mode);
    // The view is used again after the network calls, to find the cache slot, so its characters
    // must outlive the task. The constants returned by TransformOf do.
    Runtime::Task<std::optional<std::string>> FetchServerTransformAsync(std::string_view transform);
    std::optional<std::string>* CacheOf(std::string_view transform);
    std::optional<int> ServerId() const;
    void RenderTab(Velmora::Components::RenderTreeBuilder& b, const TabDef& tab);

    Mode currentMode_ = Mode::FullAnswer;
    // Set for each accepted choice, even one answered from the cache, and picks the tab with the
    // spinner. isLoading_ covers only the server call and locks the whole strip.
    std::optional<Mode> loadingMode_;
    bool isLoading_ = false;
    // Remains on screen until the next accepted choice clears it.
    std::optional<std::string> errorText_;
    // Empty means not fetched yet. Nothing in this class clears these three texts when Message is
    // replaced, so a switcher must not be reused for a different message.
    std::optional<std::string> keyTakeawaysText_;
    std::optional<std::string> studyText_;
    std::optional<std::string> handoutText_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
