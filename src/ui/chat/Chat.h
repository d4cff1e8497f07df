#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/text/Guid.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/ThreadHistoryDTO.h"
#include "shared/models/topic/TrendingTopicDTO.h"
#include "shared/services/ApiClientNames.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IMemoryRelease.h"
#include "ui/chat/ChatComponents.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatMessageList.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/IAuthNavigationService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Chat {

// The conversation screen: header, transcript, input and the conversation's dialogs. A question
// goes to the page script, which streams the answer back through OnStreamUpdate,
// OnStreamComplete and OnStreamFailed; the answer in progress is filed into the conversation
// when the stream ends, fails, or a newer question, thread load or new conversation abandons it.
class Chat : public Velmora::Components::ComponentBase {
public:
    using MessageList = std::vector<MessagePtr>;
    using ThreadHistoryDTO = Velmora::Shared::Models::Chat::ThreadHistoryDTO;
    using PaginatedThreadHistory = Velmora::Shared::Models::Chat::PaginatedThreadHistory;

    // The name of the authenticated server client (bearer token stage in its pipeline).
    static constexpr std::string_view AuthClientName =
        Velmora::Shared::Services::ApiClientNames::Authenticated;
    static constexpr int HistoryPageSize = 20;
    // The progress phases an answer keeps; the earliest go first.
    static constexpr std::size_t MaxPhases = 100;

    // Parameters.
    std::shared_ptr<MessageList> Messages;
    bool ShowSurvey = true;
    std::optional<int> Thread;

    Velmora::Components::Inject<UI::Shared::FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<UI::Shared::Services::IAuthNavigationService> AuthNavigationService{
        this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> Auth{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Runtime::ILogger<Chat>> Logger{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IMemoryRelease> MemoryRelease{this};

    static void DescribeInvokables(Velmora::Components::InvokableMethods<Chat>& methods);

    // Sending and the answer stream.
    Runtime::Task<> AddUserMessageAsync(MessagePtr message);
    Runtime::Task<> OnStreamUpdate(std::string itemJson, std::string streamId);
    Runtime::Task<> OnStreamComplete(int threadId, std::optional<int> messageId,
                                     std::string streamId);
    Runtime::Task<> OnStreamFailed(std::string streamId, std::optional<std::string> reason);
    void CancelCurrentResponse();

    // Threads, a new conversation, trending topics, the message kept while signed out.
    Runtime::Task<> LoadThreadAsync(int threadId);
    Runtime::Task<> LoadThreadFromHistoryAsync(ThreadHistoryDTO thread);
    Runtime::Task<> ResetConversationAsync();
    Runtime::Task<> LoadTrendingTopicsAsync();
    Runtime::Task<> QueryTrendingTopicAsync(std::string question);
    Runtime::Task<> RestoreTemporarilyStoredMessageAsync();
    Runtime::Task<> OpenSettingsModal();

    // Thread history.
    Runtime::Task<> LoadHistoryAsync();
    Runtime::Task<> LoadMoreHistoryAsync();
    Runtime::Task<PaginatedThreadHistory> SearchThreadsAsync(std::string text, int offset);
    Runtime::Task<> RenameThreadAsync(std::pair<int, std::string> rename);
    Runtime::Task<> DeleteThreadAsync(ThreadHistoryDTO thread);
    Runtime::Task<> RefreshHistoryAsync();

    Runtime::Task<> ScrollChatToBottomAsync();
    Runtime::Task<> ShowWelcomeAsync();

    // What the tests and the bubble read.
    const MessageList& Conversation() const { return *conversation_; }
    const MessagePtr& InProgressMessage() const { return inProgressMessage_; }
    const std::optional<std::string>& StreamNotice() const { return streamNotice_; }
    int HistoryOffset() const { return historyOffset_; }
    const std::vector<ThreadHistoryDTO>& ThreadHistory() const { return *threadHistory_; }

protected:
    void OnInitialized() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    bool IsSending() const { return inProgressMessage_ != nullptr; }
    bool IsCurrentStream(const std::string& streamId) const;
    std::shared_ptr<Runtime::HttpClient> AuthClient() const;
    Runtime::Task<> RenderAsync();
    Runtime::Task<PaginatedThreadHistory> GetPageAsync(std::string uri);
    Runtime::Task<> RunFirstRenderSequenceAsync();
    void FileAnswerInProgress(bool keepPhases);
    void ClearConversation();
    void EndStream();
    bool TryHandleProgressEvent(const std::string& text);
    bool TryHandleFinalText(const std::string& text);
    void HandleCultureChanged();
    void BuildEmptyTranscript(Velmora::Components::RenderTreeBuilder& b);
    std::string Revealed(std::string_view baseClass) const;
    std::string Text(std::string_view key) const;

    // Conversation state.
    std::shared_ptr<MessageList> conversation_ = std::make_shared<MessageList>();
    MessagePtr inProgressMessage_;
    std::shared_ptr<std::vector<ProgressPhase>> inProgressPhases_;
    Runtime::Guid currentStreamId_{};
    std::optional<std::string> streamNotice_;
    // The resource key of what the answer's live region says: the start of an answer while it
    // streams, then its end once it finished (two changes per answer); empty before the first
    // question and after an answer that broke off (its notice says so).
    std::string_view answerAnnouncement_;
    Velmora::Components::CallbackReference<Chat> callbackReference_;

    // Children.
    std::shared_ptr<ChatInput> chatInput_;
    std::shared_ptr<ChatSuggestions> chatSuggestions_;
    std::shared_ptr<ChatSettingsModal> settingsModal_;
    std::shared_ptr<ThreadHistoryModal> historyModal_;

    // Welcome and trending topics.
    std::string welcomeText_;
    std::string welcomeRevealClass_;
    bool welcomeComplete_ = false;
    std::shared_ptr<std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>> trendingTopics_;
    bool isLoadingTrendingTopics_ = true;
    bool isQueryingTrendingTopic_ = false;

    // History.
    std::shared_ptr<std::vector<ThreadHistoryDTO>> threadHistory_ =
        std::make_shared<std::vector<ThreadHistoryDTO>>();
    bool isLoadingHistory_ = false;
    bool hasMoreHistory_ = false;
    int historyOffset_ = 0;
    int searchGeneration_ = 0;

    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Chat
