#pragma once

#include <memory>

#include "host/linux/IUriLauncher.h"
#include "shared/services/IExternalLinkService.h"

namespace Velmora::Host::Services {

// Opens absolute https addresses through the system launcher (the user's browser). Anything
// else faults the task without reaching the launcher: addresses come from the server, and only
// web pages may leave the app.
class ExternalLinkServiceDesktop final : public Shared::Services::IExternalLinkService {
public:
    explicit ExternalLinkServiceDesktop(std::shared_ptr<Linux::IUriLauncher> launcher);

    Runtime::Task<> OpenUrlAsync(std::string url) override;

private:
    std::shared_ptr<Linux::IUriLauncher> launcher_;
};

}  // namespace Velmora::Host::Services
