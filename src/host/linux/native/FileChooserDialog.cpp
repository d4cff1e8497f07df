/*
 * Shows GTK's native file chooser for a WebKit request and hands back the result later. Run
 * returns once the dialog is shown; its response handler calls Answer, which selects the files or
 * cancels, and then drops the references that kept both objects alive.
 */
#include "host/linux/native/FileChooserDialog.h"

#include <vector>

namespace Velmora::Host::Linux {

namespace {

// GTK's own translation of the title, so the chooser speaks the desktop's language.
const char* Title() {
    return g_dgettext("gtk30", "Select a File");
}

GtkWindow* WindowOf(WebKitWebView* view) {
    // For a view not placed in a window this gives the topmost ancestor, or the view itself, so
    // the result is checked; with null the dialog has no parent.
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel)
                                                                       : nullptr;
}

void Answer(WebKitFileChooserRequest* request, GtkFileChooser* chooser, int response) {
    GSList* chosen =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(chooser) : nullptr;
    // The list is null after a dismissal and also when an accepted dialog yields no file names,
    // and both cancel the request.
    if (chosen == nullptr) {
        webkit_file_chooser_request_cancel(request);
        return;
    }
    std::vector<const gchar*> files;
    for (GSList* item = chosen; item != nullptr; item = item->next) {
        files.push_back(static_cast<const gchar*>(item->data));
    }
    // WebKit expects a null-terminated array. Its strings still belong to the list, which is
    // therefore freed after the call.
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
    g_slist_free_full(chosen, g_free);
}

}  // namespace

void FileChooserDialog::Run(WebKitWebView* view, WebKitFileChooserRequest* request) {
    // With no labels given, GTK uses its own translated Open and Cancel.
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        Title(), WindowOf(view), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser,
                                         webkit_file_chooser_request_get_select_multiple(request));
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_add_filter(chooser, filter);
    }

    // The request and the chooser are kept until the answer.
    g_object_ref(request);
    g_signal_connect(native, "response",
                     G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         auto* request = static_cast<WebKitFileChooserRequest*>(data);
                         Answer(request, GTK_FILE_CHOOSER(dialog), response);
                         g_object_unref(request);
                         // Run keeps no pointer to the dialog, so the reference from its creation
                         // is released here, after Answer has read the file names.
                         g_object_unref(dialog);
                     }),
                     request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace Velmora::Host::Linux
