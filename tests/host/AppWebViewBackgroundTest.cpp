// The app view's own background in a real web view on a private X display: it is the kept
// theme's from its creation on, before any page loads, and follows a new choice. (Once a page
// with a colour scheme has loaded, WebKit paints its own canvas under it, so what the view shows
// before the load can only be read here.)
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "HostTestSupport.h"
#include "host/linux/AppWebView.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/DisplayTheme.h"
#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {
namespace {

using Testing::TempFolder;

GdkRGBA Parsed(std::string_view text) {
    GdkRGBA color{};
    EXPECT_TRUE(gdk_rgba_parse(&color, std::string(text).c_str())) << text;
    return color;
}

std::string Text(const GdkRGBA& color) {
    gchar* text = gdk_rgba_to_string(&color);
    std::string copy(text);
    g_free(text);
    return copy;
}

class AppWebViewBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

    std::unique_ptr<AppWebView> ViewWith(const std::string& keptTheme) {
        auto preferences = std::make_shared<PreferencesFile>(folder / "preferences.json");
        theme = std::make_shared<DisplayTheme>(preferences);
        theme->Choose(keptTheme);
        AppWebViewOptions options;
        options.Assets = std::make_shared<AssetCatalog>();
        options.StartPage = "app://velmora/index.html";
        options.ApiBaseAddress = "http://127.0.0.1:9/";
        options.Theme = theme;
        return std::make_unique<AppWebView>(std::move(options));
    }

    static GdkRGBA Background(AppWebView& view) {
        GdkRGBA color{};
        webkit_web_view_get_background_color(NativeAccess::View(view), &color);
        return color;
    }

    TempFolder folder;
    std::shared_ptr<DisplayTheme> theme;
};

TEST_F(AppWebViewBackgroundTest, IsTheKeptThemesBeforeAnyLoadAndFollowsANewChoice) {
    auto view = ViewWith("dark");
    EXPECT_EQ(Text(Background(*view)), Text(Parsed(DisplayTheme::DarkBackground)));

    theme->Choose("light");
    EXPECT_EQ(Text(Background(*view)), Text(Parsed(DisplayTheme::LightBackground)));
}

}  // namespace
}  // namespace Velmora::Host::Linux
