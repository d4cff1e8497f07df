#pragma once

#include <memory>
#include <vector>

#include "components/ComponentBase.h"
#include "components/RenderFragment.h"
#include "ui/answers/ProgressChipStrip.h"
#include "ui/chat/ChatComponents.h"

namespace Velmora::UI::Chat {

// The transcript: one item per message; while a message is in progress its live progress chips,
// the message and a spinner; the chat's empty content when nothing counts as said yet.
using ProgressPhase = UI::Shared::Components::Chat::ProgressChipStrip::ProgressPhase;

class ChatMessageList : public Velmora::Components::ComponentBase {
public:
    std::shared_ptr<std::vector<MessagePtr>> Messages;
    MessagePtr InProgressMessage;
    std::shared_ptr<const std::vector<ProgressPhase>> InProgressPhases;
    Velmora::Components::RenderFragment NoMessagesContent;

    // No user message or answer with text.
    bool IsEmpty() const;

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

}  // namespace Velmora::UI::Chat
