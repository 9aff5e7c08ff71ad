// Allocation wrappers with a failure hook for tests and a size bound derived from the
// machine's physical memory: on Linux a huge malloc succeeds and the process is killed
// later when the pages are touched, so such requests are treated as failures here.
#include "canvas/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

static AllocFailHook fail_hook = nullptr;
static size_t limit_bytes = 0;

static size_t default_limit() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return SIZE_MAX / 2;
    return ALLOC_PRODUCT((size_t)pages, (size_t)page_size) / 2;
}

static bool refused(size_t size) {
    if (fail_hook && fail_hook(size)) return true;
    return size > ALLOC_LIMIT();
}

size_t ALLOC_LIMIT() {
    if (limit_bytes == 0) limit_bytes = default_limit();
    return limit_bytes;
}

void ALLOC_SET_LIMIT(size_t bytes) { limit_bytes = bytes; }

void ALLOC_SET_HOOK(AllocFailHook hook) { fail_hook = hook; }

void* ALLOC_MALLOC(size_t size) {
    if (refused(size)) return nullptr;
    return malloc(size ? size : 1);
}

void* ALLOC_REALLOC(void* block, size_t size) {
    if (refused(size)) return nullptr;
    return realloc(block, size ? size : 1);
}

size_t ALLOC_PRODUCT(size_t a, size_t b) {
    size_t out;
    if (__builtin_mul_overflow(a, b, &out)) return SIZE_MAX;
    return out;
}

size_t ALLOC_PRODUCT(size_t a, size_t b, size_t c) {
    return ALLOC_PRODUCT(ALLOC_PRODUCT(a, b), c);
}

size_t ALLOC_PRODUCT(size_t a, size_t b, size_t c, size_t d, size_t e) {
    return ALLOC_PRODUCT(ALLOC_PRODUCT(a, b, c), ALLOC_PRODUCT(d, e));
}
