#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/linux/AssetCatalog.h"
#include "host/linux/ContentSecurityPolicy.h"
#include "host/linux/DownloadTarget.h"
#include "host/linux/HostOptions.h"
#include "host/linux/NavigationPolicy.h"
#include "host/linux/PermissionPolicy.h"

namespace Velmora::Host::Linux {
namespace {

using enum NavigationVerdict;
using enum NavigationTarget;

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
        {"/relative/path", CurrentView, Refuse, Refuse},
        {"", CurrentView, Refuse, Refuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavigationPolicy::ForAppView(c.Uri, c.Target), c.AppView) << c.Uri;
        EXPECT_EQ(NavigationPolicy::ForBrowserView(c.Uri, c.Target), c.BrowserView) << c.Uri;
    }
}

TEST(PermissionPolicyTest, GrantsOnlyTheMicrophoneToTheAppPage) {
    EXPECT_TRUE(PermissionPolicy::Allows(PermissionKind::Microphone, "app://velmora/chat"));
    EXPECT_FALSE(PermissionPolicy::Allows(PermissionKind::Microphone, "https://example.org/"));
    EXPECT_FALSE(PermissionPolicy::Allows(PermissionKind::Microphone, ""));
    EXPECT_FALSE(PermissionPolicy::Allows(PermissionKind::Camera, "app://velmora/chat"));
    EXPECT_FALSE(PermissionPolicy::Allows(PermissionKind::Other, "app://velmora/chat"));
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
    // Inline code is never allowed; only inline style attributes are.
    EXPECT_EQ(policy.find("'unsafe-inline'"), policy.rfind("'unsafe-inline'"));
    EXPECT_NE(policy.find("style-src-attr 'unsafe-inline'"), std::string::npos);

    EXPECT_NE(ContentSecurityPolicy::ForApiBaseAddress("https://API.example.org/")
                  .find("connect-src 'self' https://api.example.org;"),
              std::string::npos);
    for (const char* bad : {"", "api.example.org", "/api/", "ftp://example.org/", "https://"}) {
        EXPECT_THROW(ContentSecurityPolicy::ForApiBaseAddress(bad), std::invalid_argument) << bad;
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

TEST(HostOptionsTest, TakesAutomationAndKeepsTheRest) {
    const char* argv[] = {"/usr/bin/velmora", "--automation", "--started-at-login"};
    const auto options = HostOptions::Parse(3, argv);
    EXPECT_TRUE(options.Automation);
    EXPECT_EQ(options.Remaining,
              (std::vector<std::string>{"/usr/bin/velmora", "--started-at-login"}));
    EXPECT_FALSE(HostOptions::Parse(1, argv).Automation);
}

}  // namespace
}  // namespace Velmora::Host::Linux
