#pragma once

#include <chrono>
#include <memory>

#include "runtime/tasks/Dispatcher.h"
#include "shared/services/IMemoryRelease.h"

namespace Velmora::Host::Linux {

// Releases unused memory a while after it is asked to, once the page has removed what went away
// and the components behind it are disposed: the C heap of the UI process returns the free pages
// it kept to the system (malloc_trim). The web process collects its script objects on its own
// schedule; WebKitGTK offers no call that asks it to.
class LinuxMemoryRelease final : public Shared::Services::IMemoryRelease {
public:
    static constexpr std::chrono::milliseconds Delay{1500};

    explicit LinuxMemoryRelease(Runtime::Dispatcher& dispatcher);

    void ReleaseUnusedMemory() override;

private:
    Runtime::Dispatcher& dispatcher_;
    std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
};

}  // namespace Velmora::Host::Linux
