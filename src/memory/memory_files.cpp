// The Memory window's file commands: the open and save dialogs, Save, Revert, and loading
// an image file into the sheet.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/change.h"
#include "app/dialogs.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "editor/editor.h"
#include "formats/image.h"
#include "formats/png.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"

// file_path and file_dir hold 255 characters. A longer path is refused rather than cut,
// because a cut path names another file, which a later Save would write.
static int path_fits(const char* operation, const char* path) {
    const size_t length = strlen(path);
    if (length < sizeof memory.file_path) return 1;
    return COMMON_FAIL("%s: Path too long (%zu characters, at most %zu).\n", operation, length,
                       sizeof memory.file_path - 1);
}

// The sheet's file becomes path, which fits in file_path.
static void remember_file(const char* path) {
    char copy[sizeof memory.file_path];
    snprintf(copy, sizeof copy, "%s", path);  // path may be file_path itself
    memcpy(memory.file_path, copy, sizeof copy);
    COMMON_PATH_DIRECTORY(copy, memory.file_dir);
    memory.has_file = 1;
}

static void set_dialog_name(GtkWidget* dialog, const char* name) {
    if (dialog) gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), name);
}

// Reads the file into the sheet; with snapshot, the sheet it replaces goes onto the undo
// stack once the file has been read, so that a failed read leaves the stack as it was.
static int load(const char* path, bool snapshot) {
    if (!path || !path_fits("MEMORY_LOAD", path)) return 0;
    int width, height, channels, readers;
    uint8_t* pixels = nullptr;
    if (!COMMON_LOAD_IMAGE(path, &width, &height, &channels, &pixels, &readers)) return 0;
    const int file_w = width, file_h = height;  // the sheet's size is a padded one
    // On failure the conversion has freed the buffer and said why.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &pixels)) return 0;
    Canvas& s = memory.sheet;
    // The view for the new size comes first: without it nothing changes.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(width, height, s.zoom));
    if (!view) {
        free(pixels);
        return COMMON_FAIL("MEMORY_LOAD: Out of memory error.\n");
    }
    if (snapshot) {
        MEMORY_PUSH_UNDO();
        UNDO_MARK(&memory.undo, MEMORY_STEP_REPLACES_SHEET);
    }

    remember_file(path);
    memory.file_w = file_w;
    memory.file_h = file_h;
    if (readers == READER_PNG) {
        memory.save_direct = 1;
        set_dialog_name(memory.save_dialog, memory.file_path);
    } else {
        memory.save_direct = 0;  // Save asks for a new name, starting in the file's folder
        set_dialog_name(memory.save_dialog, memory.file_dir);
    }

    unsigned changes = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED;
    if (width != s.width || height != s.height) {
        MEMORY_MARK_SIZE(width);
        // The tile goes to the top-left cell, which lies inside any sheet (a sheet smaller
        // than the tile holds its top-left part).
        if (s.child) {
            s.child->x = 0;
            s.child->y = 0;
            s.child->tile_index = 0;
        }
        changes |= CHANGE_TILE_PLACE;
    }
    free(s.data);
    free(s.view);
    s.data = pixels;
    s.view = view;
    s.width = width;
    s.height = height;
    MEMORY_SET_MODIFIED(0);  // the sheet is the file's now
    CHANGE_NOTIFY(changes);
    return 1;
}

int MEMORY_LOAD(const char* path) { return load(path, false); }

int MEMORY_OPEN(const char* path) { return load(path, true); }

int MEMORY_SAVE(const char* path) {
    // An empty name (the dialog gives one for a folder it cannot enter) could not be tried again.
    if (!path || !path[0]) return COMMON_FAIL("MEMORY_SAVE: No file name given.\n");
    if (!path_fits("MEMORY_SAVE", path)) return 0;
    const Canvas& s = memory.sheet;
    const int saved = PNG_SAVE(path, s.width, s.height, s.data);
    // The name is remembered whatever the outcome, so that the next Save tries it again;
    // only a written file clears `modified`.
    remember_file(path);
    memory.save_direct = 1;
    memory.file_w = s.width;  // written or not, the user chose to put this sheet there
    memory.file_h = s.height;
    set_dialog_name(memory.open_dialog, memory.file_path);
    if (saved) MEMORY_SET_MODIFIED(0);
    MEMORY_SET_TITLE();
    return saved;
}

// Compared as files, not names: a relative name, a second link or a "./" still reach it.
void MEMORY_NOTE_FILE_WRITTEN(const char* path) {
    struct stat written, sheet_file;
    if (!path || !memory.file_path[0] || stat(path, &written) != 0 || stat(memory.file_path, &sheet_file) != 0) return;
    if (written.st_dev == sheet_file.st_dev && written.st_ino == sheet_file.st_ino) MEMORY_SET_MODIFIED(1);
}

// The name File/Open was given, while the discard question is asked.
static std::string open_path;

// Opens open_path; a failure is shown over the Memory window.
static void open_chosen() {
    COMMON_FORGET_FAIL();
    if (!MEMORY_OPEN(open_path.c_str())) DIALOG_SHOW_FAILURE(memory.window);
}

void MEMORY_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(memory.open_dialog); }

void MEMORY_OPEN_OK(GtkWidget*) {
    // Copied: the dialog's text is only valid until it changes.
    open_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.open_dialog));
    gtk_widget_hide(memory.open_dialog);
    DIALOG_ASK_DISCARD(open_chosen);
}

void MEMORY_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(memory.open_dialog); }

// Save writes file_path itself only when it is a PNG file of the sheet's size: a file of
// another size (an image padded up to a sheet size, or a sheet resized since) is not
// replaced unasked.
static bool saves_directly() {
    const Canvas& s = memory.sheet;
    return memory.save_direct == 1 && memory.file_w == s.width && memory.file_h == s.height;
}

void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {
    if (!saves_directly()) {
        // Save As, primed with the file's name when it is one Save could write.
        if (memory.save_direct == 1) set_dialog_name(memory.save_dialog, memory.file_path);
        MEMORY_FILE_SAVE_AS(nullptr, 0, nullptr);
        return;
    }
    const Canvas& s = memory.sheet;
    COMMON_FORGET_FAIL();
    if (PNG_SAVE(memory.file_path, s.width, s.height, s.data)) MEMORY_SET_MODIFIED(0);
    else DIALOG_SHOW_FAILURE(memory.window);
    MEMORY_SET_TITLE();
}

void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(memory.save_dialog); }

void MEMORY_SAVE_OK(GtkWidget*) {
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog));
    gtk_widget_hide(memory.save_dialog);
    COMMON_FORGET_FAIL();
    if (!MEMORY_SAVE(path.c_str())) DIALOG_SHOW_FAILURE(memory.window);
}

void MEMORY_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(memory.save_dialog); }

// Reads the sheet's file again; a failure is shown over the Memory window.
static void revert_now() {
    if (memory.has_file != 1) return;
    COMMON_FORGET_FAIL();
    if (!MEMORY_OPEN(memory.file_path)) DIALOG_SHOW_FAILURE(memory.window);
}

void MEMORY_FILE_REVERT(gpointer, guint, GtkWidget*) {
    if (memory.has_file != 1) return;
    DIALOG_ASK_DISCARD(revert_now);
}
