#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/services/IWindowServices.h"

namespace Velmora::Shared::Testing {

// Dialogs that answer with the values the test set and record what they were asked.
class FakeNativeDialogs : public Services::INativeDialogs {
public:
    Runtime::Task<> ShowMessageAsync(std::string title, std::string message,
                                     std::string buttonText) override;
    Runtime::Task<bool> AskAsync(std::string title, std::string message, std::string acceptText,
                                 std::string cancelText) override;
    Runtime::Task<std::optional<std::string>> PromptAsync(
        Services::TextPromptOptions options) override;

    bool AskAnswer = true;
    std::optional<std::string> PromptAnswer;
    // "message <title>", "ask <title>", "prompt <title>", in order.
    std::vector<std::string> Shown;
};

// A window that is only a page stack and two flags, for unit tests of UI code.
class FakeWindowServices : public Services::IWindowServices {
public:
    void PushPage(std::shared_ptr<Services::INativePage> page) override;
    Runtime::Task<> PopPageAsync() override;
    Runtime::Task<> PopToRootAsync() override;
    std::size_t PageCount() const override { return Pages.size() + 1; }
    Services::INativeDialogs& Dialogs() override { return FakeDialogs; }
    void ShowWindow() override { Visible = true; }
    void HideWindow() override { Visible = false; }
    bool IsWindowVisible() const override { return Visible; }
    void Quit() override { QuitRequested = true; }

    // The pages above the app's page, bottom first.
    std::vector<std::shared_ptr<Services::INativePage>> Pages;
    FakeNativeDialogs FakeDialogs;
    bool Visible = true;
    bool QuitRequested = false;
};

}  // namespace Velmora::Shared::Testing
