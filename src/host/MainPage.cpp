/*
 * Sets up the page around the web view and works through DataTransferService: it starts loading
 * the stored UI state when the page appears and leaves deep links there as pending.
 */
#include "host/MainPage.h"

#include <iostream>

#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Host {

MainPage::MainPage(std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
                   MainPageOptions options)
    : AppWebViewPage(std::move(options.View)),
      dataTransfer_(std::move(dataTransfer)),
      console_(options.Console != nullptr ? options.Console : &std::cout) {
    SetTitle(std::string(Title));
    SetHasNavigationBar(false);
    SetBackgroundColor(std::string(BackgroundColor));
}

void MainPage::OnAppearing() {
    Runtime::FireAndForget(LoadStateAsync(), "loading the UI state");
}

Runtime::Task<> MainPage::LoadStateAsync() {
    // Nobody awaits this task, so a failure is caught here and ends as one console line.
    try {
        co_await dataTransfer_->LoadFromStorage();
    } catch (...) {
        *console_ << StateLoadFailurePrefix << Runtime::ExceptionMessage(std::current_exception())
                  << std::endl;
    }
}

void MainPage::NavigateToUrl(const std::optional<std::string>& url) {
    // An empty url is passed on as well, not filtered out.
    dataTransfer_->SetPendingDeepLinkUrl(url);
}

}  // namespace Velmora::Host
