/*
 * Wraps a GtkApplication and owns the single main window. Run keeps the start handler and enters
 * GLib's main loop; the first activation calls that handler, which can create the window through
 * CreateMainWindow, and each activation then shows the window if there is one. Quit ends the loop,
 * which lets Run return.
 */
#include "host/linux/LinuxApplication.h"

#include <stdexcept>

#include "host/linux/GLibDispatcher.h"
#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {

struct LinuxApplication::Impl {
    ApplicationOptions Options;
    GLibDispatcher Dispatcher;
    GtkApplication* Application = nullptr;
    StartHandler Start;
    bool Started = false;

    explicit Impl(ApplicationOptions options) : Options(std::move(options)) {}
};

LinuxApplication::LinuxApplication(ApplicationOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    // Under automation each launch is an instance of its own instead of handing over to one
    // already running.
    const auto flags =
        impl_->Options.Automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    impl_->Application = gtk_application_new(impl_->Options.ApplicationId.c_str(), flags);
    // "activate" comes at the first start and whenever another launch hands over to us.
    g_signal_connect(impl_->Application, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                         auto* application = static_cast<LinuxApplication*>(self);
                         auto& impl = *application->impl_;
                         if (!impl.Started) {
                             // Set before the handler runs, so an activation that arrives during
                             // it does not start the application twice.
                             impl.Started = true;
                             if (impl.Start) impl.Start(*application);
                         }
                         if (application->window_) application->window_->Show();
                     }),
                     this);
}

// The window goes first, while the GtkApplication and the dispatcher still exist. The signal
// handler holds a plain pointer to this object, so it is disconnected in case GTK keeps the
// application alive longer.
LinuxApplication::~LinuxApplication() {
    window_.reset();
    g_signal_handlers_disconnect_by_data(impl_->Application, this);
    g_object_unref(impl_->Application);
}

int LinuxApplication::Run(const std::string& programName, StartHandler start) {
    // Stored before the loop starts, since activation happens inside g_application_run.
    impl_->Start = std::move(start);
    // Our own options are parsed before; GApplication would refuse what it does not know.
    char* argv[] = {const_cast<char*>(programName.c_str()), nullptr};
    return g_application_run(G_APPLICATION(impl_->Application), 1, argv);
}

LinuxMainWindow& LinuxApplication::CreateMainWindow(const MainWindowOptions& options) {
    if (window_) throw std::logic_error("the application has its main window already");
    window_.reset(new LinuxMainWindow(impl_->Application, options));
    return *window_;
}

void LinuxApplication::Quit() {
    g_application_quit(G_APPLICATION(impl_->Application));
}

void LinuxApplication::SendNotification(const std::string& id, const std::string& title,
                                        const std::string& body) {
    GNotification* notification = g_notification_new(title.c_str());
    g_notification_set_body(notification, body.c_str());
    // Sending again with the same id replaces the earlier notification.
    g_application_send_notification(G_APPLICATION(impl_->Application), id.c_str(), notification);
    g_object_unref(notification);
}

Runtime::Dispatcher& LinuxApplication::UiDispatcher() {
    return impl_->Dispatcher;
}

}  // namespace Velmora::Host::Linux
