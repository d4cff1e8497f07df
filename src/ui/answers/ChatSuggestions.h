#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Shared::Components::Chat {

// The row of follow-up questions the server proposes for the conversation so far. A click sends
// the suggestion as a question. The last list is kept in the UI state, so a chat created again
// shows it without asking the server; only the newest request may change it.
class ChatSuggestions : public Velmora::Components::ComponentBase {
public:
    using MessagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>;
    static constexpr std::string_view ClickEventType = "suggestion_click";
    static constexpr std::size_t MaxTargetKeyLength = 200;

    // Parameters.
    Velmora::Components::EventCallback<MessagePtr> OnSelected;
    bool IsSending = false;

    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    void Clear();
    void Update(const std::vector<MessagePtr>& messages);
    Runtime::Task<> UpdateSuggestionsAsync(std::vector<MessagePtr> messages);
    Runtime::Task<> AddSuggestionAsync(std::string text);

    const std::optional<std::vector<std::string>>& Shown() const { return shown_; }

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    std::optional<std::vector<std::string>> shown_;
    std::shared_ptr<Runtime::CancellationTokenSource> request_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
