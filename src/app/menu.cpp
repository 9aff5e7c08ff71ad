// Menu helpers shared by the windows.
#include "app/menu.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/dialogs.h"
#include "canvas/canvas.h"

// ---- Building a menu bar in two passes. Menu items are slow to make (a third of the time
// the windows take to appear), and the windows need only the bar itself to be shown. The
// menus are made afterwards, still before the main loop runs, so nobody sees them missing.

static bool is_top_level(const char* path) { return !strchr(path + (path[0] == '/'), '/'); }

// The rows a factory has still to make.
struct LaterRows {
    GtkItemFactory* factory;
    std::vector<GtkItemFactoryEntry*> rows;
};
static std::vector<LaterRows> later;

GtkWidget* MENU_BUILD(GtkWidget* window, const char* prefix, GtkItemFactoryEntry* entries, guint count,
                      GtkAccelGroup** accel_group, GtkItemFactory** factory) {
    *accel_group = gtk_accel_group_new();
    *factory = gtk_item_factory_new(GTK_TYPE_MENU_BAR, prefix, *accel_group);
    LaterRows rest = {*factory, {}};
    for (guint i = 0; i < count; i++) {
        if (is_top_level(entries[i].path)) gtk_item_factory_create_item(*factory, &entries[i], nullptr, 1);
        else rest.rows.push_back(&entries[i]);
    }
    // A factory at an address seen before replaces one that is gone, rows and all.
    later.erase(std::remove_if(later.begin(), later.end(), [&](const LaterRows& r) { return r.factory == *factory; }),
                later.end());
    if (!rest.rows.empty()) later.push_back(rest);
    gtk_window_add_accel_group(GTK_WINDOW(window), *accel_group);
    return gtk_item_factory_get_widget(*factory, prefix);
}

void MENU_BUILD_REST(GtkItemFactory* factory) {
    for (size_t i = 0; i < later.size(); i++) {
        if (later[i].factory != factory) continue;
        for (GtkItemFactoryEntry* row : later[i].rows) gtk_item_factory_create_item(factory, row, nullptr, 1);
        later.erase(later.begin() + i);
        return;
    }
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

void MENU_ADD_REDO_SECOND_KEY(GtkItemFactory* factory, GtkAccelGroup* group) {
    MENU_ADD_ACCELERATOR(factory, group, "/Edit/Redo", GDK_z, (GdkModifierType)(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
}

void MENU_FORGET_ON_DESTROY(GtkWidget** pointer) {
    g_signal_connect(*pointer, "destroy", G_CALLBACK(gtk_widget_destroyed), pointer);
}

void MENU_APPLY_TOGGLE(int32_t* value, GtkItemFactory* factory, const char* path) {
    if (*value != 1) return;
    *value = 0;
    MENU_ACTIVATE(factory, path);
}

void MENU_APPLY_VIEW_MODE(int mode, GtkItemFactory* factory) {
    if (mode == RGBA) MENU_ACTIVATE(factory, "/View/RGBA");
    else if (mode == RGB) MENU_ACTIVATE(factory, "/View/RGB");
    else if (mode == ALPHA) MENU_ACTIVATE(factory, "/View/Alpha");
}

void MENU_MARK(GtkWidget* item) {
    if (item) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
}

void MENU_PRIME_DIALOGS(const char* directory, GtkWidget* save_dialog, GtkWidget* open_dialog) {
    if (!directory[0] || !save_dialog || !open_dialog) return;
    DIALOG_SET_FILE_NAME(save_dialog, directory);
    DIALOG_SET_FILE_NAME(open_dialog, directory);
}
