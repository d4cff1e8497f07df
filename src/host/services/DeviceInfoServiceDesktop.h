#pragma once

#include <memory>
#include <string>

#include "host/linux/DeviceFacts.h"
#include "host/linux/PreferencesFile.h"
#include "shared/services/IDeviceInfoService.h"

namespace Velmora::Host::Services {

// Facts about this machine (DMI, os-release, host name) and this installation (a device id kept
// in the preferences, the build's name and version).
class DeviceInfoServiceDesktop final : public Shared::Services::IDeviceInfoService {
public:
    static constexpr const char* DeviceIdKey = "device_id";
    static constexpr const char* PlatformName = "Linux";
    static constexpr const char* UnknownModel = "Unknown model";
    static constexpr const char* UnknownManufacturer = "Unknown manufacturer";
    static constexpr const char* Idiom = "Desktop";

    DeviceInfoServiceDesktop(std::shared_ptr<Linux::PreferencesFile> preferences,
                             Linux::DeviceFacts facts);

    Runtime::Task<Shared::Models::Auth::DeviceDetail> GetDeviceDetailAsync() override;
    // Created once, on first use, under the preferences' lock, so concurrent first calls agree.
    std::string GetDeviceId() override;
    // "host-name (Linux)".
    std::string GetDeviceName() override;
    // "Linux 12": the platform and the distribution's version.
    std::string GetOSVersion() override;
    std::string GetAppVersion() override;
    std::string GetPlatform() override;
    bool IsPhysicalDevice() override { return true; }

private:
    std::string DeviceType() const;

    std::shared_ptr<Linux::PreferencesFile> preferences_;
    Linux::DeviceFacts facts_;
};

}  // namespace Velmora::Host::Services
