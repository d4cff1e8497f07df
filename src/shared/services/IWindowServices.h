#pragma once

#include <cstddef>
#include <memory>

#include "runtime/tasks/Task.h"
#include "shared/services/INativeDialogs.h"

namespace Velmora::Shared::Services {

// A page of the window's page stack that the host made (a native page shown above the app's
// page). UI code holds it only to hand it back to IWindowServices.
class INativePage {
public:
    virtual ~INativePage() = default;
};

// What UI code may ask of the client's one window: push native pages above the app's page and
// pop them, show native dialogs, hide, show and quit. The host implements it on the UI thread;
// call it there.
class IWindowServices {
public:
    virtual ~IWindowServices() = default;

    // Shows `page` above the current page. Throws std::invalid_argument for a page this host
    // did not make.
    virtual void PushPage(std::shared_ptr<INativePage> page) = 0;
    // Removes the top page; nothing when only the app's page is left.
    virtual Runtime::Task<> PopPageAsync() = 0;
    // Removes every page above the app's page.
    virtual Runtime::Task<> PopToRootAsync() = 0;
    // The pages of the stack, the app's page included; 0 while there is no window.
    virtual std::size_t PageCount() const = 0;

    virtual INativeDialogs& Dialogs() = 0;

    // Shows the window and brings it to the front with the keyboard focus.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual bool IsWindowVisible() const = 0;
    // Ends the application (its main loop returns).
    virtual void Quit() = 0;
};

}  // namespace Velmora::Shared::Services
