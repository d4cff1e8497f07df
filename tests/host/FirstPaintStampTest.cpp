#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "HostTestSupport.h"
#include "host/linux/FirstPaintStamp.h"

namespace Velmora::Host::Linux {
namespace {

using Testing::ReadFile;
using Testing::TempFolder;

TEST(FirstPaintStampTest, WritesEachEventOnceAndOnlyTheEventsThePageMayReport) {
    TempFolder folder;
    // Runs append to what earlier runs wrote.
    Testing::WriteFile(folder / "stamps.txt", "main 1.0\n");
    FirstPaintStamp stamp(folder / "stamps.txt", {});
    stamp.Mark(FirstPaintStamp::Event::Main);
    // The page names events; it cannot mark the process's own, write other text or repeat one.
    for (const char* message : {"main", "first-paint", "first-paint", "first-paint\nmain 1",
                                "../first-paint", "", "login-form", "start-input x"}) {
        stamp.MarkFromPage(message);
    }
    stamp.Mark(FirstPaintStamp::Event::LoginForm);

    const std::string text = ReadFile(folder / "stamps.txt");
    EXPECT_TRUE(
        std::regex_match(text, std::regex("main 1\\.0\nmain \\d+\\.\\d\nfirst-paint \\d+\\.\\d\n"
                                          "login-form \\d+\\.\\d\n")))
        << text;
}

}  // namespace
}  // namespace Velmora::Host::Linux
