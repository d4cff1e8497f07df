#include "host/linux/GLibDispatcher.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>

#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

namespace {

using Work = std::function<void()>;

gboolean RunOnce(gpointer data) {
    auto& work = *static_cast<Work*>(data);
    try {
        work();
    } catch (...) {
        // Posted work has no caller to report to; losing the main loop over it would be worse.
        Runtime::ReportUnobservedTaskException("work posted to the UI thread",
                                               std::current_exception());
    }
    return G_SOURCE_REMOVE;
}

void DeleteWork(gpointer data) {
    delete static_cast<Work*>(data);
}

}  // namespace

struct GLibDispatcher::Context {
    GMainContext* Main;
    Context() : Main(g_main_context_ref_thread_default()) {}
    ~Context() { g_main_context_unref(Main); }

    void Attach(GSource* source, Work work) const {
        g_source_set_callback(source, RunOnce, new Work(std::move(work)), DeleteWork);
        g_source_attach(source, Main);
        g_source_unref(source);
    }
};

GLibDispatcher::GLibDispatcher()
    : context_(std::make_unique<Context>()), owner_(std::this_thread::get_id()), scope_(this) {}

GLibDispatcher::~GLibDispatcher() {
    Disconnect();
}

void GLibDispatcher::Post(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    // Default priority, not idle priority: posted work must not wait behind drawing and input.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    context_->Attach(source, std::move(work));
}

void GLibDispatcher::PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // GLib counts a time-out in 32 bits of milliseconds (about 49 days): a longer delay waits
    // that long, then posts the rest through the link (dropped if the dispatcher is gone).
    constexpr std::chrono::milliseconds longest(G_MAXUINT);
    if (delay > longest) {
        auto rest = [link = Link(), rest = delay - longest, work = std::move(work)]() mutable {
            link->PostAfter(rest, std::move(work));
        };
        context_->Attach(g_timeout_source_new(G_MAXUINT), std::move(rest));
        return;
    }
    const auto milliseconds = std::max<std::int64_t>(delay.count(), 0);
    context_->Attach(g_timeout_source_new(static_cast<guint>(milliseconds)), std::move(work));
}

bool GLibDispatcher::IsCurrentThread() const {
    return std::this_thread::get_id() == owner_;
}

}  // namespace Velmora::Host::Linux
