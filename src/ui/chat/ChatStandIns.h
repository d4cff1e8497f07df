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
#include "ui/answers/ChatSettingsModal.h"
#include "ui/answers/ChatSuggestions.h"
#include "ui/answers/DrugSummaryModal.h"
#include "ui/answers/ThreadHistoryModal.h"

// The chat's dialogs and suggestion row, from the answer components, under the names the chat
// uses; and minimal stand-ins of the spinner and survey prompt until those land.
namespace Velmora::UI::Chat {

using Velmora::UI::Shared::Components::Chat::ChatSettingsModal;
using Velmora::UI::Shared::Components::Chat::ChatSuggestions;
using Velmora::UI::Shared::Components::Chat::DrugSummaryModal;
using Velmora::UI::Shared::Components::Chat::ThreadHistoryModal;

using MessagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>;

class LoadingSpinner : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "loading-spinner"}, {"role", "progressbar"}});
    }
};

class SurveyPrompt : public Velmora::Components::ComponentBase {};

}  // namespace Velmora::UI::Chat
