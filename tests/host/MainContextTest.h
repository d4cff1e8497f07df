#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "host/linux/GLibDispatcher.h"

namespace Velmora::Host::Linux {

// A test on a private GLib main context, made the test thread's default with a GLibDispatcher on
// it, and iterated by hand.
class MainContextTest : public ::testing::Test {
protected:
    MainContextTest() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_);
        dispatcher_.emplace();
    }
    ~MainContextTest() override {
        dispatcher_.reset();
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }

    // Iterates the context until `done()`; fails after ten seconds.
    template <class Done>
    void IterateUntil(Done done) {
        const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        while (!done() && g_get_monotonic_time() < deadline)
            g_main_context_iteration(context_, TRUE);
        ASSERT_TRUE(done());
    }

    GMainContext* context_;
    std::optional<GLibDispatcher> dispatcher_;
};

}  // namespace Velmora::Host::Linux
