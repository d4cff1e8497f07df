// The status icon over D-Bus, against a stand-in StatusNotifierWatcher on the test's private
// session bus (run by run-with-keyring.sh --no-keyring): registration, the host that shows it, and
// the item and its menu as a status-icon host calls them.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/StatusNotifierIcon.h"
#include "statuswatcher/StandInStatusWatcher.h"

namespace Velmora::Host::Linux {
namespace {

using Testing::StandInStatusWatcher;

// Runs the thread's main context until `done` holds; false when it still does not after `turns`
// turns of at most a tenth of a second each.
bool RunUntil(const std::function<bool()>& done, int turns = 300) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
        GSource* tick = g_timeout_source_new(100);
        g_source_set_callback(
            tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
    }
    return done();
}

class StatusNotifierIconTest : public ::testing::Test {
protected:
    std::unique_ptr<StatusNotifierIcon> NewIcon() {
        IStatusIcon::Actions actions{
            .Show = [this] { calls.push_back("show"); },
            .Hide = [this] { calls.push_back("hide"); },
            .Quit = [this] { calls.push_back("quit"); },
            .IsWindowVisible = [this] { return visible; },
            .Text = [](std::string_view key) { return "text of " + std::string(key); }};
        return std::make_unique<StatusNotifierIcon>(
            StatusNotifierIcon::Options{.Id = "org.velmora.Client",
                                        .Title = "Velmora",
                                        .IconName = "org.velmora.Client",
                                        .Do = std::move(actions)});
    }
    // Calls the icon's item as a status-icon host does, from the watcher's connection; the
    // icon answers from this thread's main context, which runs meanwhile.
    GVariant* CallItem(StandInStatusWatcher& watcher, const StatusNotifierIcon& icon,
                       const char* path, const char* interface, const char* method,
                       GVariant* arguments) {
        struct Answer {
            bool Done = false;
            GVariant* Reply = nullptr;
            std::string Error;
        } answer;
        g_dbus_connection_call(
            watcher.Connection(), icon.BusName().c_str(), path, interface, method, arguments,
            nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* answer = static_cast<Answer*>(data);
                GError* error = nullptr;
                answer->Reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (error != nullptr) answer->Error = error->message;
                g_clear_error(&error);
                answer->Done = true;
            },
            &answer);
        RunUntil([&] { return answer.Done; });
        EXPECT_TRUE(answer.Done && answer.Error.empty()) << method << ": " << answer.Error;
        return answer.Reply;
    }
    // The menu's labels in order, as GetLayout gives them ("-" for a separator).
    std::vector<std::string> MenuLabels(StandInStatusWatcher& watcher,
                                        const StatusNotifierIcon& icon) {
        const gchar* allProperties[] = {nullptr};
        GVariant* reply =
            CallItem(watcher, icon, StatusNotifierIcon::MenuPath, "com.canonical.dbusmenu",
                     "GetLayout", g_variant_new("(ii^as)", 0, -1, allProperties));
        std::vector<std::string> labels;
        if (reply == nullptr) return labels;
        GVariant* layout = g_variant_get_child_value(reply, 1);
        GVariant* children = g_variant_get_child_value(layout, 2);
        for (gsize index = 0; index < g_variant_n_children(children); ++index) {
            GVariant* boxed = g_variant_get_child_value(children, index);
            GVariant* item = g_variant_get_variant(boxed);
            GVariant* properties = g_variant_get_child_value(item, 1);
            const gchar* label = nullptr;
            labels.push_back(g_variant_lookup(properties, "label", "&s", &label) ? label : "-");
            g_variant_unref(properties);
            g_variant_unref(item);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return labels;
    }
    void Click(StandInStatusWatcher& watcher, const StatusNotifierIcon& icon, int item) {
        GVariant* reply =
            CallItem(watcher, icon, StatusNotifierIcon::MenuPath, "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", item, "clicked", g_variant_new_int32(0), 0u));
        if (reply != nullptr) g_variant_unref(reply);
    }

    std::vector<std::string> calls;
    bool visible = true;
};

TEST_F(StatusNotifierIconTest, WithAHostTheIconIsShownAndItsMenuShowsHidesAndQuits) {
    StandInStatusWatcher watcher(true);
    ASSERT_TRUE(RunUntil([&] { return watcher.IsReady(); }));
    auto icon = NewIcon();
    ASSERT_TRUE(RunUntil([&] { return icon->IsShown(); }));
    EXPECT_EQ(watcher.Items(), std::vector<std::string>{icon->BusName()});

    EXPECT_EQ(MenuLabels(watcher, *icon),
              (std::vector<std::string>{"text of Tray.Show", "text of Tray.Hide", "-",
                                        "text of Tray.Quit"}));
    Click(watcher, *icon, StatusNotifierIcon::HideItem);
    Click(watcher, *icon, StatusNotifierIcon::ShowItem);
    Click(watcher, *icon, StatusNotifierIcon::QuitItem);
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "show", "quit"}));

    // A click on the icon hides a shown window and shows a hidden one.
    calls.clear();
    for (bool shown : {true, false}) {
        visible = shown;
        GVariant* reply =
            CallItem(watcher, *icon, StatusNotifierIcon::ItemPath, "org.kde.StatusNotifierItem",
                     "Activate", g_variant_new("(ii)", 0, 0));
        if (reply != nullptr) g_variant_unref(reply);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(StatusNotifierIconTest, TheIconIsShownOnlyOnceAHostIsThereAndNotAfterTheWatcherLeft) {
    auto icon = NewIcon();
    int changes = 0;
    auto subscription = icon->ShownChanged().Subscribe([&] { ++changes; });
    {
        // The watcher starts after the client and has no host yet: registered, not shown.
        StandInStatusWatcher watcher(false);
        ASSERT_TRUE(RunUntil([&] { return !watcher.Items().empty(); }));
        RunUntil([] { return false; }, 10);  // gives a wrong answer time to arrive
        EXPECT_FALSE(icon->IsShown());

        watcher.RegisterHost();
        ASSERT_TRUE(RunUntil([&] { return icon->IsShown(); }));
        EXPECT_EQ(changes, 1);
    }
    ASSERT_TRUE(RunUntil([&] { return !icon->IsShown(); }));
    EXPECT_EQ(changes, 2);
}

TEST(StatusNotifierIconWithoutBusTest, WithoutAWatcherNothingIsShown) {
    StatusNotifierIcon icon({.Id = "id", .Title = "t", .IconName = "i", .Do = {}});
    for (int turn = 0; turn < 10; ++turn) g_main_context_iteration(nullptr, FALSE);
    EXPECT_FALSE(icon.IsShown());
}

}  // namespace
}  // namespace Velmora::Host::Linux
