// Menu helpers shared by the windows.
#include "app/menu.h"

#include <cstdio>

#include "canvas/canvas.h"

GtkWidget* MENU_BUILD(GtkWidget* window, const char* prefix, GtkItemFactoryEntry* entries, guint count,
                      GtkAccelGroup** accel_group, GtkItemFactory** factory) {
    *accel_group = gtk_accel_group_new();
    *factory = gtk_item_factory_new(GTK_TYPE_MENU_BAR, prefix, *accel_group);
    gtk_item_factory_create_items(*factory, count, entries, nullptr);
    gtk_window_add_accel_group(GTK_WINDOW(window), *accel_group);
    return gtk_item_factory_get_widget(*factory, prefix);
}

bool MENU_RADIO_LOSING_MARK(GtkWidget* item) {
    return item && GTK_IS_CHECK_MENU_ITEM(item) && !GTK_CHECK_MENU_ITEM(item)->active;
}

const char* MENU_VIEW_MODE_WORD(int mode) {
    switch (mode) {
        case RGBA: return "RGBA";
        case RGB: return "RGB";
        case ALPHA: return "Alpha";
        default: return "";
    }
}

GtkWidget* MENU_SIZE_ITEM(GtkItemFactory* factory, int side, const int* sides, size_t count) {
    if (!factory) return nullptr;
    for (size_t i = 0; i < count; i++) {
        if (sides[i] != side) continue;
        char path[32];
        snprintf(path, sizeof path, "/Size/%dx%d", side, side);
        return gtk_item_factory_get_widget(factory, path);
    }
    return nullptr;
}

void MENU_ACTIVATE(GtkItemFactory* factory, const char* path) {
    GtkWidget* widget = factory ? gtk_item_factory_get_widget(factory, path) : nullptr;
    if (widget) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
}

void MENU_ADD_ACCELERATOR(GtkItemFactory* factory, GtkAccelGroup* group, const char* path, guint key,
                          GdkModifierType mods) {
    GtkWidget* widget = factory ? gtk_item_factory_get_widget(factory, path) : nullptr;
    if (widget) gtk_widget_add_accelerator(widget, "activate", group, key, mods, (GtkAccelFlags)0);
}

void MENU_FORGET_ON_DESTROY(GtkWidget** pointer) {
    g_signal_connect(*pointer, "destroy", G_CALLBACK(gtk_widget_destroyed), pointer);
}
