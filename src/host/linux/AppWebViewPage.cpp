/*
 * Builds the web view first, then makes its GTK widget the page's content, without a navigation
 * bar.
 */
#include "host/linux/AppWebViewPage.h"

#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {

AppWebViewPage::AppWebViewPage(AppWebViewOptions options) : view_(std::move(options)) {
    SetHasNavigationBar(false);
    NativeAccess::SetContent(*this, GTK_WIDGET(NativeAccess::View(view_)));
}

AppWebViewPage::~AppWebViewPage() = default;

}  // namespace Velmora::Host::Linux
