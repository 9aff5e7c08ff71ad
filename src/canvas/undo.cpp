// The undo stack: a singly linked list of snapshots from newest to oldest.
#include "canvas/undo.h"

#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"

void UNDO_INIT(int depth, UndoStack* stack) {
    if (!stack) return;
    stack->head = nullptr;
    stack->count = 0;
    stack->depth = depth;
}

void UNDO_PUSH(Canvas* canvas, UndoStack* stack) {
    if (!canvas || !stack) return;
    UndoEntry* entry = (UndoEntry*)ALLOC_MALLOC(sizeof(UndoEntry));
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
    stack->head = entry;
    stack->count++;
    UNDO_TRIM(stack);
}

static void free_entries(UndoEntry* entry, UndoStack* stack) {
    while (entry) {
        UndoEntry* next = entry->next;
        free(entry->pixels);
        free(entry);
        stack->count--;
        entry = next;
    }
}

void UNDO_TRIM(UndoStack* stack) {
    if (!stack || stack->count <= stack->depth) return;
    int keep = stack->depth < 1 ? 1 : stack->depth;
    UndoEntry* last = stack->head;
    for (int i = 1; i < keep && last; i++) last = last->next;
    if (!last) return;
    UndoEntry* dropped = last->next;
    last->next = nullptr;
    free_entries(dropped, stack);
}

int UNDO_POP(Canvas* canvas, UndoStack* stack) {
    if (!canvas || !stack || !stack->head) return 0;
    UndoEntry* entry = stack->head;
    // Allocate the new view before anything is given up, so that a failure leaves the
    // canvas whole with a view that matches its fields.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(entry->width, entry->height, canvas->zoom));
    if (!view) return COMMON_FAIL("UNDO_POP: Out of memory error.\n");
    free(canvas->data);
    free(canvas->view);
    canvas->data = entry->pixels;
    canvas->view = view;
    canvas->width = entry->width;
    canvas->height = entry->height;
    canvas->x = entry->x;
    canvas->y = entry->y;
    stack->head = entry->next;
    free(entry);
    stack->count--;
    return 1;
}

void UNDO_CLEAR(UndoStack* stack) {
    if (!stack) return;
    free_entries(stack->head, stack);
    stack->head = nullptr;
    stack->count = 0;
}
