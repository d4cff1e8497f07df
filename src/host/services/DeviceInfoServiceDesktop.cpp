/*
 * Describes this machine and installation, as one DeviceDetail or as single strings. The machine's
 * facts are handed in at construction and only read afterwards, and the build's name and version
 * are constants. The device id alone goes through the preferences, on each call.
 */
#include "host/services/DeviceInfoServiceDesktop.h"

#include "host/HostBuildInfo.h"
#include "runtime/text/Guid.h"

namespace Velmora::Host::Services {

DeviceInfoServiceDesktop::DeviceInfoServiceDesktop(
    std::shared_ptr<Linux::PreferencesFile> preferences, Linux::DeviceFacts facts)
    : preferences_(std::move(preferences)), facts_(std::move(facts)) {}

Runtime::Task<Shared::Models::Auth::DeviceDetail> DeviceInfoServiceDesktop::GetDeviceDetailAsync() {
    Shared::Models::Auth::DeviceDetail detail;
    detail.Platform = GetPlatform();
    // An empty model or manufacturer is replaced by its placeholder, so neither field goes out
    // blank.
    detail.Model = facts_.Model.empty() ? UnknownModel : facts_.Model;
    detail.Manufacturer = facts_.Manufacturer.empty() ? UnknownManufacturer : facts_.Manufacturer;
    detail.DeviceType = DeviceType();
    detail.Idiom = Idiom;
    detail.OSVersion = GetOSVersion();
    detail.AppName = std::string(HostBuildInfo::AppName);
    detail.AppVersion = GetAppVersion();
    detail.AppBuild = std::string(HostBuildInfo::AppBuild);
    co_return detail;
}

std::string DeviceInfoServiceDesktop::GetDeviceId() {
    return preferences_->GetOrCreate(DeviceIdKey,
                                     [] { return Runtime::Guid::NewGuid().ToString(); });
}

std::string DeviceInfoServiceDesktop::GetDeviceName() {
    return facts_.HostName + " (" + PlatformName + ")";
}

std::string DeviceInfoServiceDesktop::GetOSVersion() {
    return std::string(PlatformName) + " " + facts_.OsVersion;
}

std::string DeviceInfoServiceDesktop::GetAppVersion() {
    return std::string(HostBuildInfo::AppVersion);
}

std::string DeviceInfoServiceDesktop::GetPlatform() {
    return PlatformName;
}

std::string DeviceInfoServiceDesktop::DeviceType() const {
    // Tested first: without known facts IsVirtual proves nothing, and a false there would be
    // reported as "Physical".
    if (!facts_.IsKnown) return "Unknown";
    return facts_.IsVirtual ? "Virtual" : "Physical";
}

}  // namespace Velmora::Host::Services
