/*
 * Shows the user names in a modal dialog and answers with the position of the chosen one, or
 * nullopt when the user backs out. ChooseAsync builds the dialog and returns its task at once; the
 * response handler completes the task later from the GTK main loop. The accept button, the Enter
 * key and an activated row all end in that one handler.
 */
#include "host/linux/GtkCredentialChooser.h"

#include <gtk/gtk.h>

#include <functional>

#include "host/linux/LinuxApplication.h"
#include "host/linux/LinuxMainWindow.h"
#include "host/linux/native/NativeAccess.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {

namespace {

using Answer = Runtime::TaskCompletionSource<std::optional<std::size_t>>;

constexpr const char* kTitle = "Saved passwords";
constexpr const char* kExplanation = "Choose the account to sign in with.";
constexpr const char* kAccept = "Sign in";
constexpr const char* kCancel = "Cancel";

GtkWidget* UsernameList(const std::vector<std::string>& usernames) {
    GtkWidget* list = gtk_list_box_new();
    // Browse mode keeps a row selected once there is one, so accepting normally finds a choice.
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
    for (const auto& name : usernames) {
        GtkWidget* label = gtk_label_new(name.c_str());
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        g_object_set(label, "margin", 8, nullptr);
        // The list box wraps each label in a row of its own, and -1 appends it. Row indexes
        // therefore match positions in the vector, which the answer relies on; sorting or adding a
        // heading row would break that.
        gtk_list_box_insert(GTK_LIST_BOX(list), label, -1);
    }
    // The first name is preselected, so the dialog can be accepted without touching the list.
    gtk_list_box_select_row(GTK_LIST_BOX(list),
                            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0));
    return list;
}

}  // namespace

GtkCredentialChooser::GtkCredentialChooser(LinuxApplication& application)
    : application_(application) {}

Runtime::Task<std::optional<std::size_t>> GtkCredentialChooser::ChooseAsync(
    std::vector<std::string> usernames) {
    Answer answer;
    // With nothing to choose from no dialog appears, and the task is already complete when it is
    // returned.
    if (usernames.empty()) {
        answer.TrySetResult(std::nullopt);
        return answer.Task();
    }
    LinuxMainWindow* window = application_.MainWindow();
    // Without a main window the dialog simply has no parent.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        kTitle, window != nullptr ? NativeAccess::Window(*window) : nullptr,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), kCancel,
        GTK_RESPONSE_CANCEL, kAccept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    g_object_set(content, "margin", 12, "spacing", 8, nullptr);
    gtk_container_add(GTK_CONTAINER(content), gtk_label_new(kExplanation));
    GtkWidget* list = UsernameList(usernames);
    gtk_container_add(GTK_CONTAINER(content), list);
    // Activating a row, for which a single click is enough by GTK's default, answers like the
    // accept button.
    g_signal_connect(list, "row-activated",
                     G_CALLBACK(+[](GtkListBox*, GtkListBoxRow*, gpointer d) {
                         gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                     }),
                     dialog);

    // Lives on the heap because the response arrives after this method has returned; the signal's
    // destroy callback deletes it. The captured copy of the answer completes the task returned
    // below.
    auto* handler = new std::function<void(int)>([answer, list](int response) mutable {
        GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
        // Closing the window also arrives as a response, other than accept, and so counts as
        // cancelling.
        if (response == GTK_RESPONSE_ACCEPT && row != nullptr) {
            answer.TrySetResult(static_cast<std::size_t>(gtk_list_box_row_get_index(row)));
        } else {
            answer.TrySetResult(std::nullopt);
        }
    });
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
            (*static_cast<std::function<void(int)>*>(data))(response);
            // Destroyed only after the handler has run, since the handler still reads the
            // selection from the list.
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        handler,
        +[](gpointer data, GClosure*) { delete static_cast<std::function<void(int)>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show_all(dialog);
    return answer.Task();
}

}  // namespace Velmora::Host::Linux
