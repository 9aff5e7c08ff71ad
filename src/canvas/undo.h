// Bounded stacks of whole-canvas snapshots (pixels, size and origin), with the states that
// Undo took back kept for Redo.
#pragma once
#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"

struct UndoEntry {
    UndoEntry* next;   // the next older entry (on the redo list: the next later state)
    uint8_t*   pixels; // copy of the canvas's data, width*height*4 bytes
    int32_t    width, height, x, y;
    // The caller's note about the step between this state and the next (UNDO_MARK); 0 from
    // UNDO_PUSH. Undo and Redo cross that same step, so the note travels with the entry.
    int32_t    mark;
    // Room for the stack's note (UndoStack::note_bytes, inside this entry's allocation) and
    // whether it holds one (UNDO_KEEP_NOTE).
    void*      note;
    int32_t    noted;
};

struct UndoStack {
    UndoEntry* head;        // newest entry
    int32_t    count;       // always the length of the list
    int32_t    depth;       // most entries kept, at least 1
    UndoEntry* redo;        // the state the last Undo took back, then the one before it, ...
    int32_t    redo_count;  // always the length of the redo list; at most depth
    // A record of the caller's that belongs to some states as much as their pixels do (the
    // file a sheet came from): UNDO_KEEP_NOTE copies it onto the newest snapshot, and Undo or
    // Redo across a snapshot that holds it exchanges the two. Null: no note (UNDO_INIT).
    void*      note_record;
    size_t     note_bytes;
};

// An empty stack of the given depth, with nothing to redo.
void UNDO_INIT(int depth, UndoStack* stack);
// Snapshots the canvas; on failure prints one line and pushes nothing. Either way it clears
// what can be redone: it comes before a new change.
void UNDO_PUSH(Canvas* canvas, UndoStack* stack);
// Notes mark on the newest snapshot (nothing when there is none): the step it undoes.
void UNDO_MARK(UndoStack* stack, int mark);
// Gives the stack's snapshots room for a copy of record (bytes long), for UNDO_KEEP_NOTE; on
// an empty stack only (UNDO_INIT leaves none).
void UNDO_SET_NOTE(UndoStack* stack, void* record, size_t bytes);
// Copies the note record onto the newest snapshot: stepping back across it restores the
// record as it stands now, and the record then stepped from goes with the state Redo brings
// back. Nothing without a snapshot or a note record.
void UNDO_KEEP_NOTE(UndoStack* stack);
// Frees the newest snapshot, for a change that was refused after its snapshot was taken;
// what can be redone stays.
void UNDO_DROP(UndoStack* stack);
// Drops the entries, undo and redo alike, whose rectangle (x, y, width, height) does not lie
// inside a canvas of width x height: states of a child canvas that its parent no longer holds.
void UNDO_DROP_OUTSIDE(UndoStack* stack, int width, int height);
// Drops the entries beyond depth, the oldest first, and likewise the redo entries beyond
// depth, the latest states first.
void UNDO_TRIM(UndoStack* stack);
// Undo: restores the newest snapshot with a view buffer of the restored size at the current
// zoom (contents undefined), and keeps the state it replaces (pixels, size, origin) as the
// newest redo entry. Keeping it takes no memory (the popped entry's record and the canvas's
// own pixel buffer are reused), so it cannot fail. 0 when empty, or when that view cannot be
// allocated (one line on stderr): the canvas and both lists are then left as they were.
// Every caller of Undo offers Redo, so this is the only form; one that cannot be redone is
// UNDO_POP followed by UNDO_CLEAR_REDO.
int UNDO_POP(Canvas* canvas, UndoStack* stack);
// Redo: reapplies what the last UNDO_POP took back, restoring the newest redo entry with a
// view buffer of its size at the current zoom (contents undefined), and puts the state it
// replaces back on the undo stack. 0 when there is nothing to redo, or when that view cannot
// be allocated (one line on stderr): the canvas and both lists are then left as they were.
// A canvas without pixels leaves nothing to undo to.
int UNDO_REDO(Canvas* canvas, UndoStack* stack);
// Forgets what can be redone, for a change made to the canvas without an UNDO_PUSH.
void UNDO_CLEAR_REDO(UndoStack* stack);
// Frees every entry, the redo entries too.
void UNDO_CLEAR(UndoStack* stack);
