/*
 * Gathers facts about the machine from small text files under a root folder, and from uname and
 * gethostname, which describe the running system whatever the root is. A file that cannot be
 * opened reads as empty, so the facts are filled in one by one and a gap in one does not stop the
 * others.
 */
#include "host/linux/DeviceFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <map>
#include <string_view>

#include "runtime/text/TextTrim.h"

namespace Velmora::Host::Linux {

namespace {

std::string ReadLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return std::string(Runtime::TextTrim::Trim(line));
}

// os-release is KEY=value lines; values may be quoted.
std::map<std::string, std::string> ReadOsRelease(const std::filesystem::path& root) {
    std::ifstream in(root / "etc/os-release");
    // The second path is tried only when the first cannot be opened; the two are not merged.
    if (!in) in.open(root / "usr/lib/os-release");
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos || line.starts_with('#')) continue;
        std::string value = line.substr(equals + 1);
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one. For a key given twice the last value stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        values[line.substr(0, equals)] = value;
    }
    return values;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool NamesHypervisor(std::string_view text) {
    constexpr std::array<std::string_view, 7> kNames = {
        "QEMU", "KVM", "VMware", "VirtualBox", "Bochs", "Xen", "Virtual Machine"};
    for (auto name : kNames) {
        if (Contains(text, name)) return true;
    }
    return false;
}

bool CpuHasHypervisorFlag(const std::filesystem::path& root) {
    std::ifstream in(root / "proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // The first flags line decides. The leading space keeps the match at the start of a flag's
        // name.
        if (line.starts_with("flags")) return Contains(line, " hypervisor");
    }
    return false;
}

}  // namespace

DeviceFacts DeviceFacts::Read(const std::filesystem::path& root) {
    DeviceFacts facts;
    // The parts joined to `root` have no leading slash; an absolute part would replace the root.
    const auto dmi = root / "sys/class/dmi/id";
    facts.Model = ReadLine(dmi / "product_name");
    facts.Manufacturer = ReadLine(dmi / "sys_vendor");
    facts.IsKnown = !facts.Model.empty() || std::filesystem::exists(root / "proc/cpuinfo");
    facts.IsVirtual = NamesHypervisor(facts.Model) || NamesHypervisor(facts.Manufacturer) ||
                      CpuHasHypervisorFlag(root);

    auto osRelease = ReadOsRelease(root);
    facts.OsName = osRelease.contains("NAME") ? osRelease["NAME"] : "Linux";
    // operator[] gives an empty string for a missing key, which leads to the kernel release below.
    facts.OsVersion = osRelease["VERSION_ID"];
    utsname system{};
    if (facts.OsVersion.empty() && uname(&system) == 0) facts.OsVersion = system.release;

    // The array starts zeroed and its last byte is not offered to gethostname, so the name is
    // terminated even at full length.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) facts.HostName = host.data();
    return facts;
}

}  // namespace Velmora::Host::Linux
