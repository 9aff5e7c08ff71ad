// Allocation wrappers with a failure hook for tests and a size bound derived from the
// machine's physical memory: on Linux a huge malloc succeeds and the process is killed
// later when the pages are touched, so such requests are treated as failures here.
#include "canvas/alloc.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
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

// A cache line, and the size (and alignment) of an x86-64 huge page.
static const size_t LINE_BYTES = 64;
static const size_t HUGE_PAGE_BYTES = (size_t)2 << 20;

void* ALLOC_VIEW(size_t size) {
    if (refused(size)) return nullptr;
    const size_t alignment = size >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : LINE_BYTES;
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
    if (alignment == HUGE_PAGE_BYTES) {
#ifdef MADV_HUGEPAGE
        // Only a request: without transparent huge pages the buffer simply keeps small pages.
        // Not for a window's screenful, whose last huge page would be mostly unused memory.
        if (size >= 8 * HUGE_PAGE_BYTES) madvise(block, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        // A view is rendered whole as soon as it is made. Faulted in here, by the kernel, its
        // pages cost a third of what they cost when the render's streaming stores take the
        // faults one by one, each meeting the 2 MiB the kernel has just zeroed in the cache.
        // Kernels before 5.14 refuse the request, and the render takes the faults as before.
        madvise(block, size, MADV_POPULATE_WRITE);
#endif
    }
    return block;
}

void* ALLOC_VIEW_RESIZE(void* block, size_t size) {
    void* replacement = ALLOC_VIEW(size);
    if (!replacement) return nullptr;
    free(block);
    return replacement;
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
