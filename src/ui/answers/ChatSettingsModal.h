#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/auth/UpdateChatSettingsRequest.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

// The dialog in which the member picks a display theme (applied by the page at once), sees the
// interface language with a link to the settings page, and picks an answer format, saved to the
// account. The dialog element stays on the page; the page script shows and hides it.
class ChatSettingsModal : public Velmora::Components::ComponentBase {
public:
    // The saved settings as the server answers them: the record the settings are stored as.
    using ChatSettingsResponse = Velmora::Shared::Models::Auth::UpdateChatSettingsRequest;

    static constexpr std::string_view DefaultFormat = "standard";
    static constexpr std::string_view ConciseFormat = "concise";
    static constexpr std::string_view CustomFormat = "custom";
    static constexpr std::string_view LightTheme = Names::DisplayThemes::Light;
    static constexpr std::string_view DarkTheme = Names::DisplayThemes::Dark;
    static constexpr std::string_view DefaultTheme = Names::DisplayThemes::System;
    static constexpr std::string_view DialogId = "chat-settings-modal";
    static constexpr std::string_view MessageSeparator = ": ";
    static constexpr std::chrono::milliseconds SavedNoticeTime{1000};
    static constexpr std::size_t InstructionMaxLength = 500;
    // A server's error text is shown up to this many characters.
    static constexpr std::size_t MaxServerTextLength = 300;

    Velmora::Components::Inject<Velmora::Components::NavigationManager> Nav{this};
    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Runtime::ILogger<ChatSettingsModal>> Logger{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    std::string SelectedFormat = std::string(DefaultFormat);
    std::optional<std::string> CustomInstruction;
    std::string CurrentLanguageDisplayName() const;

    Runtime::Task<> ShowAsync();
    Runtime::Task<> HideAsync();
    Runtime::Task<> SetThemeAsync(std::string theme);
    void HandleFormatChange(std::string format);
    Runtime::Task<> HandleSaveAsync();
    Runtime::Task<> NavigateToSettings();

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    Runtime::Task<> LoadSettingsAsync();
    Runtime::Task<> SaveAsync();
    void UseDefaultFormat();
    std::string Text(std::string_view key) const { return (*Loc)[key]; }
    void RenderForm(Velmora::Components::RenderTreeBuilder& b);
    void RenderThemes(Velmora::Components::RenderTreeBuilder& b);
    void RenderLanguage(Velmora::Components::RenderTreeBuilder& b);
    void RenderFormats(Velmora::Components::RenderTreeBuilder& b);
    void RenderMessages(Velmora::Components::RenderTreeBuilder& b);
    void RenderFooter(Velmora::Components::RenderTreeBuilder& b);

    std::string currentTheme_ = std::string(DefaultTheme);
    bool isLoadingSettings_ = false;
    bool isSaving_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> successMessage_;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
