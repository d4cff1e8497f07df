// The host's file chooser in a real web view on a private X display: a file input activated by a
// real click opens GTK's chooser, modal and transient for the view's window, with the input's
// filter and selection mode; a path entered in it reaches the input, and Escape cancels.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
// After gtest: the X11 headers define macros (None, Bool) that gtest's names would meet.
#include <gdk/gdkx.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/linux/AppWebView.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {
namespace {

// Two file inputs, each filling half of the window: a click anywhere in a half activates it.
// The page's title tells what reached it. Styles come from a sheet: the app's policy refuses
// style attributes in markup.
constexpr std::string_view kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>loading</title><link rel="stylesheet" href="chooser.css">
<script src="chooser.js" defer></script></head>
<body>
<input id="image" type="file" accept="image/png">
<input id="files" type="file" multiple>
</body></html>)";
constexpr std::string_view kSheet = R"(
body { margin: 0; }
input { position: fixed; left: 0; width: 100%; height: 50%; }
#image { top: 0; }
#files { top: 50%; }
)";
constexpr std::string_view kScript = R"(
for (const input of document.querySelectorAll('input')) {
  input.addEventListener('change', () => {
    document.title = input.id + ':' + Array.from(input.files, (file) => file.name).join(',');
  });
}
document.title = 'ready';
)";

constexpr auto kPatience = std::chrono::seconds(60);

class FileChooserDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("velmora-chooser-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "rash.png") << "\x89PNG\r\n\x1a\n";
        std::ofstream(folder / "notes.txt") << "notes\n";

        auto assets = std::make_shared<AssetCatalog>();
        assets->Add("/chooser.html", kPage);
        assets->Add("/chooser.js", kScript);
        assets->Add("/chooser.css", kSheet);
        AppWebViewOptions options;
        options.Assets = assets;
        options.StartPage = "app://velmora/chooser.html";
        options.ApiBaseAddress = "http://127.0.0.1:9/";
        view = std::make_unique<AppWebView>(std::move(options));
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 400);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(NativeAccess::View(*view)));
        gtk_widget_show_all(window);
        view->LoadStartPage();
        RunUntil("the page", [&] { return Title() == "ready"; });
    }

    void TearDown() override {
        view.reset();
        gtk_widget_destroy(window);
        std::filesystem::remove_all(folder);
    }

    std::string Title() {
        const gchar* title = webkit_web_view_get_title(NativeAccess::View(*view));
        return title != nullptr ? title : "";
    }

    // Runs the main loop until `done` holds.
    static void RunUntil(const std::string& what, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waiting for " << what;
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
    }

    // Runs xdotool with `arguments` while the main loop goes on (the window answers its input).
    static void Xdotool(std::vector<std::string> arguments) {
        std::vector<const gchar*> argv{"xdotool"};
        for (const auto& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        GError* error = nullptr;
        GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, &error);
        ASSERT_NE(process, nullptr) << error->message;
        bool finished = false;
        g_subprocess_wait_async(
            process, nullptr,
            +[](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
            &finished);
        RunUntil("xdotool " + arguments.front(), [&] { return finished; });
        EXPECT_TRUE(g_subprocess_get_successful(process)) << "xdotool " << arguments.front();
        g_object_unref(process);
    }

    static std::string Xid(GtkWidget* widget) {
        return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(widget)));
    }

    // A real click into the upper (the image input) or the lower half (the files input).
    void ClickInput(bool upper) {
        Xdotool({"mousemove", "--window", Xid(window), "200", upper ? "100" : "300", "click", "1"});
    }

    // The chooser once it is shown.
    static GtkWidget* WaitForChooser() {
        GtkWidget* chooser = nullptr;
        RunUntil("the chooser", [&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item != nullptr; item = item->next) {
                auto* widget = GTK_WIDGET(item->data);
                if (GTK_IS_FILE_CHOOSER(widget) && gtk_widget_get_mapped(widget)) chooser = widget;
            }
            g_list_free(windows);
            return chooser != nullptr;
        });
        return chooser;
    }

    static bool ChooserShown() {
        bool shown = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item != nullptr; item = item->next) {
            auto* widget = GTK_WIDGET(item->data);
            shown = shown || (GTK_IS_FILE_CHOOSER(widget) && gtk_widget_get_mapped(widget));
        }
        g_list_free(windows);
        return shown;
    }

    // Gives the chooser the keyboard; keys sent before it has taken the focus would be lost.
    static void Focus(GtkWidget* chooser) {
        Xdotool({"windowfocus", "--sync", Xid(chooser)});
        RunUntil("the chooser's focus",
                 [&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(chooser)) != FALSE; });
    }

    static GtkEntry* FocusedEntry(GtkWidget* chooser) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
        return focus != nullptr && GTK_IS_ENTRY(focus) ? GTK_ENTRY(focus) : nullptr;
    }

    // Runs the main loop until `done` holds or a few seconds have passed; tells which.
    static bool RunFor(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < until) {
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
        return done();
    }

    // Enters `path` in the chooser's location field and accepts it, as a member would: Ctrl+L,
    // the path pasted from the clipboard, Enter. The chooser fills its folder view in the
    // background and may empty the field meanwhile; the member then enters the path again.
    static void EnterPath(GtkWidget* chooser, const std::filesystem::path& path) {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), path.c_str(), -1);
        Focus(chooser);
        Xdotool({"key", "ctrl+l"});
        RunUntil("the location field", [&] { return FocusedEntry(chooser) != nullptr; });
        RunUntil("the chooser to take the path", [&] {
            Xdotool({"key", "ctrl+a", "ctrl+v"});
            if (!RunFor([&] {
                    GtkEntry* entry = FocusedEntry(chooser);
                    return entry != nullptr && path.string() == gtk_entry_get_text(entry);
                })) {
                return false;
            }
            Xdotool({"key", "Return"});
            return RunFor([] { return !ChooserShown(); });
        });
    }

    static bool Accepts(GtkFileFilter* filter, const char* mimeType, const char* name) {
        GtkFileFilterInfo info{};
        info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_MIME_TYPE |
                                                        GTK_FILE_FILTER_DISPLAY_NAME);
        info.mime_type = mimeType;
        info.display_name = name;
        return gtk_file_filter_filter(filter, &info);
    }

    std::filesystem::path folder;
    std::unique_ptr<AppWebView> view;
    GtkWidget* window = nullptr;
};

TEST_F(FileChooserDialogTest, OffersTheInputsFilterAndSelectionModeAndHandsOverTheTypedFile) {
    struct Case {
        bool Upper;
        const char* File;
        bool Multiple;
        bool Filtered;
        std::string Result;
    } cases[] = {
        {true, "rash.png", false, true, "image:rash.png"},
        {false, "notes.txt", true, false, "files:notes.txt"},
    };
    for (const auto& c : cases) {
        ClickInput(c.Upper);
        GtkWidget* chooser = WaitForChooser();
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(window)) << c.File;
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser))) << c.File;
        EXPECT_EQ(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(chooser)), c.Multiple)
            << c.File;
        GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser));
        ASSERT_EQ(g_slist_length(filters), c.Filtered ? 1u : 0u) << c.File;
        if (c.Filtered) {
            auto* filter = GTK_FILE_FILTER(filters->data);
            EXPECT_TRUE(Accepts(filter, "image/png", "rash.png"));
            EXPECT_FALSE(Accepts(filter, "text/plain", "notes.txt"));
        }
        g_slist_free(filters);

        EnterPath(chooser, folder / c.File);
        RunUntil(c.Result, [&] { return Title() == c.Result; });
        EXPECT_FALSE(ChooserShown());
    }
}

TEST_F(FileChooserDialogTest, EscapeCancelsAndTheInputCanAskAgain) {
    // The second round's click opens a chooser again only when the first request was answered.
    for (const char* round : {"first", "second"}) {
        ClickInput(true);
        GtkWidget* chooser = WaitForChooser();
        Focus(chooser);
        Xdotool({"key", "Escape"});
        RunUntil("the chooser to close", [] { return !ChooserShown(); });
        webkit_web_view_evaluate_javascript(
            NativeAccess::View(*view),
            "document.title = 'chosen:' + document.getElementById('image').files.length", -1,
            nullptr, nullptr, nullptr, nullptr, nullptr);
        RunUntil(round, [&] { return Title() == "chosen:0"; });
    }
}

}  // namespace
}  // namespace Velmora::Host::Linux
