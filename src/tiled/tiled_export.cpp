// /File/Export... of the Tiled View: the tile repeated as the window shows it (copies_x x
// copies_y copies, or in map mode each cell's tile; one file pixel per tile pixel, RGBA as
// stored, without the checkerboard), written through the PNG writer, which never leaves a
// half-written file over a good one.
#include <cstdlib>
#include <string>

#include "app/dialogs.h"
#include "app/menu.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/png.h"
#include "app/change.h"
#include "document/document.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

// The failure said twice: the line on stderr (given already) and the same line in a dialog.
static int refuse() {
    DIALOG_SHOW_FAILURE(tiled.window);
    return 0;
}

int TILED_EXPORT(const char* path) {
    COMMON_FORGET_FAIL();
    if (!path || !path[0]) {
        COMMON_FAIL("TILED_EXPORT: No file name given.\n");
        return refuse();
    }
    const Canvas& tile = document.tile;
    const long long width = (long long)tiled.copies_x * tile.width;
    const long long height = (long long)tiled.copies_y * tile.height;
    if (!tile.data || width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
        COMMON_FAIL("TILED_EXPORT: Bad size %lldx%lld.\n", width, height);
        return refuse();
    }
    uint8_t* pixels = (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)width, (size_t)height, 4));
    if (!pixels) {
        COMMON_FAIL("TILED_EXPORT: Out of memory error.\n");
        return refuse();
    }
    if (tiled.map_mode == 1) {
        // The map as it shows: each cell's tile from the sheet.
        Canvas plane{};
        plane.width = (int)width;
        plane.height = (int)height;
        plane.data = pixels;
        TILE_MAP_COMPOSE_RECT(0, 0, plane.width, plane.height, &tiled.map, &document.sheet, &plane);
    } else {
        TILED_REPEAT_TILE(pixels, (int)width, (int)height);
    }
    const int written = PNG_SAVE(path, (int)width, (int)height, pixels);
    free(pixels);
    if (!written) return refuse();
    CHANGE_NOTIFY(DOCUMENT_NOTE_FILE_WRITTEN(path));
    return 1;
}

void TILED_CREATE_REST() {
    MENU_BUILD_REST(tiled.menu_factory);
    tiled.export_dialog =
        VIEW_FILE_DIALOG("Export PNG Image", G_CALLBACK(TILED_EXPORT_OK), G_CALLBACK(TILED_EXPORT_CANCEL));
}

// The name typed last stays selected, so that typing a new one replaces it.
void TILED_FILE_EXPORT(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(tiled.export_dialog); }

// The name Export was given, while the Replace question is asked.
static std::string export_path;

static void export_chosen() { TILED_EXPORT(export_path.c_str()); }

void TILED_EXPORT_OK(GtkWidget*) {
    // Copied: the dialog's text is only valid until it changes.
    export_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(tiled.export_dialog));
    gtk_widget_hide(tiled.export_dialog);
    DIALOG_ASK_REPLACE(tiled.window, export_path.c_str(), nullptr, export_chosen);
}

void TILED_EXPORT_CANCEL(GtkWidget*) { gtk_widget_hide(tiled.export_dialog); }
