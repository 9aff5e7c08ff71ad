// Pixel-buffer allocation for the whole program. Every pixel buffer, view buffer, undo
// snapshot and scratch buffer goes through these so that tests can make allocation fail
// and so that absurd sizes are refused up front instead of being overcommitted by the OS.
#pragma once
#include <cstddef>

// malloc / realloc that give NULL when the hook says so or when size exceeds the limit.
void* ALLOC_MALLOC(size_t size);
void* ALLOC_REALLOC(void* block, size_t size);

// A view buffer: 64-byte aligned, so that the renderers' streaming stores fill whole cache
// lines, and from 2 MiB up backed by huge pages where the kernel offers them, which makes
// first touching it far cheaper. Freed with free(), like every other buffer; it must not be
// passed to realloc, which would not keep either property.
void* ALLOC_VIEW(size_t size);
// Replaces a view buffer by one of the new size, made as ALLOC_VIEW makes it. The contents are
// not kept. NULL on failure, the old block then being left as it was.
void* ALLOC_VIEW_RESIZE(void* block, size_t size);

// Product of sizes; SIZE_MAX when it overflows (ALLOC_MALLOC then refuses it).
size_t ALLOC_PRODUCT(size_t a, size_t b);
size_t ALLOC_PRODUCT(size_t a, size_t b, size_t c);
size_t ALLOC_PRODUCT(size_t a, size_t b, size_t c, size_t d, size_t e);

// Test hook: when set, called before each allocation; returning true makes it fail.
typedef bool (*AllocFailHook)(size_t size);
void ALLOC_SET_HOOK(AllocFailHook hook);

// Largest single allocation granted; 0 restores the default (half of physical memory).
void   ALLOC_SET_LIMIT(size_t bytes);
size_t ALLOC_LIMIT();
