// The Editor window's state record and defaults.
#include "editor/editor.h"

#include <cstring>

#include "canvas/shared.h"
#include "memory/memory.h"

EditorState editor;

void EDITOR_DEFAULTS() {
    memset(&editor, 0, sizeof editor);
    editor.canvas.width = 16;
    editor.canvas.height = 16;
    editor.canvas.zoom = 10;
    editor.canvas.view_mode = RGBA;
    editor.tool = PEN;
    editor.show_grid = 1;
    editor.undo_depth = 100;
    const TilePoint none = {-1, -1};
    editor.last_cell = editor.previous_anchor = editor.anchor = editor.pointer = none;
    SHARED_DEFAULTS();
    modified = 0;
}
