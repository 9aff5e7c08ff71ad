// The undo stack: a singly linked list of snapshots from newest to oldest, and beside it the
// redo list of the states that Undo took back, the one Redo restores first at its head.
// Undo and Redo move one entry from one list to the other: the entry's record and the
// canvas's pixel buffer change places, so neither ever copies pixels or allocates more than
// the new view.
#include "canvas/undo.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "canvas/alloc.h"
#include "canvas/report.h"

void UNDO_INIT(int depth, UndoStack* stack) {
    if (!stack) return;
    stack->head = nullptr;
    stack->count = 0;
    stack->depth = depth;
    stack->redo = nullptr;
    stack->redo_count = 0;
    stack->note_record = nullptr;
    stack->note_bytes = 0;
}

void UNDO_SET_NOTE(UndoStack* stack, void* record, size_t bytes) {
    if (!stack || stack->head || stack->redo) return;
    stack->note_record = record;
    stack->note_bytes = record ? bytes : 0;
}

void UNDO_KEEP_NOTE(UndoStack* stack) {
    if (!stack || !stack->head || !stack->note_record) return;
    memcpy(stack->head->note, stack->note_record, stack->note_bytes);
    stack->head->noted = 1;
}

static void free_entries(UndoEntry* entry, int32_t* count) {
    while (entry) {
        UndoEntry* next = entry->next;
        free(entry->pixels);
        free(entry);
        (*count)--;
        entry = next;
    }
}

// Cuts the list after its first `depth` entries (at least 1) and frees the rest.
static void trim_list(UndoEntry* head, int32_t* count, int depth) {
    if (*count <= depth) return;
    int keep = depth < 1 ? 1 : depth;
    UndoEntry* last = head;
    for (int i = 1; i < keep && last; i++) last = last->next;
    if (!last) return;
    UndoEntry* dropped = last->next;
    last->next = nullptr;
    free_entries(dropped, count);
}

void UNDO_CLEAR_REDO(UndoStack* stack) {
    if (!stack) return;
    free_entries(stack->redo, &stack->redo_count);
    stack->redo = nullptr;
    stack->redo_count = 0;
}

void UNDO_PUSH(Canvas* canvas, UndoStack* stack) {
    if (!canvas || !stack) return;
    UNDO_CLEAR_REDO(stack);
    // The note's room comes with the entry, so that keeping a note cannot fail.
    UndoEntry* entry = (UndoEntry*)ALLOC_MALLOC(sizeof(UndoEntry) + stack->note_bytes);
    if (!entry) {
        COMMON_FAIL("UNDO_PUSH: Out of memory error.\n");
        return;
    }
    size_t bytes = COMMON_DATA_BYTES(canvas);
    entry->next = stack->head;
    entry->pixels = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!entry->pixels) {
        COMMON_FAIL("UNDO_PUSH: Out of memory error.\n");
        free(entry);
        return;
    }
    if (canvas->data) memcpy(entry->pixels, canvas->data, bytes);
    entry->width = canvas->width;
    entry->height = canvas->height;
    entry->x = canvas->x;
    entry->y = canvas->y;
    entry->mark = 0;
    entry->note = entry + 1;
    entry->noted = 0;
    stack->head = entry;
    stack->count++;
    UNDO_TRIM(stack);
}

void UNDO_MARK(UndoStack* stack, int mark) {
    if (stack && stack->head) stack->head->mark = mark;
}

void UNDO_DROP(UndoStack* stack) {
    if (!stack || !stack->head) return;
    UndoEntry* entry = stack->head;
    stack->head = entry->next;
    entry->next = nullptr;
    free_entries(entry, &stack->count);
}

// Unlinks and frees every entry of the list that does not lie inside width x height.
static void drop_outside(UndoEntry** head, int32_t* count, int width, int height) {
    for (UndoEntry** link = head; *link;) {
        UndoEntry* entry = *link;
        const bool inside = entry->x >= 0 && entry->y >= 0 && entry->x + entry->width <= width &&
                            entry->y + entry->height <= height;
        if (inside) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        entry->next = nullptr;
        free_entries(entry, count);
    }
}

void UNDO_DROP_OUTSIDE(UndoStack* stack, int width, int height) {
    if (!stack) return;
    drop_outside(&stack->head, &stack->count, width, height);
    drop_outside(&stack->redo, &stack->redo_count, width, height);
}

void UNDO_TRIM(UndoStack* stack) {
    if (!stack) return;
    trim_list(stack->head, &stack->count, stack->depth);
    trim_list(stack->redo, &stack->redo_count, stack->depth);
}

// Swaps the entry's note with the stack's note record, byte by byte (no room to allocate).
static void exchange_note(const UndoStack* stack, UndoEntry* entry) {
    if (!entry->noted || !stack->note_record) return;
    uint8_t* a = (uint8_t*)entry->note;
    uint8_t* b = (uint8_t*)stack->note_record;
    for (size_t i = 0; i < stack->note_bytes; i++) std::swap(a[i], b[i]);
}

// Gives the canvas the state held by `entry` with `view` as its view buffer, and leaves in
// `entry` the state the canvas had, its old view freed. The two hold pixel buffers the other
// gives up, so nothing is copied.
static void exchange_state(Canvas* canvas, UndoEntry* entry, uint8_t* view) {
    uint8_t* pixels = canvas->data;
    const int32_t width = canvas->width, height = canvas->height, x = canvas->x, y = canvas->y;
    free(canvas->view);
    canvas->data = entry->pixels;
    canvas->view = view;
    canvas->width = entry->width;
    canvas->height = entry->height;
    canvas->x = entry->x;
    canvas->y = entry->y;
    entry->pixels = pixels;
    entry->width = width;
    entry->height = height;
    entry->x = x;
    entry->y = y;
}

// Moves the head entry of list `from` into the canvas and the canvas's state onto list `to`;
// `name` heads the failure line. The move in either direction, Undo or Redo.
static int move_state(Canvas* canvas, const UndoStack* stack, UndoEntry** from, int32_t* from_count, UndoEntry** to,
                      int32_t* to_count, const char* name) {
    UndoEntry* entry = *from;
    // Allocate the new view before anything is given up, so that a failure leaves the
    // canvas whole with a view that matches its fields.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(canvas, entry->width, entry->height, canvas->zoom));
    if (!view) return COMMON_FAIL("%s: Out of memory error.\n", name);
    *from = entry->next;
    (*from_count)--;
    exchange_state(canvas, entry, view);
    exchange_note(stack, entry);
    if (!entry->pixels) {  // the canvas had no pixels: no state to go back to
        free(entry);
        return 1;
    }
    entry->next = *to;
    *to = entry;
    (*to_count)++;
    return 1;
}

int UNDO_POP(Canvas* canvas, UndoStack* stack) {
    if (!canvas || !stack || !stack->head) return 0;
    if (!move_state(canvas, stack, &stack->head, &stack->count, &stack->redo, &stack->redo_count, "UNDO_POP")) return 0;
    UNDO_TRIM(stack);
    return 1;
}

int UNDO_REDO(Canvas* canvas, UndoStack* stack) {
    if (!canvas || !stack || !stack->redo) return 0;
    if (!move_state(canvas, stack, &stack->redo, &stack->redo_count, &stack->head, &stack->count, "UNDO_REDO")) return 0;
    UNDO_TRIM(stack);
    return 1;
}

void UNDO_CLEAR(UndoStack* stack) {
    if (!stack) return;
    free_entries(stack->head, &stack->count);
    stack->head = nullptr;
    stack->count = 0;
    UNDO_CLEAR_REDO(stack);
}
