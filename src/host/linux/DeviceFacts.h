#pragma once

#include <filesystem>
#include <string>

namespace Velmora::Host::Linux {

// What the system says about this machine: the DMI strings the firmware reports, the
// distribution from os-release, the host name. A fact that cannot be read is empty.
struct DeviceFacts {
    std::string Model;         // DMI product_name
    std::string Manufacturer;  // DMI sys_vendor
    bool IsVirtual = false;    // a hypervisor runs the machine
    bool IsKnown = false;      // whether IsVirtual could be told at all
    std::string OsName;        // os-release NAME, else "Linux"
    std::string OsVersion;     // os-release VERSION_ID, else the kernel release
    std::string HostName;

    // Reads the facts from the file system under `root` ("/" for the running system; tests pass
    // a folder of their own).
    static DeviceFacts Read(const std::filesystem::path& root = "/");
};

}  // namespace Velmora::Host::Linux
