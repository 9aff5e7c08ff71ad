// Bounded stacks of whole-canvas snapshots (pixels, size and origin); nothing is redone.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

struct UndoEntry {
    UndoEntry* next;   // the next older entry
    uint8_t*   pixels; // copy of the canvas's data, width*height*4 bytes
    int32_t    width, height, x, y;
};

struct UndoStack {
    UndoEntry* head;   // newest entry
    int32_t    count;  // always the length of the list
    int32_t    depth;  // most entries kept, at least 1
};

void UNDO_INIT(int depth, UndoStack* stack);
// Snapshots the canvas; on failure prints one line and pushes nothing.
void UNDO_PUSH(Canvas* canvas, UndoStack* stack);
// Drops the entries beyond depth, oldest first.
void UNDO_TRIM(UndoStack* stack);
// Restores the newest snapshot with a view buffer of the restored size at the current zoom
// (contents undefined). 0 when empty, or when that view cannot be allocated: the canvas
// and the stack are then left as they were.
int UNDO_POP(Canvas* canvas, UndoStack* stack);
// Frees every entry.
void UNDO_CLEAR(UndoStack* stack);
