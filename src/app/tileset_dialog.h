// The Export Tile Set dialog: the tile size, margin, spacing and extrusion, which cells, and
// the metadata files to write beside the PNG. It only gathers the choice; the Memory window's
// export writes the files.
#pragma once
#include <gtk/gtk.h>

#include "formats/tileset.h"

// What the dialog's Export button hands on.
struct TilesetChoice {
    TilesetLayout layout;
    int tsx, tsj, tres;  // 1 for each metadata file to write beside the PNG
};

// The dialog's widgets, null before its first use (tests work them through the X server).
struct TilesetDialog {
    GtkWidget* dialog;
    GtkWidget *tile_w, *tile_h, *margin, *spacing, *extrude;  // spin buttons
    GtkWidget *all_cells, *differing_cells;                   // radio buttons
    GtkWidget *tsx, *tsj, *tres;                              // check buttons
    GtkWidget *export_button, *cancel_button;
};
extern TilesetDialog tileset_dialog;

// The answers of the dialog.
enum TilesetDialogAnswer { TILESET_DIALOG_CANCEL = 0, TILESET_DIALOG_EXPORT = 1 };

// Shows the modal dialog over parent, titled "Export Tile Set", with the tile size set to
// tile_w x tile_h (the Editor's) and every other field as it was last chosen in this run
// (at first: no margin, spacing or extrusion, all cells, the TSX metadata file). Export runs
// chosen with what the fields hold (a number typed but not yet entered counts); Cancel or
// closing the dialog runs nothing. A second call while it is shown only raises it.
void TILESET_DIALOG_SHOW(GtkWidget* parent, int tile_w, int tile_h, void (*chosen)(const TilesetChoice& choice));
