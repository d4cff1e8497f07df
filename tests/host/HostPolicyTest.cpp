#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/linux/AppResponseHeaders.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/AudioTestSource.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/ContentSecurityPolicy.h"
#include "host/linux/DownloadPolicy.h"
#include "host/linux/DownloadTarget.h"
#include "host/linux/HostOptions.h"
#include "host/linux/NavigationPolicy.h"
#include "host/linux/PermissionPolicy.h"
#include "host/linux/RestartRequest.h"

namespace Velmora::Host::Linux {
namespace {

using enum NavigationVerdict;
using enum NavigationTarget;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct NavigationCase {
    const char* Uri;
    NavigationTarget Target;
    NavigationVerdict AppView;
    NavigationVerdict BrowserView;
};

TEST(NavigationPolicyTest, KeepsEachViewWhereItBelongs) {
    const NavigationCase cases[] = {
        {"app://velmora/index.html", CurrentView, Allow, Refuse},
        {"app://velmora/chat?thread=3#end", CurrentView, Allow, Refuse},
        {"APP://Velmora/index.html", CurrentView, Allow, Refuse},
        {"app://velmora/index.html", NewWindow, Refuse, Refuse},
        {"app://other/index.html", CurrentView, Refuse, Refuse},
        {"app://velmora:8080/index.html", CurrentView, Refuse, Refuse},
        {"blob:app://velmora/5b1f7c2e", CurrentView, Allow, Refuse},
        {"blob:https://example.org/5b1f7c2e", CurrentView, Refuse, Refuse},
        {"https://example.org/", CurrentView, OpenInBrowser, Allow},
        {"https://example.org/", NewWindow, OpenInBrowser, OpenInBrowser},
        {"HTTPS://example.org/a?b", CurrentView, OpenInBrowser, Allow},
        {"http://example.org/", CurrentView, Refuse, Refuse},
        {"http://example.org/", NewWindow, Refuse, Refuse},
        {"javascript:alert(1)", CurrentView, Refuse, Refuse},
        {"javascript:alert(1)", NewWindow, Refuse, Refuse},
        {"file:///etc/passwd", CurrentView, Refuse, Refuse},
        {"data:text/html,<b>x</b>", CurrentView, Refuse, Refuse},
        {"mailto:someone@example.org", NewWindow, Refuse, Refuse},
        {"about:blank", CurrentView, Refuse, Allow},
        {"https:///no-host", CurrentView, Refuse, Refuse},
        {"https://user:secret@example.org/", CurrentView, Refuse, Allow},
        {"https://user@example.org/", NewWindow, Refuse, Refuse},
        {"/relative/path", CurrentView, Refuse, Refuse},
        {"", CurrentView, Refuse, Refuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavigationPolicy::ForAppView(c.Uri, c.Target), c.AppView) << c.Uri;
        EXPECT_EQ(NavigationPolicy::ForBrowserView(c.Uri, c.Target), c.BrowserView) << c.Uri;
    }
}

TEST(NavigationPolicyTest, TakesOnlyClickedLinksAndNewWindowsFromAGestureAsTheUsers) {
    struct Case {
        NavigationTarget Target;
        NavigationCause Cause;
        bool FromUser;
    };
    const Case cases[] = {
        {CurrentView, {.UserGesture = true, .LinkClick = true}, true},
        {NewWindow, {.UserGesture = true, .LinkClick = true}, true},
        {NewWindow, {.UserGesture = true}, true},     // window.open from a click handler
        {CurrentView, {.UserGesture = true}, false},  // location.href set from a click handler
        {CurrentView, {.LinkClick = true}, false},    // link.click() from a script
        {NewWindow, {}, false},
        {CurrentView, {}, false},  // a script, a refresh
        {CurrentView, {.UserGesture = true, .LinkClick = true, .Redirect = true}, false},
        {NewWindow, {.UserGesture = true, .Redirect = true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavigationPolicy::IsFromUser(c.Target, c.Cause), c.FromUser)
            << "new window " << (c.Target == NewWindow) << " gesture " << c.Cause.UserGesture
            << " click " << c.Cause.LinkClick << " redirect " << c.Cause.Redirect;
    }
}

class RecordingLauncher : public IUriLauncher {
public:
    Runtime::Task<> LaunchAsync(std::string uri) override {
        Launched.push_back(std::move(uri));
        return Runtime::CompletedTask();
    }
    std::vector<std::string> Launched;
};

TEST(BrowserLauncherTest, OpensOnlyHttpsAddressesTheUserAskedFor) {
    using enum BrowserLauncher::Outcome;
    struct Case {
        const char* Uri;
        bool FromUser;
        BrowserLauncher::Outcome Outcome;
    };
    const Case cases[] = {
        {"https://example.org/a", true, Launched},
        {"https://example.org/a", false, NotFromTheUser},
        {"https://user:secret@example.org/", true, HasUserInformation},
        {"https://user@example.org/", true, HasUserInformation},
        {"https://@example.org/", true, HasUserInformation},
        {"http://example.org/", true, NotHttps},
        {"javascript:alert(1)", true, NotHttps},
        {"https:///no-host", true, NotHttps},
        {"", true, NotHttps},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<RecordingLauncher>();
        BrowserLauncher launcher(recorder);
        EXPECT_EQ(launcher.Open(c.Uri, c.FromUser), c.Outcome) << c.Uri;
        EXPECT_EQ(recorder->Launched.size(), c.Outcome == Launched ? 1u : 0u) << c.Uri;
    }
}

TEST(BrowserLauncherTest, LaunchesNoMoreOftenThanTheLimit) {
    using enum BrowserLauncher::Outcome;
    auto recorder = std::make_shared<RecordingLauncher>();
    auto now = std::chrono::steady_clock::time_point{};
    BrowserLauncher launcher(recorder, {.Launches = 2, .Window = std::chrono::seconds(10)},
                             [&now] { return now; });
    EXPECT_EQ(launcher.Open("https://example.org/1", true), Launched);
    now += std::chrono::seconds(1);
    EXPECT_EQ(launcher.Open("https://example.org/2", true), Launched);
    EXPECT_EQ(launcher.Open("https://example.org/3", true), TooMany);
    now += std::chrono::seconds(8);
    EXPECT_EQ(launcher.Open("https://example.org/4", true), TooMany);
    now += std::chrono::seconds(1);  // the first launch left the window
    EXPECT_EQ(launcher.Open("https://example.org/5", true), Launched);
    EXPECT_EQ(launcher.Open("https://example.org/6", true), TooMany);
    // Refused requests take no slot.
    now += std::chrono::seconds(20);
    EXPECT_EQ(launcher.Open("https://example.org/7", false), NotFromTheUser);
    EXPECT_EQ(launcher.Open("https://example.org/8", true), Launched);
    EXPECT_EQ(launcher.Open("https://example.org/9", true), Launched);
    EXPECT_EQ(recorder->Launched,
              (std::vector<std::string>{"https://example.org/1", "https://example.org/2",
                                        "https://example.org/5", "https://example.org/8",
                                        "https://example.org/9"}));
}

TEST(PermissionPolicyTest, GrantsOnlyTheMicrophoneToTheAppPageWhileARecordingStarts) {
    const struct {
        PermissionKind Kind;
        const char* Page;
        bool GateOpen;
        bool Granted;
    } cases[] = {
        {PermissionKind::Microphone, "app://velmora/chat", true, true},
        {PermissionKind::Microphone, "app://velmora/chat", false, false},
        {PermissionKind::Microphone, "https://example.org/", true, false},
        {PermissionKind::Microphone, "", true, false},
        {PermissionKind::Camera, "app://velmora/chat", true, false},
        {PermissionKind::Other, "app://velmora/chat", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PermissionPolicy::Allows(c.Kind, c.Page, c.GateOpen), c.Granted)
            << c.Page << " " << c.GateOpen;
    }
}

TEST(ContentSecurityPolicyTest, AllowsScriptsFromTheAppAndConnectionsToTheApi) {
    const auto policy = ContentSecurityPolicy::ForApiBaseAddress("http://127.0.0.1:5080/api/");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
    EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:5080;"), std::string::npos);
    EXPECT_NE(policy.find("font-src 'self';"), std::string::npos);
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
    // The host page's <base href="/"> must hold, or in-app links resolve against the page file.
    EXPECT_NE(policy.find("base-uri 'self';"), std::string::npos);
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
    // No inline code and no inline styles (components' styles go through the CSSOM).
    EXPECT_EQ(policy.find("'unsafe-inline'"), std::string::npos);
    EXPECT_NE(policy.find("style-src 'self';"), std::string::npos);
    // Images only from the app, data:, blob: and the origins that serve them: by default the
    // API; any https address would let a script send what it read anywhere.
    EXPECT_NE(policy.find("img-src 'self' data: blob: http://127.0.0.1:5080;"), std::string::npos);
    EXPECT_EQ(policy.find("https:"), std::string::npos);

    EXPECT_NE(ContentSecurityPolicy::ForApiBaseAddress("https://API.example.org/")
                  .find("connect-src 'self' https://api.example.org;"),
              std::string::npos);
    for (const char* bad : {"", "api.example.org", "/api/", "ftp://example.org/", "https://"}) {
        EXPECT_THROW(ContentSecurityPolicy::ForApiBaseAddress(bad), std::invalid_argument) << bad;
        EXPECT_THROW(ContentSecurityPolicy::ForApiBaseAddress("https://api.example.org/", {bad}),
                     std::invalid_argument)
            << bad;
    }
}

TEST(ContentSecurityPolicyTest, ImagesComeFromTheConfiguredOriginsInsteadOfTheApi) {
    const auto policy = ContentSecurityPolicy::ForApiBaseAddress(
        "https://api.example.org/",
        {"https://images.example.org/uploads/", "https://cdn.example.org:8443",
         "https://IMAGES.example.org/covers/"});
    EXPECT_NE(policy.find("img-src 'self' data: blob: https://images.example.org "
                          "https://cdn.example.org:8443;"),
              std::string::npos)
        << policy;
}

TEST(DownloadPolicyTest, SavesOnlyDataTheAppPageMade) {
    struct Case {
        bool FromAppView;
        const char* Uri;
        bool Accepted;
    };
    const Case cases[] = {
        {true, "blob:app://velmora/5b1f7c2e", true},
        {false, "blob:app://velmora/5b1f7c2e", false},
        {true, "app://velmora/index.html", false},
        {true, "app://velmora/_velmora/binary/0123", false},
        {true, "blob:https://example.org/5b1f7c2e", false},
        {true, "https://example.org/report.pdf", false},
        {false, "https://example.org/report.pdf", false},
        {true, "data:text/plain,x", false},
        {true, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadPolicy::Accepts(c.FromAppView, c.Uri), c.Accepted)
            << c.Uri << " from the app view " << c.FromAppView;
    }
}

TEST(DownloadTargetTest, ReducesSuggestionsToPlainFileNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\x\\notes.txt", "notes.txt"},
        {".bashrc", "bashrc"},
        {"...", "download"},
        {"", "download"},
        {"folder/", "download"},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {"  spaced name.pdf  ", "spaced name.pdf"},
    };
    for (const auto& [suggested, expected] : cases) {
        EXPECT_EQ(DownloadTarget::SafeFileName(suggested), expected) << suggested;
    }
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "\xC3\xA9";  // 300 bytes of "é"
    const auto cut = DownloadTarget::SafeFileName(longName + ".pdf");
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 2, 0u) << "a UTF-8 sequence was split";
}

TEST(DownloadTargetTest, NeverReplacesAnExistingFile) {
    const auto folder = std::filesystem::temp_directory_path() / "velmora-download-target-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(DownloadTarget::Choose(folder, "a.pdf"), folder / "a.pdf");
    std::ofstream(folder / "a.pdf") << "x";
    std::ofstream(folder / "a (1).pdf") << "x";
    EXPECT_EQ(DownloadTarget::Choose(folder, "a.pdf"), folder / "a (2).pdf");
    std::filesystem::remove_all(folder);
}

// The name was free when it was chosen, and a file of that name appeared before the save: the
// save never replaces it, whichever way the file system lets it put the file down, and the
// download goes under the next free name.
TEST(DownloadTargetTest, ASaveNeverReplacesAFileThatAppearedAfterTheNameWasChosen) {
    using Method = DownloadTarget::PlaceMethod;
    const auto folder = std::filesystem::temp_directory_path() / "velmora-download-race-test";
    for (const auto method : {Method::RenameNoReplace, Method::HardLink, Method::ExclusiveCopy}) {
        SCOPED_TRACE(static_cast<int>(method));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / ".staging");
        const auto staged = folder / ".staging" / "a.pdf";
        std::ofstream(staged) << "download";
        const auto chosen = DownloadTarget::Choose(folder, "a.pdf");
        ASSERT_EQ(chosen, folder / "a.pdf");
        std::ofstream(chosen) << "member's file";

        EXPECT_FALSE(DownloadTarget::Place(staged, chosen, method));
        EXPECT_EQ(ReadAll(chosen), "member's file");
        EXPECT_TRUE(std::filesystem::exists(staged));

        EXPECT_TRUE(DownloadTarget::Place(staged, folder / "b.pdf", method));
        EXPECT_EQ(ReadAll(folder / "b.pdf"), "download");
        EXPECT_FALSE(std::filesystem::exists(staged));
    }
    std::ofstream(folder / ".staging" / "a.pdf") << "download";
    EXPECT_EQ(DownloadTarget::MoveInto(folder / ".staging" / "a.pdf", folder, "a.pdf"),
              folder / "a (1).pdf");
    EXPECT_EQ(ReadAll(folder / "a (1).pdf"), "download");
    EXPECT_EQ(ReadAll(folder / "a.pdf"), "member's file");
    std::filesystem::remove_all(folder);
}

// The restart after an installed update replaces the process with the installed program, and only
// when it was asked for; a program that cannot be started leaves a console line.
TEST(RestartRequestTest, ReplacesTheProcessOnlyWhenAsked) {
    struct Case {
        const char* Program;
        bool Requested;
        int ExitCode;  // 0: /bin/true ran; 3: ExecIfRequested returned
    };
    const Case cases[] = {
        {"/bin/true", true, 0}, {"/bin/true", false, 3}, {"/nonexistent", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Program) + (c.Requested ? " asked" : " not asked"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RestartRequest restart(c.Program);
            if (c.Requested) restart.Request();
            std::ostringstream console;
            restart.ExecIfRequested(console);
            // 3 when a failed start was written, and only then.
            ::_exit(console.str().empty() != c.Requested ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.ExitCode);
    }
}

TEST(AssetCatalogTest, FindsFilesWithTheirContentTypes) {
    AssetCatalog catalog;
    catalog.Add("/index.html", "<html>");
    catalog.Add("/app.js", "js");
    EXPECT_EQ(catalog.Find("/")->Content, "<html>");
    EXPECT_EQ(catalog.Find("/index.html")->ContentType, "text/html; charset=utf-8");
    EXPECT_EQ(catalog.Find("/app.js")->ContentType, "text/javascript; charset=utf-8");
    EXPECT_FALSE(catalog.Find("/missing.js"));
    // Routes of the app load the host page; missing files stay missing.
    for (const char* route : {"/chat", "/chat/42", "/resources/", "/settings?tab=1"}) {
        EXPECT_EQ(catalog.FindOrHostPage(route)->Content, "<html>") << route;
    }
    EXPECT_FALSE(catalog.FindOrHostPage("/missing.js"));
    EXPECT_FALSE(catalog.FindOrHostPage("/assets/missing.png"));
    EXPECT_EQ(AssetCatalog::ContentTypeFor("/fonts/Inter.WOFF2"), "font/woff2");
    EXPECT_EQ(AssetCatalog::ContentTypeFor("/noextension"), "application/octet-stream");
}

TEST(AppResponseHeadersTest, EveryAnswerCarriesItsTypeAndThePolicy) {
    const auto headers = AppResponseHeaders::For("text/css; charset=utf-8", "default-src 'none'");
    const AppResponseHeaders::Headers expected = {
        {"Content-Type", "text/css; charset=utf-8"},
        {"Content-Security-Policy", "default-src 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
    };
    EXPECT_EQ(headers, expected);
}

TEST(AppResponseHeadersTest, ServesBinaryDataAsBytesUnlessItCanOnlyBeDisplayed) {
    const std::pair<const char*, const char*> cases[] = {
        {"image/png", "image/png"},
        {"IMAGE/JPEG", "image/jpeg"},
        {"image/webp; q=1", "image/webp"},
        {"audio/mpeg", "audio/mpeg"},
        {"video/mp4", "video/mp4"},
        {"text/html", "application/octet-stream"},
        {"text/html; charset=utf-8", "application/octet-stream"},
        {"image/svg+xml", "application/octet-stream"},
        {"application/xhtml+xml", "application/octet-stream"},
        {"text/javascript", "application/octet-stream"},
        {"text/css", "application/octet-stream"},
        {"application/pdf", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"image/png\r\nX-Evil: 1", "application/octet-stream"},
    };
    for (const auto& [declared, served] : cases) {
        EXPECT_EQ(AppResponseHeaders::BinaryDataType(declared), served) << declared;
    }
}

TEST(HostOptionsTest, TakesAutomationAndKeepsTheRest) {
    const char* argv[] = {"/usr/bin/velmora", "--automation", "--started-at-login"};
    const auto options = HostOptions::Parse(3, argv);
    EXPECT_TRUE(options.Automation);
    EXPECT_EQ(options.Remaining,
              (std::vector<std::string>{"/usr/bin/velmora", "--started-at-login"}));
    EXPECT_FALSE(HostOptions::Parse(1, argv).Automation);
}

TEST(HostOptionsTest, IgnoresAutomationInABuildWithoutIt) {
    const char* argv[] = {"/usr/bin/velmora", "--automation", "--started-at-login"};
    const auto options = HostOptions::Parse(3, argv, false);
    EXPECT_FALSE(options.Automation);
    EXPECT_EQ(options.Remaining,
              (std::vector<std::string>{"/usr/bin/velmora", "--started-at-login"}));
    EXPECT_EQ(HostOptions::AutomationBuiltIn, VELMORA_TEST_AUTOMATION_OPTION != 0)
        << "automation is built in exactly when the build's option asks for it";
}

TEST(AudioTestSourceTest, OnlyBuildsWithAutomationTakeATestSource) {
    using Kind = AudioTestSource::Kind;
    struct Case {
        const char* Value;
        bool AutomationBuiltIn;
        Kind Expected;
    };
    const Case cases[] = {
        {"1", true, Kind::HostTone}, {"page", true, Kind::PageDevices}, {nullptr, true, Kind::None},
        {"", true, Kind::None},      {"0", true, Kind::None},           {"PAGE", true, Kind::None},
        {"1", false, Kind::None},    {"page", false, Kind::None},
    };
    for (const auto& [value, builtIn, expected] : cases) {
        EXPECT_EQ(AudioTestSource::Parse(value, builtIn), expected)
            << (value ? value : "(unset)") << " built in: " << builtIn;
    }
}

// The release preset must not turn on an option that only test and development builds may
// carry, neither by itself nor through a preset it inherits from (unset, each option is off).
TEST(HostOptionsTest, TheReleasePresetLeavesTheTestOnlyOptionsOff) {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "CTest sets VELMORA_SOURCE_DIR";
    std::ifstream file(std::filesystem::path(source) / "CMakePresets.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto presets = boost::json::parse(text.str()).at("configurePresets").as_array();
    auto find = [&](std::string_view name) -> const boost::json::object& {
        for (const auto& preset : presets) {
            if (preset.at("name").as_string() == name) return preset.as_object();
        }
        throw std::runtime_error("no preset " + std::string(name));
    };
    for (const std::string_view option :
         {"VELMORA_AUTOMATION", "VELMORA_TRUST_TEST_KEY", "VELMORA_LOOPBACK_UPDATES"}) {
        std::optional<std::string> value;
        for (const auto* preset = &find("release"); preset != nullptr && !value;) {
            const auto& cache = preset->at("cacheVariables").as_object();
            if (cache.contains(option)) value = cache.at(option).as_string();
            preset =
                preset->contains("inherits") ? &find(preset->at("inherits").as_string()) : nullptr;
        }
        EXPECT_EQ(value.value_or("OFF"), "OFF") << option;
    }
}

}  // namespace
}  // namespace Velmora::Host::Linux
