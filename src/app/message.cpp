// The message dialog of failed opens and saves.
#include "app/message.h"

GtkWidget* message_dialog = nullptr;

static void forget(GtkWidget* dialog) {
    if (message_dialog == dialog) message_dialog = nullptr;
}

void COMMON_MESSAGE(GtkWidget* parent, const char* text) {
    if (message_dialog) gtk_widget_destroy(message_dialog);
    GtkWindow* transient = parent && GTK_IS_WINDOW(parent) ? GTK_WINDOW(parent) : nullptr;
    // "%s": the text holds a file name, which may hold a '%'.
    GtkWidget* dialog = gtk_message_dialog_new(transient, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                                               text);
    gtk_window_set_title(GTK_WINDOW(dialog), "Pavimo");
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(forget), nullptr);
    message_dialog = dialog;
    gtk_widget_show(dialog);
}
