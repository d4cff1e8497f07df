#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/services/IWindowServices.h"

namespace Velmora::Host::Linux {

// A page of the main window's page stack: the root page holds the app's web view, native pages
// (the account website pages) are pushed above it.
class NativePage : public Shared::Services::INativePage {
public:
    ~NativePage() override;
    NativePage(const NativePage&) = delete;
    NativePage& operator=(const NativePage&) = delete;

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);

    // Whether the window shows its navigation bar (title, back button) above this page.
    bool HasNavigationBar() const { return hasNavigationBar_; }
    void SetHasNavigationBar(bool shown);

    // CSS colours ("#0D5384", "white").
    void SetBackgroundColor(const std::string& color);
    // A linear gradient from the top-left corner to the bottom-right corner.
    void SetBackgroundGradient(const std::string& fromColor, const std::string& toColor);

    // The page became the visible page of the shown window, or stopped being it.
    virtual void OnAppearing() {}
    virtual void OnDisappearing() {}

protected:
    NativePage();

private:
    friend class NativeAccess;
    friend class LinuxMainWindow;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string title_;
    bool hasNavigationBar_ = true;
    std::function<void()> changed_;  // set by the window that holds the page
};

}  // namespace Velmora::Host::Linux
