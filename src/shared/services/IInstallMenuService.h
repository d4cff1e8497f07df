#pragma once

namespace Velmora::Shared::Services {

// Whether the navigation offers the install-the-app entries.
class IInstallMenuService {
public:
    virtual ~IInstallMenuService() = default;

    virtual bool ShouldShowInstallMenu() const = 0;
};

}  // namespace Velmora::Shared::Services
