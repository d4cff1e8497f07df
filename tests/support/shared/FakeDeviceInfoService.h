/*
 * Answers device questions from public fields that a test can edit between calls. OS version, app
 * version and platform are read from Detail, so they agree with the full description, while the
 * device id and name are fields of their own. No lock guards them.
 */
#pragma once

#include <string>

#include "shared/services/IDeviceInfoService.h"

namespace Velmora::Shared::Testing {

// Fixed, editable device facts.
class FakeDeviceInfoService : public Services::IDeviceInfoService {
public:
    FakeDeviceInfoService();

    Runtime::Task<Models::Auth::DeviceDetail> GetDeviceDetailAsync() override;
    std::string GetDeviceId() override { return DeviceId; }
    std::string GetDeviceName() override { return DeviceName; }
    std::string GetOSVersion() override { return Detail.OSVersion; }
    std::string GetAppVersion() override { return Detail.AppVersion; }
    std::string GetPlatform() override { return Detail.Platform; }
    bool IsPhysicalDevice() override { return true; }

    Models::Auth::DeviceDetail Detail;
    std::string DeviceId = "test-device-id";
    std::string DeviceName = "test-host";
    int DetailRequests = 0;
};

}  // namespace Velmora::Shared::Testing
