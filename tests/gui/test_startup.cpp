// Start-up with and without a configuration file, and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/quit.h"
#include "canvas/shared.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "document/document.h"
#include "app/change.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "app/settings.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

// Pairs a window with the screen position expected for it, so that one loop can check all four.
struct Place { GtkWidget* window; int x, y; };

TEST(Startup, DefaultLayoutWithoutConfiguration) {
    start_program();
    // The array copies the window pointers as they are at this moment, so it has to be built after
    // start_program.
    const Place places[] = {{memory.window, 40, 40}, {editor.window, 70, 70}, {tiled.window, 100, 100},
                            {palette.window, 140, 140}};
    for (const auto& p : places) {
        gint x, y;
        gtk_window_get_position(GTK_WINDOW(p.window), &x, &y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(p.window));
    }
    // Visible and mapped are separate flags in GTK, so the visibility check above does not cover
    // this. The ASSERT ends the test if either window never maps.
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(palette.window) && GTK_WIDGET_MAPPED(tiled.window); }));
    // 256 x 256, but never narrower than the menu bar needs.
    gint w, h;
    gtk_window_get_size(GTK_WINDOW(memory.window), &w, &h);
    GtkRequisition least;
    gtk_widget_size_request(memory.window, &least);
    // If the menu bar asks for 300 pixels, the expected width is 300; if it asks for 200, the
    // width stays 256. The height has no such allowance.
    EXPECT_EQ(w, std::max(256, least.width));
    EXPECT_EQ(h, 256);

    struct Mark { GtkItemFactory* factory; const char* path; bool marked; };
    // Each row names its factory because the same path occurs in several menus: "/View/Updated in
    // Real-Time" starts marked in one and unmarked in another. The false rows catch a check or
    // start-up that reports every item as marked.
    const Mark marks[] = {
        {editor.menu_factory, "/Tools/Pen", true}, {editor.menu_factory, "/Tools/Blur/Gaussian", false},
        {editor.menu_factory, "/Size/16x16", true}, {memory.item_factory, "/Size/128x128", true},
        {memory.item_factory, "/View/RGBA", true}, {editor.menu_factory, "/View/RGBA", true},
        {tiled.menu_factory, "/View/RGBA", true}, {memory.item_factory, "/View/Show Grid", true},
        {editor.menu_factory, "/View/Show Grid", true}, {memory.item_factory, "/View/Snap to Grid", false},
        {tiled.menu_factory, "/View/Updated in Real-Time", true},
        {memory.item_factory, "/View/Updated in Real-Time", false}, {tiled.menu_factory, "/Size/3x3", true},
        {memory.item_factory, "/Windows/Tiled View", true}, {memory.item_factory, "/Windows/Palette", true},
    };
    // All rows share this one line, so the path is added to the message to tell which item failed.
    for (const auto& m : marks) EXPECT_EQ(item_marked(m.factory, m.path), m.marked) << m.path;
    EXPECT_EQ(memory.show_grid, 1);
    EXPECT_EQ(editor.show_grid, 1);
    EXPECT_EQ(tiled.real_time, 1);

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(memory.window)), "Pavimo v2.1 | ? | 128x128 | RGBA");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(tiled.window)), "Tiled View | 3x3 | RGBA");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(palette.window)), "Color Selection");
    // The title shows zoom as a percentage. A zoom of 1 reads 100% in the next test, so 1000% here
    // stands for a zoom of 10.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor.window)), "TILE: ? | 16x16 | RGBA | Pen | Zoom: 1000% | Undo: 0");
    EXPECT_EQ(document.modified, 0);
    // The tiled canvas shows the white tile three times each way.
    EXPECT_EQ(tiled.canvas.width, 48);
    // Comparing addresses shows that the canvas refers to the document's own tile and not to a
    // copy, which could go stale after an edit.
    EXPECT_EQ(tiled.canvas.repeats, &document.tile);
    // The buffer's size less one is the index of its last byte. Looking there shows that the
    // copies reach the far end of the 48 x 48 area, where filling only the first 16 x 16 copy
    // would not.
    const size_t last = COMMON_VIEW_BYTES(48, 48, tiled.canvas.zoom) - 1;
    EXPECT_EQ(tiled.canvas.view[last], COMMON_COMPOSITE_CHANNEL(255, 255, 0));  // white, on a dark square
}

// Feeds in settings that are partly valid and partly out of range. Several may share a line, and
// those left out, such as the memory window's position, are simply absent from the text.
TEST(Startup, HandWrittenConfigurationIsApplied) {
    start_program(
        "; a comment mentioning nothing\n"
        "Version 1\nMemorySize 256 256 MemoryZoom 9 MemoryViewMode 0\n"
        "MemorySnapToGrid 1 MemoryShowGrid 0 MemoryUpdatedInRealTime 1\n"
        "EditorSize 20 20 EditorZoom 0 EditorToolMode 9 EditorViewMode 1\n"
        "EditorWindowOrigin -5 20\nTiledViewSize 2 3 TiledViewZoom 15 TiledViewViewMode 1\n"
        "TiledViewUpdatedInRealTime 0 PaletteWindow 0 PaletteWindowOrigin 300 310\n"
        "PaletteWindowBGColor 256 0 0 255 PaletteWindowFGColor 1 2 3 4\n");
    EXPECT_EQ(document.sheet.width, 256);
    // The stored 9 is cut to 4, while the tiled view's 15 becomes 10 further down, so each canvas
    // has its own upper limit.
    EXPECT_EQ(document.sheet.zoom, 4);
    EXPECT_TRUE(item_marked(memory.item_factory, "/Size/256x256"));
    EXPECT_TRUE(item_marked(memory.item_factory, "/View/RGB"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(memory.window)), "Pavimo v2.1 | ? | 256x256 | RGB");
    // Toggles stored as 1 end as 1, marked; stored 0, unmarked.
    EXPECT_EQ(shared.snap_to_grid, 1);
    EXPECT_TRUE(item_marked(memory.item_factory, "/View/Snap to Grid"));
    EXPECT_EQ(memory.real_time, 1);
    EXPECT_TRUE(item_marked(memory.item_factory, "/View/Updated in Real-Time"));
    EXPECT_EQ(memory.show_grid, 0);
    EXPECT_FALSE(item_marked(memory.item_factory, "/View/Show Grid"));
    EXPECT_EQ(tiled.real_time, 0);
    // A 20 x 20 tile marks no size item; zoom 0 becomes 1; a tool no menu offers falls back to Pen.
    EXPECT_EQ(document.tile.width, 20);
    EXPECT_EQ(document.tile.zoom, 1);
    EXPECT_TRUE(item_marked(editor.menu_factory, "/Size/8x8"));  // GTK's first item, untouched
    EXPECT_FALSE(item_marked(editor.menu_factory, "/Size/16x16"));
    EXPECT_EQ(tools.tool, PEN);
    EXPECT_TRUE(item_marked(editor.menu_factory, "/Tools/Pen"));
    EXPECT_TRUE(item_marked(editor.menu_factory, "/View/Alpha"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor.window)), "TILE: 0 | 20x20 | Alpha | Pen | Zoom: 100% | Undo: 0");
    gint x, y;
    gtk_window_get_position(GTK_WINDOW(editor.window), &x, &y);
    EXPECT_EQ(x, 70);  // the negative pair was ignored as a whole
    // Had only the -5 been refused, y would now be the stored 20.
    EXPECT_EQ(y, 70);
    // Tiled View: 2 x 3 copies of the 20 x 20 tile at zoom 10, no size item marked.
    EXPECT_EQ(tiled.canvas.width, 40);
    EXPECT_EQ(tiled.canvas.height, 60);
    EXPECT_EQ(tiled.canvas.zoom, 10);
    // One item of a GTK radio group stays active, so with no entry matching 2x3 the first one
    // keeps its mark.
    EXPECT_TRUE(item_marked(tiled.menu_factory, "/Size/1x1"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(tiled.window)), "Tiled View | 2x3 | Alpha");
    // Palette hidden and unmarked; colours cut to their low 8 bits; showing it puts it at its place.
    EXPECT_EQ(palette.shown, 0);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(palette.window));
    EXPECT_FALSE(item_marked(memory.item_factory, "/Windows/Palette"));
    // 256 is 0x100, whose low 8 bits are 0; limiting the value to the range instead would have
    // given 255.
    EXPECT_EQ(shared.background[0], 0);
    EXPECT_EQ(shared.foreground[3], 4);
    // Setting the item active emits its signal just as a click would, so the window is shown
    // through the menu's own handler.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(gtk_item_factory_get_widget(memory.item_factory, "/Windows/Palette")), TRUE);
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(palette.window); }));
    gtk_window_get_position(GTK_WINDOW(palette.window), &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 310);
    // Applying a configuration, even one that resizes the sheet and the tile, does not count as
    // unsaved work.
    EXPECT_EQ(document.modified, 0);
}

TEST(Startup, SettingsMenusCannotProduceFallBackToDefaults) {
    start_program("MemorySize 100 100 MemoryGridSize 0 -4 MemoryViewMode 7 EditorSize 512 512 TiledViewSize 0 40\n");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(document.grid_w, 16);
    EXPECT_EQ(document.sheet.view_mode, RGBA);
    // The stored 512 falls back to the default 16; it is not trimmed to the sheet's 128.
    EXPECT_EQ(document.tile.width, 16);  // larger than the sheet
    // In "0 40" both numbers are out of range, and both counts return to 3.
    EXPECT_EQ(tiled.copies_x, 3);
    EXPECT_EQ(tiled.copies_y, 3);
    // Redraws all three canvases after the fallbacks, so that sizes which disagree with their
    // buffers have a chance to show up here.
    MEMORY_REFRESH();
    EDITOR_REFRESH();
    EXPECT_EQ(TILED_REFRESH(), 1);
}

TEST(Startup, StoredDirectoriesPrimeTheFileDialogs) {
    start_program("MemoryFilePath \"/usr/share/\" EditorFilePath \"/usr/lib/\"\n");
    // Each dialog opens in the directory, with no name chosen yet.
    struct Case { GtkWidget* dialog; const char* directory; };
    const Case cases[] = {{memory.open_dialog, "/usr/share"}, {memory.save_dialog, "/usr/share"},
                          {editor.open_dialog, "/usr/lib"}, {editor.save_dialog, "/usr/lib"}};
    for (const auto& k : cases) {
        // GTK returns a pointer to a static buffer that later calls reuse, so the text is copied
        // into a string at once.
        std::string chosen = gtk_file_selection_get_filename(GTK_FILE_SELECTION(k.dialog));
        EXPECT_TRUE(chosen == k.directory || chosen == std::string(k.directory) + "/") << chosen;
    }
    // The folder keeps its closing slash as stored, whereas the dialogs may report the directory
    // with or without it.
    EXPECT_STREQ(document.sheet_file.folder, "/usr/share/");
}

TEST(Startup, UnequalTiledCopiesAreKept) {
    start_program("TiledViewSize 3 5\n");
    EXPECT_EQ(tiled.copies_x, 3);
    EXPECT_EQ(tiled.copies_y, 5);
    // The tile keeps its default 16 pixels, giving 3 x 16 = 48 across and 5 x 16 = 80 down.
    EXPECT_EQ(tiled.canvas.width, 48);
    EXPECT_EQ(tiled.canvas.height, 80);
    EXPECT_TRUE(item_marked(tiled.menu_factory, "/Size/1x1"));
}

// Runs the main loop until something calls gtk_main_quit, with `step` run from inside it.
static void run_main_loop_with(GSourceFunc step) {
    // An idle source runs only once the loop is turning, so a gtk_main_quit reached from the step
    // has a loop to end. Steps return FALSE so that they run once.
    g_idle_add(step, nullptr);
    // Turns a loop that never ends into a test failure after 5000 ms, so the whole run does not
    // hang.
    guint guard = g_timeout_add(5000, [](gpointer) -> gboolean {
        ADD_FAILURE() << "the main loop did not end";
        gtk_main_quit();
        return FALSE;
    }, nullptr);
    gtk_main();
    // A guard left behind could fire while a later test pumps events and report a failure there.
    g_source_remove(guard);
}

TEST(Quit, UnmodifiedQuitsAtOnceAndWritesTheFileOnce) {
    std::string dir = start_program();
    // The window's size as it is (at least as wide as its menu bar) is what is written.
    gint w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(memory.window), &w, &h);
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // GLib takes.
    run_main_loop_with([](gpointer) -> gboolean {
        COMMON_QUIT();
        return FALSE;
    });
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(quit_dialog));
    std::string written = read_file(dir + "/pavimo.conf");
    // With a start position of 0, rfind can match only at the beginning, so this tests for a
    // prefix.
    EXPECT_EQ(written.rfind("\n;\n; Pavimo Configuration File\n;\n\nVersion 1\n\nMemoryFilePath \"\"\n", 0), 0u);
    EXPECT_GE(w, 256);
    EXPECT_EQ(h, 256);
    const std::string size_line = "MemoryWindowOrigin 40 40\nMemoryWindowSize " + std::to_string(w) + " 256\n";
    EXPECT_NE(written.find(size_line), std::string::npos);
    EXPECT_NE(written.find("PaletteWindowOrigin 140 140\n\n"), std::string::npos);
    // A second quit path in the same run writes nothing.
    remove((dir + "/pavimo.conf").c_str());
    // The file was deleted first, so a second write would bring it back and be noticed by the read
    // below.
    EXPECT_EQ(SETTINGS_SAVE(), 0);
    EXPECT_EQ(read_file(dir + "/pavimo.conf"), "");
}

TEST(Quit, ModifiedAsksAndCancelKeepsEverything) {
    std::string dir = start_program();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    // No main loop is running here: with unsaved work this call only raises the dialog and
    // returns, and drain handles the pending events.
    COMMON_QUIT();
    drain();
    ASSERT_TRUE(GTK_WIDGET_VISIBLE(quit_dialog));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(quit_dialog)), "Really quit?");
    GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(quit_dialog)->vbox));
    bool found = false;
    for (GList* c = children; c; c = c->next)
        if (GTK_IS_LABEL(c->data)) found |= std::string(gtk_label_get_text(GTK_LABEL(c->data))) == "Quit without saving?";
    // Frees only the list made by gtk_container_get_children; the widgets in it still belong to
    // the dialog.
    g_list_free(children);
    EXPECT_TRUE(found);
    // Emits the response directly, as pressing the matching button would.
    gtk_dialog_response(GTK_DIALOG(quit_dialog), GTK_RESPONSE_REJECT);
    drain();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(quit_dialog));
    EXPECT_EQ(read_file(dir + "/pavimo.conf"), "");
    EXPECT_EQ(document.modified, 1);

    // The window manager's close on either window asks the same, and the windows stay.
    for (GtkWidget* window : {memory.window, editor.window}) {
        x_close_request(window);
        // The close request arrives as an event, so the dialog appears only after the loop has
        // turned.
        ASSERT_TRUE(pump_until([] { return GTK_WIDGET_VISIBLE(quit_dialog); })) ;
        gtk_dialog_response(GTK_DIALOG(quit_dialog), GTK_RESPONSE_REJECT);
        drain();
        // GTK destroys a window on a close request unless a handler stops it, so a live window
        // shows that the request was intercepted.
        EXPECT_TRUE(GTK_IS_WINDOW(window));
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(window));
    }
    EXPECT_TRUE(MEMORY_REFRESH());
    EXPECT_TRUE(EDITOR_REFRESH());

    // OK discards the sheet, writes the settings and leaves the loop.
    run_main_loop_with([](gpointer) -> gboolean {
        COMMON_QUIT();
        gtk_dialog_response(GTK_DIALOG(quit_dialog), GTK_RESPONSE_ACCEPT);
        return FALSE;
    });
    EXPECT_NE(read_file(dir + "/pavimo.conf").find("Version 1\n"), std::string::npos);
}

TEST(Quit, DestroyedWindowLeavesWithoutTouchingItAgain) {
    std::string dir = start_program();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));  // even unsaved work cannot be asked about once the window is gone
    run_main_loop_with([](gpointer) -> gboolean {
        // Nothing here calls COMMON_QUIT, so the loop ends in time only if destroying the window
        // itself leads to quitting.
        gtk_widget_destroy(editor.window);
        return FALSE;
    });
    EXPECT_EQ(editor.window, nullptr);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(quit_dialog));
    std::string written = read_file(dir + "/pavimo.conf");
    // The position is written although the window is gone, so saving must not depend on asking the
    // destroyed widget for it.
    EXPECT_NE(written.find("EditorWindowOrigin 70 70\n"), std::string::npos);
    EXPECT_EQ(EDITOR_SET_TITLE(), 0);
    COMMON_QUIT();  // a later quit path neither asks nor writes again
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(quit_dialog));
}

TEST(Quit, DialogClosedByTheWindowManagerOnlyHides) {
    start_program();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    COMMON_QUIT();
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(quit_dialog); }));
    x_close_request(quit_dialog);
    ASSERT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(quit_dialog); }));
    // The dialog has to survive being closed, because the next quit shows the same widget again.
    EXPECT_TRUE(GTK_IS_DIALOG(quit_dialog));
    COMMON_QUIT();
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(quit_dialog));
}

}  // namespace
