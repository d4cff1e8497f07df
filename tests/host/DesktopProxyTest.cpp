// Requests go through the proxy the desktop's settings name, as GIO's resolver reads them: the
// GNOME proxy settings in GSettings' memory back end (the test's environment selects it and a
// GNOME desktop), loopback servers as proxies and as the site.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "host/linux/GioProxyResolver.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/ProxyResolution.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "support/LoopbackServer.h"

namespace Velmora::Host::Linux {
namespace {

// A loopback server that answers every request itself with its name, keeping the request target
// (absolute for a proxied request) and the proxy credentials it was sent. One that asks for
// credentials answers 407 to a request without them, as a proxy does.
class NamedServer {
public:
    explicit NamedServer(std::string name, bool asksForCredentials = false)
        : name_(std::move(name)) {
        server_.Server().Get(".*", [this, asksForCredentials](const httplib::Request& request,
                                                              httplib::Response& response) {
            std::lock_guard lock(mutex_);
            target_ = request.target;
            authorization_ = request.get_header_value("Proxy-Authorization");
            if (asksForCredentials && authorization_.empty()) {
                response.status = 407;
                response.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
                return;
            }
            response.set_content(name_, "text/plain");
        });
        server_.Start();
    }
    int Port() const { return server_.Port(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::string Target() {
        std::lock_guard lock(mutex_);
        return target_;
    }
    std::string Authorization() {
        std::lock_guard lock(mutex_);
        return authorization_;
    }

private:
    std::string name_;
    Testing::LoopbackServer server_;
    std::mutex mutex_;
    std::string target_;
    std::string authorization_;
};

class DesktopProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::ProxyResolution::SetResolver(std::make_shared<GioProxyResolver>());
        proxy_ = g_settings_new("org.gnome.system.proxy");
        http_ = g_settings_get_child(proxy_, "http");
        const gchar* none[] = {nullptr};
        g_settings_set_strv(proxy_, "ignore-hosts", none);
    }
    void TearDown() override {
        Runtime::ProxyResolution::SetResolver(nullptr);
        ::unsetenv("http_proxy");
        g_settings_reset(proxy_, "mode");
        g_object_unref(http_);
        g_object_unref(proxy_);
        Settle();
    }
    // The desktop's proxy: "none", or "manual" with the HTTP proxy at `port`.
    void UseDesktopProxy(const char* mode, int port = 0, const char* user = nullptr,
                         const char* password = nullptr) {
        g_settings_set_string(proxy_, "mode", mode);
        g_settings_set_string(http_, "host", "127.0.0.1");
        g_settings_set_int(http_, "port", port);
        g_settings_set_boolean(http_, "use-authentication", user != nullptr);
        g_settings_set_string(http_, "authentication-user", user != nullptr ? user : "");
        g_settings_set_string(http_, "authentication-password",
                              password != nullptr ? password : "");
        Settle();
    }
    // Delivers the settings' change notices, as the client's main loop does.
    static void Settle() {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    std::string Get(const std::string& url) {
        Runtime::HttpClient client;
        return dispatcher_.RunUntilComplete(client.GetStringAsync(url), std::chrono::seconds(20));
    }

    Runtime::RunLoopDispatcher dispatcher_;
    GSettings* proxy_ = nullptr;
    GSettings* http_ = nullptr;
    NamedServer site_{"site"};
};

TEST_F(DesktopProxyTest, RequestsFollowTheDesktopsProxyUnlessTheEnvironmentNamesOne) {
    NamedServer desktopProxy("desktop proxy", true);
    NamedServer environmentProxy("environment proxy");
    const auto page = site_.Url("/page");

    UseDesktopProxy("manual", desktopProxy.Port(), "ann", "s3cret");
    EXPECT_EQ(Get(page), "desktop proxy");
    EXPECT_EQ(desktopProxy.Target(), page) << "an absolute target is a proxied request";
    EXPECT_EQ(desktopProxy.Authorization(), "Basic YW5uOnMzY3JldA==");  // ann:s3cret

    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(environmentProxy.Port())).c_str(),
             1);
    EXPECT_EQ(Get(page), "environment proxy");
    ::unsetenv("http_proxy");

    UseDesktopProxy("none");
    EXPECT_EQ(Get(page), "site");
}

TEST_F(DesktopProxyTest, AFailingProxyNeverShowsItsCredentials) {
    int closedPort = 0;
    {
        NamedServer gone("gone");
        closedPort = gone.Port();
    }
    UseDesktopProxy("manual", closedPort, "ann", "s3cret");
    try {
        Get(site_.Url("/page"));
        FAIL() << "the request went past a proxy that is not there";
    } catch (const Runtime::HttpRequestException& error) {
        EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << error.what();
    }
}

TEST(GioProxyResolverTest, GivesLibcurlTheProxiesItCanUse) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"direct://", ""},
        {"http://u:p@proxy.example:3128", "http://u:p@proxy.example:3128"},
        {"https://proxy.example:443", "https://proxy.example:443"},
        {"socks://proxy.example:1080", "socks5h://proxy.example:1080"},
        {"socks5://proxy.example:1080", "socks5h://proxy.example:1080"},
        {"socks4a://proxy.example:1080", "socks4a://proxy.example:1080"},
        {"ftp://proxy.example:21", std::nullopt},
        {"proxy.example", std::nullopt},
    };
    for (const auto& [gio, curl] : cases) EXPECT_EQ(GioProxyResolver::ForCurl(gio), curl) << gio;
}

}  // namespace
}  // namespace Velmora::Host::Linux
