// Helpers the three windows' menus share: the callback cast of a menu table, the radio items'
// "losing its mark" check, the view-mode words, the items for a list of sizes, and forgetting a
// widget once GTK destroys it.
#pragma once
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

// A menu callback (callback data, action, item) as the item factory's table stores it.
#define MENU_CB(f) ((GtkItemFactoryCallback)(f))
// One row of an item factory table.
#define MENU_ITEM(path, accel, cb, action, type) \
    {(gchar*)(path), (gchar*)(accel), MENU_CB(cb), (guint)(action), (gchar*)(type), nullptr}

// Builds a window's menu bar from its item factory table under the accelerator path prefix
// (as "<main>"), attaching a new accelerator group to the window. Stores the group and the
// factory; returns the menu bar. Only the bar's own items are made now; the items of its
// menus wait for MENU_BUILD_REST. The table must outlive that call.
GtkWidget* MENU_BUILD(GtkWidget* window, const char* prefix, GtkItemFactoryEntry* entries, guint count,
                      GtkAccelGroup** accel_group, GtkItemFactory** factory);
// Makes the items MENU_BUILD left for later, in the table's order; nothing a second time.
void MENU_BUILD_REST(GtkItemFactory* factory);

// A radio item's callback runs for the item losing its mark as well as for the one gaining
// it; true for the first, which has nothing to do. Calls from code pass no item and act.
bool MENU_RADIO_LOSING_MARK(GtkWidget* item);

// "RGBA", "RGB" or "Alpha" for a view mode, "" for any other value: the windows' titles.
const char* MENU_VIEW_MODE_WORD(int mode);

// The "/Size/NxN" item of factory for side, or null when side is not among the count sides
// or there is no factory.
GtkWidget* MENU_SIZE_ITEM(GtkItemFactory* factory, int side, const int* sides, size_t count);

// Marks a check or radio item, which runs its callback when it was not marked yet; nothing
// without the item.
void MENU_ACTIVATE(GtkItemFactory* factory, const char* path);

// Gives the item at path a second accelerator (key with mods) in the window's group, shown
// nowhere but working like the first; nothing without the item.
void MENU_ADD_ACCELERATOR(GtkItemFactory* factory, GtkAccelGroup* group, const char* path, guint key,
                          GdkModifierType mods);
// Gives /Edit/Redo its second key, Shift+Ctrl+Z, the other key desktop editors give it.
void MENU_ADD_REDO_SECOND_KEY(GtkItemFactory* factory, GtkAccelGroup* group);

// Sets *pointer to null when its widget is destroyed, so that later calls see no widget
// instead of a freed one. Handlers connected to "destroy" before this one still see it.
void MENU_FORGET_ON_DESTROY(GtkWidget** pointer);

// A toggle stored as 1 at start-up: cleared, then the item activated, so that its handler
// sets it back to 1 and does what switching it on does. Nothing for any other value.
void MENU_APPLY_TOGGLE(int32_t* value, GtkItemFactory* factory, const char* path);
// Marks the radio item of the view mode (RGBA, RGB, Alpha), which runs its handler when it
// was not marked yet; nothing for any other mode.
void MENU_APPLY_VIEW_MODE(int mode, GtkItemFactory* factory);
// Marks an item, when there is one, which runs its handler when it was not marked yet.
void MENU_MARK(GtkWidget* item);
// Opens both file dialogs in directory (nothing for an empty one or before the dialogs exist).
void MENU_PRIME_DIALOGS(const char* directory, GtkWidget* save_dialog, GtkWidget* open_dialog);
