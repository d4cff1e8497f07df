#pragma once

#include <memory>

#include "host/linux/BrowserLauncher.h"
#include "shared/services/IExternalLinkService.h"

namespace Velmora::Host::Services {

// Opens addresses in the system browser through the process's one BrowserLauncher: absolute
// https addresses without user information only, within the launcher's rate limit. The
// components call it from the member's own clicks. Anything the launcher refuses faults the task
// without opening anything.
class ExternalLinkServiceDesktop final : public Shared::Services::IExternalLinkService {
public:
    explicit ExternalLinkServiceDesktop(std::shared_ptr<Linux::BrowserLauncher> launcher);

    Runtime::Task<> OpenUrlAsync(std::string url) override;

private:
    std::shared_ptr<Linux::BrowserLauncher> launcher_;
};

}  // namespace Velmora::Host::Services
