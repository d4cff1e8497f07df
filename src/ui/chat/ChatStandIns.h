#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/RenderTreeBuilder.h"
#include "runtime/tasks/Task.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/ThreadHistoryDTO.h"

// Minimal components with the contracts the chat relies on, until the answer presentation and
// input box screens replace them: they render a plain form of their data and record the calls
// the chat makes, so that the chat can be built and tested on its own.
namespace Velmora::UI::Chat {

using MessagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>;

class ChatSuggestions : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::EventCallback<MessagePtr> OnSelected;
    bool IsSending = false;
    int UpdateCount = 0;
    int ClearCount = 0;

    void Update(const std::vector<MessagePtr>&) { ++UpdateCount; }
    void Clear() {
        ++ClearCount;
        StateHasChanged();
    }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

class ThreadHistoryModal : public Velmora::Components::ComponentBase {
public:
    using History = std::vector<Velmora::Shared::Models::Chat::ThreadHistoryDTO>;
    std::shared_ptr<History> HistoryRows;
    bool IsLoading = false;
    bool HasMoreHistory = false;
    Velmora::Components::EventCallback<> OnLoadMoreHistory;
    Velmora::Components::EventCallback<Velmora::Shared::Models::Chat::ThreadHistoryDTO>
        OnThreadSelected;
    Velmora::Components::EventCallback<std::pair<int, std::string>> OnRename;
    Velmora::Components::EventCallback<Velmora::Shared::Models::Chat::ThreadHistoryDTO> OnDelete;
    std::function<Runtime::Task<Velmora::Shared::Models::Chat::PaginatedThreadHistory>(std::string,
                                                                                       int)>
        OnSearch;
    int ShowCount = 0;

    Runtime::Task<> ShowAsync() {
        ++ShowCount;
        co_return;
    }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

class ChatSettingsModal : public Velmora::Components::ComponentBase {
public:
    int ShowCount = 0;
    Runtime::Task<> ShowAsync() {
        ++ShowCount;
        co_return;
    }
};

class DrugSummaryModal : public Velmora::Components::ComponentBase {};

class LoadingSpinner : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "loading-spinner"}, {"role", "progressbar"}});
    }
};

class SurveyPrompt : public Velmora::Components::ComponentBase {};

}  // namespace Velmora::UI::Chat
