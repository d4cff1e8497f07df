/*
 * Starts the launch without blocking and reports its outcome through a task. The completion object
 * lives on the heap and travels through GIO as callback data until OnLaunched completes it.
 */
#include "host/linux/GioUriLauncher.h"

#include <gio/gio.h>

#include <stdexcept>

#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {

namespace {

using Completion = Runtime::TaskCompletionSource<>;

void OnLaunched(GObject*, GAsyncResult* result, gpointer data) {
    // Takes ownership back, so the completion is freed on success and failure alike.
    std::unique_ptr<Completion> completion(static_cast<Completion*>(data));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        completion->SetResult();
        return;
    }
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    completion->SetException(
        std::make_exception_ptr(std::runtime_error("cannot open the address: " + message)));
}

}  // namespace

Runtime::Task<> GioUriLauncher::LaunchAsync(std::string uri) {
    auto* completion = new Completion();
    // Fetched before the launch, since from then on the callback owns the completion.
    auto task = completion->Task();
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, OnLaunched, completion);
    return task;
}

}  // namespace Velmora::Host::Linux
