#pragma once

#include "host/linux/AppWebView.h"
#include "host/linux/NativePage.h"

namespace Velmora::Host::Linux {

// The root page of the main window: the app's web view filling the page, no navigation bar.
class AppWebViewPage : public NativePage {
public:
    explicit AppWebViewPage(AppWebViewOptions options);
    ~AppWebViewPage() override;

    AppWebView& View() { return view_; }

private:
    AppWebView view_;
};

}  // namespace Velmora::Host::Linux
