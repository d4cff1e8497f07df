// The stand-in StatusNotifierWatcher as a program, for journeys in the real window:
//
//   velmora-test-status-watcher [--host]
//
// It serves on the session bus until it is stopped, reporting a status-icon host with --host,
// and prints "ready" once it owns the watcher's name and "item <name>" for each item registered.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

#include "statuswatcher/StandInStatusWatcher.h"

int main(int argc, char** argv) {
    const bool host = argc > 1 && std::strcmp(argv[1], "--host") == 0;
    Velmora::Testing::StandInStatusWatcher watcher(host);
    GMainContext* context = g_main_context_default();
    bool announced = false;
    std::size_t reported = 0;
    for (;;) {
        g_main_context_iteration(context, TRUE);
        if (!announced && watcher.IsReady()) {
            announced = true;
            std::printf("ready\n");
        }
        while (reported < watcher.Items().size()) {
            std::printf("item %s\n", watcher.Items()[reported++].c_str());
        }
        std::fflush(stdout);
    }
}
