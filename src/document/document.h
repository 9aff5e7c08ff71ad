// The document: what a user would lose if it were wrong. The sheet, the tile and its place in
// the sheet, both histories, `modified`, the clipboard, the grid's cell size and each canvas's
// file. Its operations do the model's part of every command and say what changed (change
// flags, document/changes.h); DOCUMENT_SETTLE does the model's part of the change notice.
// No GTK: every rule about history and files is tested without a display.
//
// The windows read the record through `document`. They change it only through these
// operations, with two exceptions that belong to the views: a canvas's view buffer, zoom and
// view mode (through DOCUMENT_SHEET() and DOCUMENT_TILE()), and the tile's pixels while a
// tool paints them (between DOCUMENT_BEGIN_TILE_EDIT and the notice of the step).
#pragma once
#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/undo.h"
#include "document/change_plan.h"
#include "document/changes.h"
#include "prefs/prefs_bind.h"

// The file a canvas came from or was last written to.
struct FileIdentity {
    char path[256];       // the file; empty when none
    char folder[256];     // the directory of the last file chosen, with its trailing '/'
    int32_t named;        // 1 while path names the canvas's file (the sheet's title shows it)
    int32_t save_direct;  // path is a PNG file that Save may write without asking, while the
                          // canvas has the file's size
    int32_t width, height;  // the size of the image in path, as read or written last
    int32_t reader;       // the ReaderSet that read it last; 0 after a write or before any read
    uint8_t margin[4];    // the colour the canvas was filled with outside the file's area when
                          // the file was read: what stands there holds nothing of the file
};

// How a canvas's file compares with the canvas.
enum FileFit {
    FILE_FITS,             // the file's area holds all the canvas holds: outside it the margin
    FILE_PAINTED_OUTSIDE,  // the canvas holds more than the file's area: outside it, not margin
    FILE_LARGER,           // the file is larger than the canvas (cropped when read or since)
};

struct Document {
    Canvas sheet;             // parent none, child the tile
    Canvas tile;              // parent the sheet; x, y its origin there
    UndoStack sheet_undo;     // the Memory window's history
    UndoStack tile_undo;      // the Editor's history
    int32_t sheet_undo_depth, tile_undo_depth;
    int32_t modified;         // 1 while the sheet holds changes that no file has received
    uint8_t* clipboard;       // the tile copied last, clipboard_width x clipboard_height, or null
    int32_t clipboard_width, clipboard_height;
    int32_t grid_w, grid_h;   // the sheet's grid cell in sheet pixels, which the Editor shows too
    FileIdentity sheet_file, tile_file;
};

// The document, read-only. There is one per run.
extern const Document& document;

// The two canvases, for the views that show them (view buffer, zoom, view mode) and for the
// tools while they paint; see the header comment.
Canvas* DOCUMENT_SHEET();
Canvas* DOCUMENT_TILE();

// ---- Life cycle

// Start-up values: a 128x128 sheet at zoom 2 and a 16x16 tile at zoom 10, both RGBA and
// without buffers; undo depths 10 (sheet) and 100 (tile); a 16x16 grid; no files; unmodified.
void DOCUMENT_DEFAULTS();
// Creates both histories at their depths (read from the configuration by then).
void DOCUMENT_INIT_HISTORY();
// Gives the sheet its pixels (the background colour) and the tile its pixels from the sheet,
// each with a view buffer at its zoom. A failure leaves that canvas without buffers (one line).
void DOCUMENT_ALLOCATE();
// Frees every buffer and history entry (tests and tools that start over).
void DOCUMENT_FREE();
// The settings the document keeps in the configuration file (sizes, zooms, view modes, undo
// depths, the files' folders, the grid, Snap to Grid and the paint colours), each bound to
// its value.
const PrefsBinding* DOCUMENT_SETTINGS(size_t* count);

// ---- The model's part of the change notice

// The model's part of a change's plan: `modified`, what each history forgets, and the pixels
// copied between the tile and the sheet (into the sheet only the damage when there is one).
void DOCUMENT_SETTLE(const ChangePlan& plan);
// Stores `modified` (0 or 1); CHANGE_SHEET_STATUS when it changed, else 0.
unsigned DOCUMENT_SET_MODIFIED(int value);

// ---- The sheet's commands

// The history marks of the steps that keep the sheet's file with them. After a step that
// replaces the sheet (Open, New, Revert) the sheet is another one: undoing or redoing it
// drops the tile's history, taken on the other sheet. A step that resizes it keeps every
// pixel where it was: only the tile's states that the sheet no longer holds go.
enum { DOCUMENT_STEP_REPLACES_SHEET = 1, DOCUMENT_STEP_RESIZES_SHEET = 2 };
// Snapshots the sheet onto its history; 1 when a snapshot was taken (else one line).
int DOCUMENT_PUSH_SHEET_UNDO();
// Marks the newest snapshot with one of those marks: it keeps the sheet's file identity, which
// Undo and Redo then restore with the pixels.
void DOCUMENT_MARK_SHEET_STEP(int mark);

// File/New: a snapshot (marked as a replaced sheet), the sheet filled with the background in
// its view mode's channels; the sheet has no file any more.
unsigned DOCUMENT_NEW_SHEET();
// Reads an image file into the sheet (padded to a square sheet size, the tile sent to the
// top-left cell when the size changes); with snapshot, the sheet it replaces goes onto the
// history first (marked as a replaced sheet). 1 with *changes set; 0 when the file was not
// read, the path does not fit in 255 characters, or memory ran short (one line, named
// MEMORY_LOAD): then nothing changed and *changes is 0.
int DOCUMENT_OPEN_SHEET(const char* path, int snapshot, unsigned* changes);
// Starts reading path's image on a thread of its own, so that a file named at start-up is
// decoded while the windows are built; the next DOCUMENT_OPEN_SHEET waits for it and uses it
// when it opens that path (reading the file itself otherwise, and for every failure, which it
// reports as always). Nothing when a read ahead is under way already.
void DOCUMENT_READ_SHEET_AHEAD(const char* path);
// 1 while a read ahead's thread is still reading.
int DOCUMENT_READING_AHEAD();
// Writes the sheet's top-left width x height pixels (at most the sheet) to path as PNG and
// makes path the sheet's file, of that size, written or not (so that the next Save tries the
// name again); a written file clears `modified`, a failed write to another file sets it. 0
// on failure (one line); also for an empty path or one longer than 255 characters, which are
// not remembered.
int DOCUMENT_SAVE_SHEET(const char* path, int width, int height, unsigned* changes);
// 1 when File/Save may write the sheet's file without asking for a name: a PNG file that is
// not larger than the sheet (the caller asks which size to write when it does not fit).
int DOCUMENT_SHEET_SAVES_DIRECTLY();

// ---- Either canvas's file

// How the file compares with the canvas: a direct Save of a canvas that holds only the file's
// area (the rest still its margin) writes the file's size; Save As writes the whole canvas.
FileFit DOCUMENT_FILE_FIT(const FileIdentity& file, const Canvas& canvas);
// What replacing the file at path with the canvas ("sheet" or "tile") would lose, in a
// sentence: when path is the canvas's own file and larger than the canvas, the part the
// canvas does not hold. "" otherwise.
std::string DOCUMENT_LOSS_IF_REPLACED(const FileIdentity& file, const Canvas& canvas, const char* path,
                                      const char* canvas_name);
// 1 when both paths reach the same existing file (however named).
int DOCUMENT_SAME_FILE(const char* a, const char* b);
// Another file was written at path (the tile, the Tiled View's export). When it is the
// sheet's own file (the same file, however named), the file no longer holds the sheet: it
// counts as unsaved (without being a new change: nothing to redo is forgotten).
unsigned DOCUMENT_NOTE_FILE_WRITTEN(const char* path);
// One step back (redo: forward) through the sheet's history. The tile is sent to the
// top-left cell when the restored sheet no longer holds it; across a resize, the tile's
// history keeps the states the restored sheet holds. Always at least
// CHANGE_SHEET_PIXELS (the sheet is shown again even when nothing was taken back).
unsigned DOCUMENT_STEP_SHEET_HISTORY(int redo);
// /Edit/Scale: a snapshot, then COMMON_SCALE of the sheet by factor.
unsigned DOCUMENT_SCALE_SHEET(int factor);
// A new square sheet size (cropped or grown with the background); the tile's history keeps
// every state the new sheet still holds. Refused silently (0) when the tile would not fit;
// with one line (0) when memory for the snapshot or the size is lacking. The sheet and its
// history then stay as they were.
unsigned DOCUMENT_SET_SHEET_SIZE(int size);
// The grid's cell size; 0 when it is that already.
unsigned DOCUMENT_SET_GRID(int w, int h);

// ---- The tile's place

// Snap to Grid (shared.snap_to_grid) on or off; switching it on puts the tile on its cell.
unsigned DOCUMENT_SET_SNAP(int on);
// The tile onto the tile-sized cell under view point (px, py) of the sheet at its zoom. 1
// when the tile moved (the caller shows the outline; the tile's pixels follow the notice).
int DOCUMENT_MOVE_TILE_SNAPPED(int px, int py);
// The tile centred on the sheet pixel under view point (px, py), kept inside the sheet
// (DOCUMENT_FREE_ORIGIN); its number stays. 1 when it moved.
int DOCUMENT_MOVE_TILE_FREE(int px, int py);
// The origin DOCUMENT_MOVE_TILE_FREE chooses for view point (px, py): the tile centred on the
// sheet pixel, kept inside a sheet of sheet_w x sheet_h (at 0 when the tile is larger).
void DOCUMENT_FREE_ORIGIN(int px, int py, int zoom, int sheet_w, int sheet_h, int tile_w, int tile_h, int* nx,
                          int* ny);
// The tile one tile size right, left, up or down (dx, dy each -1, 0 or 1) when it stays
// inside the sheet, then onto its cell: CHANGE_TILE_PLACE, or 0 when it cannot move.
unsigned DOCUMENT_MOVE_TILE_BY(int dx, int dy);
// A new square tile side n, pixels from the sheet: refused (0) when the sheet is smaller;
// when memory runs short, one line and the old size stays (CHANGE_TILE_SIZE all the same,
// so that the views show what the tile is).
unsigned DOCUMENT_SET_TILE_SIZE(int n);

// ---- The paint colours (kept in `shared`, canvas/shared.h, where the operations read them)

// Sets the background (background 1) or the foreground paint colour: CHANGE_COLOURS.
unsigned DOCUMENT_SET_COLOUR(int background, const uint8_t* rgba);

// ---- The tile's edits

// The snapshot before an edit of the tile: CHANGE_EDITOR_STATUS (the undo count).
unsigned DOCUMENT_BEGIN_TILE_EDIT();
// A whole-tile edit: a snapshot, the operation on the tile, then new tile pixels and the
// modified mark (also when the operation failed).
template <typename Operation>
unsigned DOCUMENT_EDIT_TILE(Operation operation) {
    const unsigned changes = DOCUMENT_BEGIN_TILE_EDIT();
    operation(DOCUMENT_TILE());
    return changes | CHANGE_TILE_PIXELS | CHANGE_MODIFIED;
}
// One step back (redo: forward) through the tile's history: pixels, size and origin come
// back and the number follows the origin; the tile is then written into the sheet. When the
// tile has moved or changed size since, what the sheet holds at the restored place is what
// the opposite step brings back, so that Redo restores the edit Undo took.
unsigned DOCUMENT_STEP_TILE_HISTORY(int redo);
// Copies the tile to the clipboard; on failure one line (EDITOR_COPY) and an empty clipboard.
int DOCUMENT_COPY_TILE();
// Pastes the clipboard into the tile's view-mode channels as an edit; 0 when the clipboard
// is empty or of another size.
unsigned DOCUMENT_PASTE_TILE();
// Reads an image file into the tile (its top-left part, margins in the background; the tile
// keeps its size and place) as an edit, and makes it the tile's file (Save writes a PNG back
// unasked; any other format asks first). 0 with one line when the file cannot be read.
int DOCUMENT_OPEN_TILE(const char* path, unsigned* changes);
// Writes the tile's top-left width x height pixels (at most the tile), all four channels, as
// PNG to path and makes path the tile's file, of that size, written or not. 0 with one line
// on failure.
int DOCUMENT_SAVE_TILE(const char* path, int width, int height, unsigned* changes);
// 1 when the tile's Save may write its file without asking for a name: a file named by Save
// As or opened from a PNG, not larger than the tile.
int DOCUMENT_TILE_SAVES_DIRECTLY();

// ---- Canvas buffers

// Reallocate the tile's pixels (w x h, filled with 255), or pixels and view together; on
// failure one line (EDITOR_RESIZE_DATA, EDITOR_RESIZE_VIEW) and the tile keeps buffers, size
// and zoom that agree. 1 on success.
int DOCUMENT_RESIZE_TILE_DATA(int w, int h);
int DOCUMENT_RESIZE_TILE(int w, int h);

// Gives a canvas's view buffer the size for zoom and stores the zoom; on failure one line
// (MEMORY_RESIZE_VIEW for the sheet, EDITOR_RESIZE_VIEW for the tile) and nothing changes.
int DOCUMENT_RESIZE_VIEW(Canvas* canvas, int zoom);
