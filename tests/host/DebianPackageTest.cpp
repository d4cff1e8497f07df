// Reading a package's own version from its control data, and ordering versions as dpkg does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/SamplePackage.h"
#include "host/linux/DebianPackage.h"
#include "host/linux/DebianVersion.h"

namespace Velmora::Host::Linux {
namespace {

// Passes a view of the string's bytes without copying, so the package must stay alive during the
// call. The result is empty when no version can be read.
std::optional<std::string> VersionOf(const std::string& package) {
    return DebianPackage::ControlField(
        {reinterpret_cast<const std::uint8_t*>(package.data()), package.size()}, "Version");
}

TEST(DebianVersionTest, OrdersVersionsAsDpkgDoes) {
    struct Case {
        const char* Older;
        const char* Newer;
    };
    // Digit runs compare as numbers, so 1.0.9 comes before 1.0.10. A tilde sorts even before the
    // end of the text (1.0~rc1 before 1.0), letters sort before other signs (1.0a before 1.0+b1),
    // and an epoch outweighs all that follows it (2.0 before 1:0.1).
    const Case cases[] = {
        {"1.0.0", "1.0.1"}, {"1.0.9", "1.0.10"}, {"9.9.0.412", "10.0"}, {"1.0~rc1", "1.0"},
        {"1.0", "1.0a"},    {"1.0a", "1.0+b1"},  {"1.0-1", "1.0-2"},    {"1.0-9", "1.0-10"},
        {"2.0", "1:0.1"},   {"1.0", "1.0.0"},    {"1.0~~", "1.0~"},     {"0.9.0", "9.9.0.412"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Older) + " < " + c.Newer);
        EXPECT_LT(DebianVersion::Compare(c.Older, c.Newer), 0);
        EXPECT_GT(DebianVersion::Compare(c.Newer, c.Older), 0);
    }
    // Leading zeros do not count, and a missing epoch or revision equals 0.
    for (const char* same : {"1.0", "01.00", "0:1.0", "1.0-0"}) {
        EXPECT_EQ(DebianVersion::Compare("1.0", same), 0) << same;
    }
}

TEST(DebianPackageTest, ReadsTheVersionOfAPackageAndNothingOfOtherBytes) {
    const std::string package = DevServer::SamplePackage::Build("9.9.0.412", 0);
    EXPECT_EQ(VersionOf(package), "9.9.0.412");
    EXPECT_EQ(VersionOf(DevServer::SamplePackage::Build("1:2.0-3", 4096)), "1:2.0-3");

    // The member header's size field of control.tar.gz, and a byte inside its compressed data.
    const auto control = package.find("control.tar.gz");
    // The offsets below are counted from this position, so the test stops here without it.
    ASSERT_NE(control, std::string::npos);
    std::string oversized = package;
    // The size field is ten characters at offset 48; replacing exactly ten keeps the following
    // bytes in place.
    oversized.replace(control + 48, 10, "99999999  ");
    std::string corrupted = package;
    // Skips the 60-byte member header, then 20 bytes of data, which is past the ten fixed bytes of
    // a gzip header.
    corrupted[control + 60 + 20] ^= 0x5a;
    std::string withoutControl = package;
    withoutControl.replace(control, 14, "contrel.tar.gz");

    // The first cut leaves the 8-byte archive magic and half of a 60-byte header; the second
    // leaves 30 bytes of the control data.
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"empty", ""},
        {"not an archive", "VELMORA TEST PACKAGE 0123456789\n"},
        {"cut inside a member header", package.substr(0, 8 + 30)},
        {"cut inside the control archive", package.substr(0, control + 90)},
        {"a member larger than the file", oversized},
        {"damaged compressed control data", corrupted},
        {"no control member", withoutControl},
    };
    for (const auto& [what, bytes] : broken) {
        EXPECT_EQ(VersionOf(bytes), std::nullopt) << what;
    }
}

}  // namespace
}  // namespace Velmora::Host::Linux
