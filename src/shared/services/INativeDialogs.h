#pragma once

#include <optional>
#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

struct TextPromptOptions {
    std::string Title;
    std::string Message;
    std::string AcceptText;
    std::string CancelText;
    std::string Placeholder;
    std::string InitialValue;
    // The most characters the user can type; 0 for no limit.
    int MaxLength = 0;
};

// Native modal dialogs of the host window, shown over the current page. Each completes when the
// user answers; closing a dialog by other means counts as cancel.
class INativeDialogs {
public:
    virtual ~INativeDialogs() = default;

    // A message with one button.
    virtual Runtime::Task<> ShowMessageAsync(std::string title, std::string message,
                                             std::string buttonText) = 0;
    // A question; true when the user chose accept.
    virtual Runtime::Task<bool> AskAsync(std::string title, std::string message,
                                         std::string acceptText, std::string cancelText) = 0;
    // A one-line text prompt: the typed text, or nothing when the user cancelled.
    virtual Runtime::Task<std::optional<std::string>> PromptAsync(TextPromptOptions options) = 0;
};

}  // namespace Velmora::Shared::Services
