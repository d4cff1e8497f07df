#pragma once

#include <memory>

#include "host/linux/GtkNativeDialogs.h"
#include "shared/services/IWindowServices.h"

namespace Velmora::Host::Linux {

class LinuxApplication;

// The window services over the application's main window (which must exist for as long as this
// object is used): native pages are NativePage objects of this host, dialogs are GTK dialogs.
class LinuxWindowServices : public Shared::Services::IWindowServices {
public:
    explicit LinuxWindowServices(LinuxApplication& application);

    void PushPage(std::shared_ptr<Shared::Services::INativePage> page) override;
    Runtime::Task<> PopPageAsync() override;
    Runtime::Task<> PopToRootAsync() override;
    std::size_t PageCount() const override;
    Shared::Services::INativeDialogs& Dialogs() override;
    void ShowWindow() override;
    void HideWindow() override;
    bool IsWindowVisible() const override;
    void Quit() override;

private:
    LinuxMainWindow& Window() const;

    LinuxApplication& application_;
    std::unique_ptr<GtkNativeDialogs> dialogs_;
};

}  // namespace Velmora::Host::Linux
