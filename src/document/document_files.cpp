// The document's files: reading an image into the sheet or the tile, writing either as PNG,
// and what each canvas remembers of its file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>

#include "canvas/alloc.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "canvas/shared.h"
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

// Only a regular file reaches the readers: a folder or a device would be refused by each of
// them in terms of its bytes, and opening a FIFO waits for a writer. stat decides before
// anything is opened. A name that cannot be reached is left to the readers, whose line says so.
static int is_file(const char* operation, const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return 1;
    return COMMON_FAIL("%s: \"%s\" is not a file.\n", operation, path);
}

// The canvas's file becomes path, which fits. A relative name is kept with the working
// folder in front when that fits too, so that the file's folder is a real one: the dialogs
// start there, and a later change of folder cannot send a Save elsewhere.
static void remember_file(FileIdentity* file, const char* path) {
    char copy[sizeof file->path];
    char here[sizeof file->path];
    const bool relative = path[0] != '/' && getcwd(here, sizeof here);
    if (!relative || snprintf(copy, sizeof copy, "%s/%s", here, path) >= (int)sizeof copy)
        snprintf(copy, sizeof copy, "%s", path);  // path may be file->path itself
    memcpy(file->path, copy, sizeof copy);
    COMMON_PATH_DIRECTORY(copy, file->folder);
    file->named = 1;
}

// What a canvas remembers of a file it has just read: its size and reader, and the colour
// that fills the canvas outside the file's area.
static void note_read(FileIdentity* file, int width, int height, int readers) {
    file->width = width;
    file->height = height;
    file->reader = readers;
    memcpy(file->margin, shared.background, 4);
    // Save writes back over a PNG file; after any other format it asks for a name first, so
    // PNG data never lands in a JPEG's file unasked.
    file->save_direct = readers == READER_PNG ? 1 : 0;
}

// ... and of a file it has just written (or tried to: the next Save tries the name again).
static void note_written(FileIdentity* file, const char* path, int width, int height) {
    remember_file(file, path);
    file->save_direct = 1;
    file->width = width;
    file->height = height;
    file->reader = 0;
}

// Writes the canvas's top-left width x height pixels (at most the canvas) as PNG.
static int save_top_left(const char* path, const Canvas& c, int width, int height) {
    return PNG_SAVE_ROWS(path, std::min(width, c.width), std::min(height, c.height), c.data, (size_t)c.width * 4);
}

// ---- Both canvases

// The file holds more than the canvas: it was cropped when read, or the canvas shrank since.
static bool larger_than(const FileIdentity& file, const Canvas& canvas) {
    return file.width > canvas.width || file.height > canvas.height;
}

FileFit DOCUMENT_FILE_FIT(const FileIdentity& file, const Canvas& canvas) {
    if (larger_than(file, canvas)) return FILE_LARGER;
    if (!canvas.data) return FILE_FITS;
    uint32_t margin;
    memcpy(&margin, file.margin, 4);
    for (int y = 0; y < canvas.height; y++) {
        const uint8_t* row = canvas.data + (size_t)y * canvas.width * 4;
        const int outside_from = y < file.height ? std::max(file.width, 0) : 0;
        for (int x = outside_from; x < canvas.width; x++) {
            uint32_t pixel;
            memcpy(&pixel, row + (size_t)x * 4, 4);
            if (pixel != margin) return FILE_PAINTED_OUTSIDE;
        }
    }
    return FILE_FITS;
}

std::string DOCUMENT_LOSS_IF_REPLACED(const FileIdentity& file, const Canvas& canvas, const char* path,
                                      const char* canvas_name) {
    if (file.named != 1 || !DOCUMENT_SAME_FILE(path, file.path) || DOCUMENT_FILE_FIT(file, canvas) != FILE_LARGER)
        return "";
    char text[200];
    snprintf(text, sizeof text, "The file is %dx%d; the %s holds only its top-left %dx%d, and the rest would be lost.",
             file.width, file.height, canvas_name, std::min(file.width, canvas.width),
             std::min(file.height, canvas.height));
    return text;
}

// ---- The sheet

// What a sheet's open reads from its file: the part the largest sheet holds, in RGBA where
// the reader can, the file's own size, and the readers that refused the file.
struct SheetRead {
    ImageData image;
    int readers;
};

static int read_sheet(const char* path, SheetRead* out) {
    *out = SheetRead{{0, 0, 0, 0, 0, nullptr}, 0};
    return COMMON_LOAD_IMAGE_CROPPED(path, ImageCrop{LARGEST_SHEET, LARGEST_SHEET, 1}, &out->image, &out->readers);
}

// A sheet's file read on a thread of its own while the program starts.
struct SheetReadAhead {
    std::thread thread;
    std::string path;
    SheetRead read;
    int read_ok;
    std::atomic<bool> done;
};
static SheetReadAhead* read_ahead = nullptr;

void DOCUMENT_READ_SHEET_AHEAD(const char* path) {
    if (!path || read_ahead) return;
    ALLOC_LIMIT();  // worked out here, before the thread could race to do it too
    try {
        read_ahead = new SheetReadAhead{std::thread(), path, SheetRead{{0, 0, 0, 0, 0, nullptr}, 0}, 0, {false}};
        read_ahead->thread = std::thread([job = read_ahead] {
            // A failure is reported by the open, which then reads the file itself.
            COMMON_SILENCE_FAILS(1);
            job->read_ok = read_sheet(job->path.c_str(), &job->read);
            job->done = true;
        });
    } catch (...) {  // no thread to be had: the open reads the file as usual
        delete read_ahead;
        read_ahead = nullptr;
    }
}

int DOCUMENT_READING_AHEAD() { return read_ahead && !read_ahead->done; }

// The read ahead of path, once its thread is done: 1 with *out filled when it read the file;
// any other read ahead is dropped.
static int take_read_ahead(const char* path, SheetRead* out) {
    if (!read_ahead) return 0;
    read_ahead->thread.join();
    const int usable = read_ahead->read_ok && path && read_ahead->path == path;
    if (usable) *out = read_ahead->read;
    else free(read_ahead->read.image.pixels);
    delete read_ahead;
    read_ahead = nullptr;
    return usable;
}

int DOCUMENT_OPEN_SHEET(const char* path, int snapshot, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    *changes = 0;
    if (!path || !path_fits("MEMORY_LOAD", path) || !is_file("MEMORY_LOAD", path)) {
        take_read_ahead(nullptr, nullptr);
        return 0;
    }
    // Only what the largest sheet holds is kept; the file's own size is remembered.
    SheetRead sheet_read;
    if (!take_read_ahead(path, &sheet_read) && !read_sheet(path, &sheet_read)) return 0;
    const ImageData& read = sheet_read.image;
    const int readers = sheet_read.readers;
    const int file_w = read.width, file_h = read.height;  // the sheet's size is a padded one
    int width = read.kept_width, height = read.kept_height, channels = read.channels;
    uint8_t* pixels = read.pixels;
    // On failure the conversion has freed the buffer and said why.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &pixels)) return 0;
    Canvas& s = doc.sheet;
    // The view for the new size comes first: without it nothing changes.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&s, width, height, s.zoom));
    if (!view) {
        free(pixels);
        return COMMON_FAIL("MEMORY_RESIZE_VIEW: Out of memory error.\n");
    }
    if (snapshot && DOCUMENT_PUSH_SHEET_UNDO()) DOCUMENT_MARK_SHEET_STEP(DOCUMENT_STEP_REPLACES_SHEET);

    remember_file(&doc.sheet_file, path);
    note_read(&doc.sheet_file, file_w, file_h, readers);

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

int DOCUMENT_SAVE_SHEET(const char* path, int width, int height, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    *changes = 0;
    // An empty name (the dialog gives one for a folder it cannot enter) could not be tried again.
    if (!path || !path[0]) return COMMON_FAIL("MEMORY_SAVE: No file name given.\n");
    if (!path_fits("MEMORY_SAVE", path)) return 0;
    const Canvas& s = doc.sheet;
    const bool same_file = doc.sheet_file.named == 1 && strcmp(path, doc.sheet_file.path) == 0;
    const int saved = save_top_left(path, s, width, height);
    // The name is remembered whatever the outcome, so that the next Save tries it again; only
    // a written file clears `modified`. A failed write to another file leaves the sheet
    // unsaved: that file holds nothing of it, whatever the file it came from still holds.
    note_written(&doc.sheet_file, path, std::min(width, s.width), std::min(height, s.height));
    if (saved) doc.modified = 0;
    else if (!same_file) doc.modified = 1;
    *changes = CHANGE_SHEET_STATUS;
    return saved;
}

int DOCUMENT_SHEET_SAVES_DIRECTLY() {
    return document.sheet_file.save_direct == 1 && !larger_than(document.sheet_file, document.sheet);
}

// Compared as files, not names: a relative name, a second link or a "./" still reach it.
int DOCUMENT_SAME_FILE(const char* a, const char* b) {
    struct stat first, second;
    if (!a || !b || !a[0] || !b[0] || stat(a, &first) != 0 || stat(b, &second) != 0) return 0;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

unsigned DOCUMENT_NOTE_FILE_WRITTEN(const char* path) {
    if (!DOCUMENT_SAME_FILE(path, document.sheet_file.path)) return 0;
    return DOCUMENT_SET_MODIFIED(1);
}

// ---- The tile

int DOCUMENT_OPEN_TILE(const char* path, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    Canvas& c = doc.tile;
    *changes = 0;
    if (!path || !path_fits("EDITOR_OPEN_OK", path) || !is_file("EDITOR_OPEN_OK", path)) return 0;
    // Nothing changes until the image is in hand: a failed open takes no snapshot and leaves
    // the sheet unmodified.
    // Only what lands in the tile is kept; the file's own size is remembered.
    ImageData read = {0, 0, 0, 0, 0, nullptr};
    int readers = 0;
    if (!COMMON_LOAD_IMAGE_CROPPED(path, ImageCrop{std::max(c.width, 1), std::max(c.height, 1), 0}, &read, &readers))
        return 0;
    const int file_width = read.width, file_height = read.height;  // before the padding to a sheet size
    int width = read.kept_width, height = read.kept_height, channels = read.channels;
    uint8_t* image = read.pixels;
    // Out of memory here frees the image: the open counts as failed and the tile stays.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &image)) return 0;
    const UndoEntry* newest = doc.tile_undo.head;
    *changes = DOCUMENT_BEGIN_TILE_EDIT();
    if (doc.tile_undo.head != newest) UNDO_KEEP_NOTE(&doc.tile_undo);  // Undo brings the old file back

    remember_file(&doc.tile_file, path);
    note_read(&doc.tile_file, file_width, file_height, readers);
    // The tile keeps its size and place: the image's top-left corner, margins in background.
    if (c.data) COMMON_PASTE_IMAGE(c.data, c.width, c.height, image, width, height);
    free(image);
    *changes |= CHANGE_TILE_PIXELS | CHANGE_MODIFIED;
    return 1;
}

int DOCUMENT_SAVE_TILE(const char* path, int width, int height, unsigned* changes) {
    Document& doc = DOCUMENT_MUTABLE();
    const Canvas& c = doc.tile;
    *changes = 0;
    if (!path || !c.data || !path_fits("EDITOR_SAVE_OK", path)) return 0;
    const int saved = save_top_left(path, c, width, height);
    if (saved) *changes = DOCUMENT_NOTE_FILE_WRITTEN(path);
    // Written or not, the user chose to put a tile of this size there.
    note_written(&doc.tile_file, path, std::min(width, c.width), std::min(height, c.height));
    return saved;
}

int DOCUMENT_TILE_SAVES_DIRECTLY() {
    return document.tile_file.save_direct == 1 && !larger_than(document.tile_file, document.tile);
}
