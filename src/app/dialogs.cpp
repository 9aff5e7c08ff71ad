// Message, confirmation and file dialog helpers of the file commands.
#include "app/dialogs.h"

#include "canvas/report.h"
#include "document/document.h"
#include "memory/memory.h"

GtkWidget* message_dialog = nullptr;
GtkWidget* discard_dialog = nullptr;
static void (*pending)() = nullptr;  // what OK in the discard question goes on with

void DIALOG_MESSAGE(GtkWidget* parent, const char* text) {
    GtkWindow* over = parent ? GTK_WINDOW(parent) : nullptr;
    // One at a time: a new failure replaces the message still shown.
    if (message_dialog) gtk_widget_destroy(message_dialog);
    message_dialog = gtk_message_dialog_new(over, (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    g_signal_connect(message_dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_signal_connect(message_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &message_dialog);
    gtk_widget_show_all(message_dialog);
}

void DIALOG_SHOW_FAILURE(GtkWidget* parent) {
    const char* line = COMMON_LAST_FAIL();
    DIALOG_MESSAGE(parent, line[0] ? line : "The operation failed.");
}

static void discard_response(GtkWidget* dialog, gint response) {
    gtk_widget_hide(dialog);
    void (*proceed)() = pending;
    pending = nullptr;
    if (response == GTK_RESPONSE_ACCEPT && proceed) proceed();
}

static gboolean hide_discard(GtkWidget* dialog) {
    discard_response(dialog, GTK_RESPONSE_REJECT);
    return TRUE;  // kept for the next question
}

static void create_discard_dialog() {
    discard_dialog = gtk_dialog_new_with_buttons("Discard unsaved changes?", GTK_WINDOW(MEMORY_TOPLEVEL()),
                                                 GTK_DIALOG_MODAL, "gtk-ok", GTK_RESPONSE_ACCEPT, "gtk-cancel",
                                                 GTK_RESPONSE_REJECT, nullptr);
    gtk_container_add(GTK_CONTAINER(GTK_DIALOG(discard_dialog)->vbox), gtk_label_new("Discard unsaved changes?"));
    g_signal_connect(discard_dialog, "response", G_CALLBACK(discard_response), nullptr);
    g_signal_connect(discard_dialog, "delete_event", G_CALLBACK(hide_discard), nullptr);
    g_signal_connect(discard_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &discard_dialog);
}

void DIALOG_ASK_DISCARD(void (*proceed)()) {
    if (document.modified != 1) {
        proceed();
        return;
    }
    if (pending) return;
    if (!discard_dialog) create_discard_dialog();
    pending = proceed;
    gtk_widget_show_all(discard_dialog);
}

void DIALOG_SHOW_FILE(GtkWidget* file_dialog) {
    if (!file_dialog) return;
    gtk_widget_show(file_dialog);
    GtkWidget* entry = GTK_FILE_SELECTION(file_dialog)->selection_entry;
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}
