/*
 * Message, question and text-prompt dialogs behind a shared service interface, each returning a
 * task whose result arrives once the dialog has been answered. The main window is kept as a
 * reference, not owned, so it must outlive this object.
 */
#pragma once

#include "shared/services/INativeDialogs.h"

namespace Velmora::Host::Linux {

class LinuxMainWindow;

// The native dialogs as GTK dialogs, modal over the main window.
class GtkNativeDialogs : public Shared::Services::INativeDialogs {
public:
    explicit GtkNativeDialogs(LinuxMainWindow& window);

    Runtime::Task<> ShowMessageAsync(std::string title, std::string message,
                                     std::string buttonText) override;
    Runtime::Task<bool> AskAsync(std::string title, std::string message, std::string acceptText,
                                 std::string cancelText) override;
    Runtime::Task<std::optional<std::string>> PromptAsync(
        Shared::Services::TextPromptOptions options) override;

private:
    LinuxMainWindow& window_;
};

}  // namespace Velmora::Host::Linux
