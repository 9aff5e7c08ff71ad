// Pixel-buffer allocation for the whole program. Every pixel buffer, view buffer, undo
// snapshot and scratch buffer goes through these so that tests can make allocation fail
// and so that absurd sizes are refused up front instead of being overcommitted by the OS.
#pragma once
#include <cstddef>

// malloc / realloc that give NULL when the hook says so or when size exceeds the limit.
void* ALLOC_MALLOC(size_t size);
void* ALLOC_REALLOC(void* block, size_t size);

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
