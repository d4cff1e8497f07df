/*
 * Builds message, question and text prompt dialogs on one pattern: MessageDialog creates the
 * window, the method adds its buttons and fields, and Present shows it and connects the answer.
 * Each method returns its task while the dialog is still open, and the response callback completes
 * it from the GTK main loop. The callbacks capture a copy of the completion source, which
 * completes the task already handed out.
 */
#include "host/linux/GtkNativeDialogs.h"

#include <functional>

#include "host/linux/LinuxMainWindow.h"
#include "host/linux/native/NativeAccess.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {

namespace {

using ResponseHandler = std::function<void(GtkDialog*, int response)>;

// Shows `dialog` and calls `onResponse` once with the user's answer; the dialog is destroyed
// after that.
void Present(GtkWidget* dialog, ResponseHandler onResponse) {
    // The handler is moved to the heap because Present returns long before the user answers; GLib
    // deletes it together with the signal connection.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
            (*static_cast<ResponseHandler*>(data))(dialog, response);
            // Comes after the handler, which may still read widgets of the dialog, as the prompt
            // does with its entry.
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        new ResponseHandler(std::move(onResponse)),
        +[](gpointer data, GClosure*) { delete static_cast<ResponseHandler*>(data); },
        G_CONNECT_DEFAULT);
    // Shows the children too: in GTK 3 a widget added by a caller, such as the prompt's entry,
    // starts hidden.
    gtk_widget_show_all(dialog);
}

GtkWidget* MessageDialog(GtkWindow* parent, const std::string& title, const std::string& message,
                         GtkMessageType type) {
    // The texts go through "%s", so a percent sign in a title such as "100% done" is shown and not
    // taken as a format. No buttons are preset, because the callers add their own labels.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", title.c_str());
    // An empty message leaves the title as the only text, without a blank second paragraph.
    if (!message.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    }
    return dialog;
}

}  // namespace

GtkNativeDialogs::GtkNativeDialogs(LinuxMainWindow& window) : window_(window) {}

Runtime::Task<> GtkNativeDialogs::ShowMessageAsync(std::string title, std::string message,
                                                   std::string buttonText) {
    Runtime::TaskCompletionSource<> done;
    GtkWidget* dialog =
        MessageDialog(NativeAccess::Window(window_), title, message, GTK_MESSAGE_INFO);
    gtk_dialog_add_button(GTK_DIALOG(dialog), buttonText.c_str(), GTK_RESPONSE_OK);
    // Any response completes the task, also closing the window without pressing the button.
    Present(dialog, [done](GtkDialog*, int) mutable { done.TrySetResult(); });
    return done.Task();
}

Runtime::Task<bool> GtkNativeDialogs::AskAsync(std::string title, std::string message,
                                               std::string acceptText, std::string cancelText) {
    Runtime::TaskCompletionSource<bool> answer;
    GtkWidget* dialog =
        MessageDialog(NativeAccess::Window(window_), title, message, GTK_MESSAGE_QUESTION);
    gtk_dialog_add_button(GTK_DIALOG(dialog), cancelText.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), acceptText.c_str(), GTK_RESPONSE_ACCEPT);
    Present(dialog, [answer](GtkDialog*, int response) mutable {
        // Only the accept button gives true; cancelling and closing the window both give false.
        answer.TrySetResult(response == GTK_RESPONSE_ACCEPT);
    });
    return answer.Task();
}

// Accepting gives the entered text, which may be an empty string; cancelling or closing gives
// nullopt, so callers can tell the two apart.
Runtime::Task<std::optional<std::string>> GtkNativeDialogs::PromptAsync(
    Shared::Services::TextPromptOptions options) {
    Runtime::TaskCompletionSource<std::optional<std::string>> answer;
    GtkWidget* dialog = MessageDialog(NativeAccess::Window(window_), options.Title, options.Message,
                                      GTK_MESSAGE_OTHER);
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.CancelText.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.AcceptText.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), options.InitialValue.c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), options.Placeholder.c_str());
    // Zero or less leaves the entry unlimited. The limit counts characters, not bytes, and also
    // cuts the initial value set above: with 5, "Untitled" becomes "Untit".
    if (options.MaxLength > 0) gtk_entry_set_max_length(GTK_ENTRY(entry), options.MaxLength);
    // Enter in the entry triggers the default response, so this works only together with the
    // accept default set above.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    // The message area holds the dialog's labels, so the entry appears below the text and above
    // the buttons.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_box_pack_end(GTK_BOX(area), entry, FALSE, FALSE, 0);

    Present(dialog, [answer, entry](GtkDialog*, int response) mutable {
        if (response == GTK_RESPONSE_ACCEPT) {
            // Copied into a string, because the entry owns the text and is destroyed right after
            // this handler.
            answer.TrySetResult(std::string(gtk_entry_get_text(GTK_ENTRY(entry))));
        } else {
            answer.TrySetResult(std::nullopt);
        }
    });
    return answer.Task();
}

}  // namespace Velmora::Host::Linux
