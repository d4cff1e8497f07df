/*
 * Declares a component that receives workflow calls from the page script and passes them on
 * through an event callback, so the sending itself stays with whoever set that callback.
 */
#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "ui/chat/ChatComponents.h"

namespace Velmora::UI::Chat {

// Renders nothing; lets the page script send the answers of a guided workflow as a chat message.
class GuidanceWorkflowBridge : public Velmora::Components::ComponentBase {
public:
    // Awaited by SendWorkflowMessage, whose task therefore ends after the handler's.
    Velmora::Components::EventCallback<MessagePtr> OnSelected;
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    static void DescribeInvokables(
        Velmora::Components::InvokableMethods<GuidanceWorkflowBridge>& methods);

    // The text is trimmed before it becomes the message; answersJson is an object of string
    // values, kept apart from the text.
    Runtime::Task<> SendWorkflowMessage(std::optional<std::string> text,
                                        std::optional<std::string> answersJson);

protected:
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;

private:
    // Filled after the first render and disposed with the component.
    Velmora::Components::CallbackReference<GuidanceWorkflowBridge> callbackReference_;
};

}  // namespace Velmora::UI::Chat
