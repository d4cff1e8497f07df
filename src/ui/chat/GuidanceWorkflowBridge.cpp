/*
 * Turns a call from the page script into a user message and hands it to the component's OnSelected
 * callback. The script can call from the first render until disposal, when the registration is
 * withdrawn. The text is required and the answers are optional, so a call without usable text ends
 * before a message is built.
 */
#include "ui/chat/GuidanceWorkflowBridge.h"

#include <map>

#include "runtime/json/JsonSerializer.h"
#include "runtime/text/TextTrim.h"
#include "ui/chat/ScriptBridgeRegistration.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

void GuidanceWorkflowBridge::DescribeInvokables(
    Velmora::Components::InvokableMethods<GuidanceWorkflowBridge>& methods) {
    methods.Add(std::string(Names::CallbackMethods::SendWorkflowMessage),
                &GuidanceWorkflowBridge::SendWorkflowMessage);
}

Runtime::Task<> GuidanceWorkflowBridge::OnAfterRenderAsync(bool firstRender) {
    // A second registration would replace the reference the page already holds.
    if (!firstRender) return Runtime::CompletedTask();
    return ScriptBridgeRegistration::RegisterAsync(*JS, *this, callbackReference_,
                                                   Names::ScriptFunctions::RegisterWorkflowBridge);
}

Runtime::Task<> GuidanceWorkflowBridge::DisposeAsync() {
    return ScriptBridgeRegistration::UnregisterAsync(
        *JS, callbackReference_, Names::ScriptFunctions::UnregisterWorkflowBridge);
}

Runtime::Task<> GuidanceWorkflowBridge::SendWorkflowMessage(
    std::optional<std::string> text, std::optional<std::string> answersJson) {
    const std::string trimmed = Runtime::TextTrim::Trim(text.value_or(""));
    // Null or whitespace-only text sends nothing, even when answers came with it.
    if (trimmed.empty()) co_return;
    std::optional<std::map<std::string, std::string>> answers;
    // Missing or blank JSON leaves the answers unset, which differs from the empty map that {}
    // describes.
    if (answersJson && !Runtime::TextTrim::Trim(*answersJson).empty()) {
        // Expects one flat object of strings, so {"goal":"sleep"} gives a single entry.
        answers = Runtime::JsonSerializer::TryDeserialize<std::map<std::string, std::string>>(
            *answersJson, Runtime::JsonOptions::Plain());
    }
    auto message = std::make_shared<MessageDTO>(MessageRole::User, trimmed);
    message->WorkflowAnswers = std::move(answers);
    co_await OnSelected.InvokeAsync(message);
}

}  // namespace Velmora::UI::Chat
