// /File/Export Tile Set... of the Memory window: the sheet cut into tiles and written as a
// PNG tile set with the Tiled and Godot metadata files chosen beside it.
#pragma once
#include <gtk/gtk.h>

#include "app/tileset_dialog.h"

// Menu callback: shows the Export Tile Set dialog with the Editor's tile size; its Export
// button goes on to the file dialog for the PNG's name.
void MEMORY_FILE_EXPORT_TILESET(gpointer, guint action, GtkWidget* item);
// The file dialog that names the PNG ("Export Tile Set PNG Image"), null before its first use.
GtkWidget* MEMORY_TILESET_FILE_DIALOG();
// Writes the sheet's tile set to png with the metadata files of choice beside it (the PNG's name
// with .tsx, .tsj, .tres). The cells are cut from the sheet's file's area while the sheet holds
// nothing outside it, else from the whole sheet. A failure is one line on stderr and the same
// line in a message over the window; files it was to replace and did not reach keep their
// bytes. 1 on success.
int MEMORY_EXPORT_TILESET(const char* png, const TilesetChoice& choice);
