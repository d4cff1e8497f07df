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
#include "ui/shell/components/LoadingSpinner.h"
#include "ui/shell/components/SurveyPrompt.h"

// The chat's dialogs, suggestion row, spinner and survey prompt, from the answer and shell
// components, under the names the chat uses.
namespace Velmora::UI::Chat {

using Velmora::UI::Shared::Components::LoadingSpinner;
using Velmora::UI::Shared::Components::SurveyPrompt;
using Velmora::UI::Shared::Components::Chat::ChatSettingsModal;
using Velmora::UI::Shared::Components::Chat::ChatSuggestions;
using Velmora::UI::Shared::Components::Chat::DrugSummaryModal;
using Velmora::UI::Shared::Components::Chat::ThreadHistoryModal;

using MessagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>;

}  // namespace Velmora::UI::Chat
