/*
 * Records dialog calls and keeps pushed pages in a vector, answering at once from preset values
 * instead of waiting for a user.
 */
#include "support/shared/FakeWindowServices.h"

#include <stdexcept>

namespace Velmora::Shared::Testing {

Runtime::Task<> FakeNativeDialogs::ShowMessageAsync(std::string title, std::string, std::string) {
    Shown.push_back("message " + title);
    return Runtime::CompletedTask();
}

Runtime::Task<bool> FakeNativeDialogs::AskAsync(std::string title, std::string, std::string,
                                                std::string) {
    Shown.push_back("ask " + title);
    return Runtime::Task<bool>::FromResult(AskAnswer);
}

Runtime::Task<std::optional<std::string>> FakeNativeDialogs::PromptAsync(
    Services::TextPromptOptions options) {
    Shown.push_back("prompt " + options.Title);
    return Runtime::Task<std::optional<std::string>>::FromResult(PromptAnswer);
}

void FakeWindowServices::PushPage(std::shared_ptr<Services::INativePage> page) {
    // Rejecting null keeps PageCount a count of real pages.
    if (!page) throw std::invalid_argument("no page to push");
    Pages.push_back(std::move(page));
}

Runtime::Task<> FakeWindowServices::PopPageAsync() {
    // The root page is not in the vector, so popping with nothing pushed leaves PageCount at 1.
    if (!Pages.empty()) Pages.pop_back();
    return Runtime::CompletedTask();
}

Runtime::Task<> FakeWindowServices::PopToRootAsync() {
    // With two pages pushed, PageCount goes from 3 to 1.
    Pages.clear();
    return Runtime::CompletedTask();
}

}  // namespace Velmora::Shared::Testing
