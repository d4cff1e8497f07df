/*
 * Gives each page a vertical GTK box and puts one content widget at a time into it. NativeAccess
 * hands the box and its content slot to host code. The title and navigation bar setters store
 * first and then notify, so a callback sees the new value.
 */
#include "host/linux/NativePage.h"

#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {

struct NativePage::Impl {
    GtkWidget* Root;
    GtkWidget* Content = nullptr;

    Impl() : Root(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
        // A new widget's reference is floating; sinking it makes this object an owner, so the box
        // outlives its removal from a container.
        g_object_ref_sink(Root);
        gtk_widget_show(Root);
    }
    ~Impl() {
        gtk_widget_destroy(Root);
        g_object_unref(Root);
    }
};

NativePage::NativePage() : impl_(std::make_unique<Impl>()) {}

NativePage::~NativePage() = default;

void NativePage::SetTitle(std::string title) {
    title_ = std::move(title);
    if (changed_) changed_();
}

void NativePage::SetHasNavigationBar(bool shown) {
    hasNavigationBar_ = shown;
    if (changed_) changed_();
}

void NativePage::SetBackgroundColor(const std::string& color) {
    ApplyWidgetCss(impl_->Root, "* { background: " + color + "; }");
}

void NativePage::SetBackgroundGradient(const std::string& fromColor, const std::string& toColor) {
    ApplyWidgetCss(impl_->Root, "* { background-image: linear-gradient(to bottom right, " +
                                    fromColor + ", " + toColor + "); }");
}

GtkWidget* NativeAccess::Widget(NativePage& page) {
    return page.impl_->Root;
}

void NativeAccess::SetContent(NativePage& page, GtkWidget* content) {
    auto& impl = *page.impl_;
    // The box holds one content widget, so the old one leaves before the new one is packed.
    if (impl.Content != nullptr) gtk_container_remove(GTK_CONTAINER(impl.Root), impl.Content);
    impl.Content = content;
    gtk_box_pack_start(GTK_BOX(impl.Root), content, TRUE, TRUE, 0);
    gtk_widget_show(content);
}

}  // namespace Velmora::Host::Linux
