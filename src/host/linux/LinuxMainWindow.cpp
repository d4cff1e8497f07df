/*
 * Shows a stack of pages in one GTK window, with a navigation bar above them. Setting the root,
 * pushing and popping first change pages_ and then call ShowTopPage, which brings the GTK stack
 * into line, slides between pages, refreshes the bar and tells the pages that they appear or
 * disappear. Removed pages wait in a separate list until their slide ends. Once GTK has destroyed
 * the window the widget pointers are null, and calls to show, hide, close or retitle it do
 * nothing.
 */
#include "host/linux/LinuxMainWindow.h"

#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {

namespace {
constexpr guint kTransitionMilliseconds = 200;
}

// The widget pointers are borrowed: GTK owns the widgets through their containers. Shown becomes
// true when the window is first mapped and stays true when it is hidden later.
struct LinuxMainWindow::Impl {
    GtkWidget* Window = nullptr;
    GtkWidget* Bar = nullptr;
    GtkWidget* BackButton = nullptr;
    GtkWidget* BarTitle = nullptr;
    GtkWidget* Stack = nullptr;
    bool Shown = false;
    // Pages taken off the stack stay alive until their slide-out has finished.
    std::vector<std::shared_ptr<NativePage>> Leaving;
};

LinuxMainWindow::LinuxMainWindow(void* application, const MainWindowOptions& options)
    : impl_(std::make_unique<Impl>()) {
    auto& impl = *impl_;
    // Tying the window to the application keeps the main loop running for as long as the window
    // exists.
    impl.Window = gtk_application_window_new(GTK_APPLICATION(application));
    gtk_window_set_title(GTK_WINDOW(impl.Window), options.Title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(impl.Window), options.Width, options.Height);

    impl.Bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    // The colours go into the style text as they are, so they must be valid CSS. The defaults give
    // "* { background: #0D5384; color: white; padding: 4px; }".
    ApplyWidgetCss(impl.Bar, "* { background: " + options.BarBackgroundColor +
                                 "; color: " + options.BarTextColor + "; padding: 4px; }");
    impl.BackButton = gtk_button_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(impl.BackButton), GTK_RELIEF_NONE);
    ApplyWidgetCss(impl.BackButton, "* { color: " + options.BarTextColor + "; }");
    // A signal handler cannot await, so the task is let go. PopAsync leaves the root in place, so
    // a click can never empty the stack.
    g_signal_connect(impl.BackButton, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                         auto* window = static_cast<LinuxMainWindow*>(self);
                         Runtime::FireAndForget(window->PopAsync(), "going back a page");
                     }),
                     this);
    impl.BarTitle = gtk_label_new("");
    gtk_box_pack_start(GTK_BOX(impl.Bar), impl.BackButton, FALSE, FALSE, 0);
    gtk_box_set_center_widget(GTK_BOX(impl.Bar), impl.BarTitle);

    impl.Stack = gtk_stack_new();
    gtk_stack_set_transition_duration(GTK_STACK(impl.Stack), kTransitionMilliseconds);
    // The property changes at the start and at the end of a slide, and only the end matters here.
    // The handler's data is the Impl, not the window, so disconnecting it must name that same
    // pointer.
    g_signal_connect(impl.Stack, "notify::transition-running",
                     G_CALLBACK(+[](GObject* stack, GParamSpec*, gpointer self) {
                         if (gtk_stack_get_transition_running(GTK_STACK(stack))) return;
                         auto& leaving = static_cast<Impl*>(self)->Leaving;
                         for (auto& page : leaving) {
                             gtk_container_remove(GTK_CONTAINER(stack),
                                                  NativeAccess::Widget(*page));
                         }
                         leaving.clear();
                     }),
                     impl_.get());

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), impl.Bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), impl.Stack, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(impl.Window), column);
    // Shows the contents but not the window itself, which stays hidden until Show is called.
    gtk_widget_show_all(column);

    // A root page set before the window is first shown gets its OnAppearing here, because
    // ShowTopPage holds the call back until then. Later maps, such as after Hide and Show, do not
    // repeat it.
    g_signal_connect(impl.Window, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         auto* window = static_cast<LinuxMainWindow*>(self);
                         if (window->impl_->Shown) return;
                         window->impl_->Shown = true;
                         if (auto* page = window->CurrentPage()) page->OnAppearing();
                     }),
                     this);
    g_signal_connect(impl.Window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         // The window's widgets are gone; the pages keep their own widgets.
                         auto* window = static_cast<LinuxMainWindow*>(self);
                         auto& impl = *window->impl_;
                         // Disconnected while the pointer is still known, so that the stack cannot
                         // call back into the cleared Impl as it goes down.
                         g_signal_handlers_disconnect_by_data(impl.Stack, &impl);
                         impl.Window = impl.Bar = impl.BackButton = impl.BarTitle = nullptr;
                         impl.Stack = nullptr;
                         impl.Leaving.clear();
                         // Raised last, so handlers find the window already marked as gone.
                         window->Closed.Raise();
                     }),
                     this);
    // Must follow the show_all above, which made the bar visible. With no page yet, this hides the
    // bar and the back button again.
    UpdateBar();
}

LinuxMainWindow::~LinuxMainWindow() {
    if (impl_->Stack != nullptr) g_signal_handlers_disconnect_by_data(impl_->Stack, impl_.get());
    pages_.clear();
    impl_->Leaving.clear();
    if (impl_->Window != nullptr) {
        // Without this, destroying the window would run the handler above and raise Closed from an
        // object already being torn down.
        g_signal_handlers_disconnect_by_data(impl_->Window, this);
        gtk_widget_destroy(impl_->Window);
    }
}

void LinuxMainWindow::SetRootPage(std::shared_ptr<NativePage> page) {
    // Keeps the old pages in order, so the last one is the page that was on screen. On the first
    // call the list is empty and the root appears without a slide.
    std::vector<std::shared_ptr<NativePage>> removed(pages_.begin(), pages_.end());
    pages_.clear();
    pages_.push_back(std::move(page));
    ShowTopPage(false, std::move(removed));
}

void LinuxMainWindow::PushPage(std::shared_ptr<NativePage> page) {
    pages_.push_back(std::move(page));
    // The covered page stays in the GTK stack, so going back only has to make it visible again.
    ShowTopPage(true, {});
}

// The change is made before this returns and the task is already complete, though the slide may
// still be running.
Runtime::Task<> LinuxMainWindow::PopAsync() {
    if (pages_.size() > 1) {
        std::vector<std::shared_ptr<NativePage>> removed{pages_.back()};
        pages_.pop_back();
        ShowTopPage(false, std::move(removed));
    }
    return Runtime::CompletedTask();
}

Runtime::Task<> LinuxMainWindow::PopToRootAsync() {
    if (pages_.size() > 1) {
        // With pages A, B and C, B and C are removed. C was on screen, so it alone is told that it
        // disappears.
        std::vector<std::shared_ptr<NativePage>> removed(pages_.begin() + 1, pages_.end());
        pages_.resize(1);
        ShowTopPage(false, std::move(removed));
    }
    return Runtime::CompletedTask();
}

// Expects pages_ to be updated already and to hold at least one page, and the top page not to be
// null.
void LinuxMainWindow::ShowTopPage(bool forward, std::vector<std::shared_ptr<NativePage>> removed) {
    auto& impl = *impl_;
    if (impl.Window == nullptr) return;
    NativePage* previous = nullptr;
    if (!removed.empty()) {
        previous = removed.back().get();
    } else if (forward && pages_.size() > 1) {
        // On a push the page that was visible is now second from the top: with three pages, index
        // 1.
        previous = pages_[pages_.size() - 2].get();
    }
    NativePage& top = *pages_.back();
    top.changed_ = [this] { UpdateBar(); };
    GtkWidget* widget = NativeAccess::Widget(top);
    // A page uncovered by a pop is still in the stack, and a widget that has a parent must not be
    // added again.
    if (gtk_widget_get_parent(widget) == nullptr) {
        gtk_container_add(GTK_CONTAINER(impl.Stack), widget);
    }
    const bool animate = previous != nullptr;
    // Set before the visible child changes, because that call starts the slide with the type in
    // force at the time.
    gtk_stack_set_transition_type(GTK_STACK(impl.Stack),
                                  animate ? (forward ? GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT
                                                     : GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT)
                                          : GTK_STACK_TRANSITION_TYPE_NONE);
    gtk_stack_set_visible_child(GTK_STACK(impl.Stack), widget);
    for (auto& page : removed) {
        // The callback captures this window, and a removed page may live longer than it.
        page->changed_ = nullptr;
        impl.Leaving.push_back(std::move(page));
    }
    // No slide starts while the window is unmapped or animations are turned off. The handler that
    // empties Leaving would then not be called, so it is done here.
    if (!gtk_stack_get_transition_running(GTK_STACK(impl.Stack))) {
        for (auto& page : impl.Leaving) {
            gtk_container_remove(GTK_CONTAINER(impl.Stack), NativeAccess::Widget(*page));
        }
        impl.Leaving.clear();
    }
    UpdateBar();
    if (impl.Shown) {
        if (previous != nullptr) previous->OnDisappearing();
        top.OnAppearing();
    }
}

void LinuxMainWindow::UpdateBar() {
    auto& impl = *impl_;
    if (impl.Window == nullptr) return;
    NativePage* top = CurrentPage();
    gtk_widget_set_visible(impl.Bar, top != nullptr && top->HasNavigationBar());
    // One page shows no back button; two or more do.
    gtk_widget_set_visible(impl.BackButton, pages_.size() > 1);
    gtk_label_set_text(GTK_LABEL(impl.BarTitle), top != nullptr ? top->Title().c_str() : "");
}

void LinuxMainWindow::SetTitle(const std::string& title) {
    if (impl_->Window != nullptr) gtk_window_set_title(GTK_WINDOW(impl_->Window), title.c_str());
}

void LinuxMainWindow::Show() {
    if (impl_->Window == nullptr) return;
    gtk_widget_show(impl_->Window);
    gtk_window_present(GTK_WINDOW(impl_->Window));
}

void LinuxMainWindow::Hide() {
    if (impl_->Window != nullptr) gtk_widget_hide(impl_->Window);
}

// Tells whether the window was shown, not whether it can be seen: a minimised window still counts.
bool LinuxMainWindow::IsVisible() const {
    return impl_->Window != nullptr && gtk_widget_get_visible(impl_->Window);
}

// Asks for the close as a click on the close button would; the destroy handler runs later from the
// main loop, not inside this call.
void LinuxMainWindow::Close() {
    if (impl_->Window != nullptr) gtk_window_close(GTK_WINDOW(impl_->Window));
}

GtkWindow* NativeAccess::Window(LinuxMainWindow& window) {
    return GTK_WINDOW(window.impl_->Window);
}

}  // namespace Velmora::Host::Linux
