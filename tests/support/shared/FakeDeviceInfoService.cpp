/*
 * Fills in a fixed description of a Linux desktop and hands it out on request, including any edits
 * a test has made since.
 */
#include "support/shared/FakeDeviceInfoService.h"

namespace Velmora::Shared::Testing {

FakeDeviceInfoService::FakeDeviceInfoService() {
    Detail.Platform = "Linux";
    Detail.Model = "Test Model";
    Detail.Manufacturer = "Test Maker";
    Detail.DeviceType = "Physical";
    Detail.Idiom = "Desktop";
    Detail.OSVersion = "Linux 6.1";
    Detail.AppName = "Velmora";
    Detail.AppVersion = "1.0.0";
    Detail.AppBuild = "1";
}

Runtime::Task<Models::Auth::DeviceDetail> FakeDeviceInfoService::GetDeviceDetailAsync() {
    // Counts only these requests; the single-value getters leave it alone.
    ++DetailRequests;
    return Runtime::Task<Models::Auth::DeviceDetail>::FromResult(Detail);
}

}  // namespace Velmora::Shared::Testing
