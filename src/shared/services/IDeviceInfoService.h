#pragma once

#include <string>

#include "runtime/tasks/Task.h"
#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Services {

// Facts about this device and installation.
class IDeviceInfoService {
public:
    virtual ~IDeviceInfoService() = default;

    // The device record sent with every sign-in and refresh.
    virtual Runtime::Task<Models::Auth::DeviceDetail> GetDeviceDetailAsync() = 0;
    // Stays the same across restarts.
    virtual std::string GetDeviceId() = 0;
    virtual std::string GetDeviceName() = 0;
    virtual std::string GetOSVersion() = 0;
    virtual std::string GetAppVersion() = 0;
    virtual std::string GetPlatform() = 0;
    virtual bool IsPhysicalDevice() = 0;
};

}  // namespace Velmora::Shared::Services
