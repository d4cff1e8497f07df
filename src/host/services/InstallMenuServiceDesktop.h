#pragma once

#include "shared/services/IInstallMenuService.h"

namespace Velmora::Host::Services {

// The desktop client is installed already: the navigation offers no install entries.
class InstallMenuServiceDesktop final : public Shared::Services::IInstallMenuService {
public:
    bool ShouldShowInstallMenu() const override { return false; }
};

}  // namespace Velmora::Host::Services
