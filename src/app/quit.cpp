// Quit confirmation.
#include "app/quit.h"

#include "app/settings.h"
#include "document/document.h"
#include "memory/memory.h"

GtkWidget* quit_dialog = nullptr;
static bool leaving = false;  // gtk_main_quit already asked for

static void leave() {
    if (leaving) return;
    leaving = true;
    SETTINGS_SAVE();
    gtk_main_quit();
}

int QUIT_DIALOG_CREATE() {
    quit_dialog = gtk_dialog_new_with_buttons("Really quit?", GTK_WINDOW(MEMORY_TOPLEVEL()), (GtkDialogFlags)0,
                                              "gtk-ok", GTK_RESPONSE_ACCEPT, "gtk-cancel",
                                              GTK_RESPONSE_REJECT, nullptr);
    gtk_container_add(GTK_CONTAINER(GTK_DIALOG(quit_dialog)->vbox), gtk_label_new("Quit without saving?"));
    g_signal_connect_data(quit_dialog, "response", G_CALLBACK(QUIT_DIALOG_RESPONSE), nullptr, nullptr,
                          G_CONNECT_SWAPPED);
    g_signal_connect(quit_dialog, "delete_event", G_CALLBACK(COMMON_HIDE_ON_DELETE), nullptr);
    g_signal_connect(quit_dialog, "destroy", G_CALLBACK(COMMON_HIDE_ON_DELETE), nullptr);
    return 1;
}

void COMMON_QUIT() {
    if (leaving) return;  // already on the way out: no second dialog
    if (document.modified == 1 && quit_dialog) {
        gtk_widget_show_all(quit_dialog);
        return;
    }
    leave();
}

void QUIT_DIALOG_RESPONSE(GtkWidget*, gint response) {
    // Connected swapped without user data: the first argument is the (null) user data.
    if (response == GTK_RESPONSE_ACCEPT) {
        leave();
        return;
    }
    gtk_widget_hide(quit_dialog);
}

gboolean COMMON_HIDE_ON_DELETE(GtkWidget* widget) {
    gtk_widget_hide(widget);
    return TRUE;
}

gboolean COMMON_QUIT_ON_DELETE(GtkWidget*) {
    COMMON_QUIT();
    return TRUE;
}

void COMMON_QUIT_ON_DESTROY(GtkWidget*) {
    // The window has already been forgotten (MENU_FORGET_ON_DESTROY runs first), so nothing
    // reads its geometry or draws into it; leave without a dialog that could no longer be
    // answered for this window.
    leave();
}
