// The document's files: reading an image into the sheet or the tile, writing either as PNG,
// and what each canvas remembers of its file.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "document/document_internal.h"
#include "formats/image.h"
#include "formats/png.h"

// A path and a folder hold 255 characters. A longer path is refused rather than cut, because
// a cut path names another file, which a later Save would write.
static int path_fits(const char* operation, const char* path) {
    const size_t length = strlen(path);
    if (length < sizeof(FileIdentity::path)) return 1;
    return COMMON_FAIL("%s: Path too long (%zu characters, at most %zu).\n", operation, length,
                       sizeof(FileIdentity::path) - 1);
}

// The canvas's file becomes path, which fits.
static void remember_file(FileIdentity* file, const char* path) {
    char copy[sizeof file->path];
    snprintf(copy, sizeof copy, "%s", path);  // path may be file->path itself
    memcpy(file->path, copy, sizeof copy);
    COMMON_PATH_DIRECTORY(copy, file->folder);
    file->named = 1;
}

// ---- The sheet

int DOCUMENT_OPEN_SHEET(const char* path, int snapshot, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    *changes = 0;
    if (!path || !path_fits("MEMORY_LOAD", path)) return 0;
    int width, height, channels, readers;
    uint8_t* pixels = nullptr;
    if (!COMMON_LOAD_IMAGE(path, &width, &height, &channels, &pixels, &readers)) return 0;
    const int file_w = width, file_h = height;  // the sheet's size is a padded one
    // On failure the conversion has freed the buffer and said why.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &pixels)) return 0;
    Canvas& s = doc.sheet;
    // The view for the new size comes first: without it nothing changes.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(width, height, s.zoom));
    if (!view) {
        free(pixels);
        return COMMON_FAIL("MEMORY_LOAD: Out of memory error.\n");
    }
    if (snapshot) {
        DOCUMENT_PUSH_SHEET_UNDO();
        UNDO_MARK(&doc.sheet_undo, DOCUMENT_STEP_REPLACES_SHEET);
    }

    remember_file(&doc.sheet_file, path);
    doc.sheet_file.width = file_w;
    doc.sheet_file.height = file_h;
    doc.sheet_file.reader = readers;
    // Save writes back over a PNG file; after any other format it asks for a name first.
    doc.sheet_file.save_direct = readers == READER_PNG ? 1 : 0;

    *changes = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED;
    if (width != s.width || height != s.height) {
        // The tile goes to the top-left cell, which lies inside any sheet (a sheet smaller
        // than the tile holds its top-left part).
        doc.tile.x = doc.tile.y = doc.tile.tile_index = 0;
        *changes |= CHANGE_TILE_PLACE;
    }
    free(s.data);
    free(s.view);
    s.data = pixels;
    s.view = view;
    s.width = width;
    s.height = height;
    doc.modified = 0;  // the sheet is the file's now
    return 1;
}

int DOCUMENT_SAVE_SHEET(const char* path, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    *changes = 0;
    // An empty name (the dialog gives one for a folder it cannot enter) could not be tried again.
    if (!path || !path[0]) return COMMON_FAIL("MEMORY_SAVE: No file name given.\n");
    if (!path_fits("MEMORY_SAVE", path)) return 0;
    const Canvas& s = doc.sheet;
    const int saved = PNG_SAVE(path, s.width, s.height, s.data);
    // The name is remembered whatever the outcome, so that the next Save tries it again; only
    // a written file clears `modified`.
    remember_file(&doc.sheet_file, path);
    doc.sheet_file.save_direct = 1;
    doc.sheet_file.width = s.width;  // written or not, the user chose to put this sheet there
    doc.sheet_file.height = s.height;
    doc.sheet_file.reader = 0;
    if (saved) doc.modified = 0;
    *changes = CHANGE_SHEET_STATUS;
    return saved;
}

int DOCUMENT_SHEET_SAVES_DIRECTLY() {
    const FileIdentity& f = document.sheet_file;
    return f.save_direct == 1 && f.width == document.sheet.width && f.height == document.sheet.height;
}

// Compared as files, not names: a relative name, a second link or a "./" still reach it.
unsigned DOCUMENT_NOTE_FILE_WRITTEN(const char* path) {
    struct stat written, sheet_file;
    const char* own = document.sheet_file.path;
    if (!path || !own[0] || stat(path, &written) != 0 || stat(own, &sheet_file) != 0) return 0;
    if (written.st_dev != sheet_file.st_dev || written.st_ino != sheet_file.st_ino) return 0;
    return DOCUMENT_SET_MODIFIED(1);
}

// ---- The tile

int DOCUMENT_OPEN_TILE(const char* path, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    Canvas& c = doc.tile;
    *changes = 0;
    if (!path || !path_fits("EDITOR_OPEN_OK", path)) return 0;
    // Nothing changes until the image is in hand: a failed open takes no snapshot and leaves
    // the sheet unmodified.
    int width = 0, height = 0, channels = 0, readers = 0;
    uint8_t* image = nullptr;
    if (!COMMON_LOAD_IMAGE(path, &width, &height, &channels, &image, &readers)) return 0;
    const int file_width = width, file_height = height;  // before the padding to a sheet size
    // Out of memory here frees the image: the open counts as failed and the tile stays.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &image)) return 0;
    *changes = DOCUMENT_BEGIN_TILE_EDIT();

    remember_file(&doc.tile_file, path);
    doc.tile_file.width = file_width;
    doc.tile_file.height = file_height;
    doc.tile_file.reader = readers;
    // Save writes back over a PNG file; after any other format it asks for a name first,
    // starting in that file's directory, so PNG data never lands in a JPEG's file unasked.
    doc.tile_file.save_direct = readers == READER_PNG ? 1 : 0;
    // The tile keeps its size and place: the image's top-left corner, margins in background.
    if (c.data) COMMON_PASTE_IMAGE(c.data, c.width, c.height, image, width, height);
    free(image);
    *changes |= CHANGE_TILE_PIXELS | CHANGE_MODIFIED;
    return 1;
}

int DOCUMENT_SAVE_TILE(const char* path, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    const Canvas& c = doc.tile;
    *changes = 0;
    if (!path || !c.data || !path_fits("EDITOR_SAVE_OK", path)) return 0;
    const int saved = PNG_SAVE(path, c.width, c.height, c.data);
    if (saved) *changes = DOCUMENT_NOTE_FILE_WRITTEN(path);
    // Written or not, the user chose to put a tile of this size there.
    remember_file(&doc.tile_file, path);
    doc.tile_file.save_direct = 1;
    doc.tile_file.width = c.width;
    doc.tile_file.height = c.height;
    doc.tile_file.reader = 0;
    return saved;
}

int DOCUMENT_TILE_SAVES_DIRECTLY() {
    const FileIdentity& f = document.tile_file;
    return f.save_direct == 1 && f.width == document.tile.width && f.height == document.tile.height;
}
