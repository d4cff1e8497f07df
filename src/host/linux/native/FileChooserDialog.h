#pragma once

// Internal to velmora_host_linux.
#include <webkit2/webkit2.h>

namespace Velmora::Host::Linux {

// Answers a page's request to choose files (a file input was activated) with GTK's file
// chooser, modal and transient for the window that shows the view. The chooser offers the
// request's MIME-type filter, allows several files only when the request does, and hands the
// chosen local files to the request; closing it any other way cancels the request.
class FileChooserDialog {
public:
    // Shows the chooser for `request`, which is answered when the chooser closes.
    static void Run(WebKitWebView* view, WebKitFileChooserRequest* request);
};

}  // namespace Velmora::Host::Linux
