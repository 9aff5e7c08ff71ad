// Buffered input with the readers' end-of-file rule (see file_input.h).
#include "formats/file_input.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>


FILE* INPUT_OPEN_REGULAR(const char* path, int* not_regular) {
    if (not_regular) *not_regular = 0;
    if (!path) return nullptr;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It changes
    // nothing for a regular file, the only kind kept.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (not_regular) *not_regular = errno == ENXIO;  // a device or socket that would not open
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int was = errno;
        if (not_regular) *not_regular = 1;
        close(fd);
        errno = was ? was : EINVAL;
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

int INPUT_OPEN(const char* path, FileInput* input, int* not_regular) {
    input->file = INPUT_OPEN_REGULAR(path, not_regular);
    input->position = input->length = 0;
    input->at_end = 0;
    if (!input->file) return 0;
    setvbuf(input->file, nullptr, _IONBF, 0);  // our buffer is the only one: no double copy
    return 1;
}

// A second call, or one after a failed open, does nothing because file is null.
void INPUT_CLOSE(FileInput* input) {
    if (input->file) fclose(input->file);
    input->file = nullptr;
}

// Call only with an empty buffer, since unread bytes would be lost. A read error counts as the
// end, just like a real end of file.
static void refill(FileInput* input) {
    input->position = 0;
    input->length = input->at_end ? 0 : fread(input->buffer, 1, sizeof input->buffer, input->file);
    if (input->length == 0) input->at_end = 1;
}

// Returns fewer than size bytes only at the end, and leaves the rest of the destination untouched,
// which the integer readers rely on.
size_t INPUT_READ_SLOW(void* destination, size_t size, FileInput* input) {
    uint8_t* out = (uint8_t*)destination;
    size_t done = 0;
    while (done < size) {
        size_t available = input->length - input->position;
        if (available == 0) {
            if (input->at_end) break;
            // A large request goes straight into the destination, past our buffer.
            if (size - done >= sizeof input->buffer) {
                size_t n = fread(out + done, 1, size - done, input->file);
                done += n;
                if (n == 0) input->at_end = 1;
                continue;
            }
            refill(input);
            continue;
        }
        size_t n = available < size - done ? available : size - done;
        memcpy(out + done, input->buffer + input->position, n);
        input->position += n;
        done += n;
    }
    return done;
}

// Where byte done of a row-wise read goes, and how many bytes of its row are left from there.
static uint8_t* row_byte(uint8_t* first, ptrdiff_t step, size_t stride, size_t done, size_t* left) {
    *left = stride - done % stride;
    // The signed casts let step be negative, for rows stored bottom first. With stride 6, step -6
    // and done 8, this is row 1, byte 2: first - 6 + 2, with 4 bytes left.
    return first + (ptrdiff_t)(done / stride) * step + (ptrdiff_t)(done % stride);
}

size_t INPUT_READ_ROWS(uint8_t* first, ptrdiff_t step, size_t stride, size_t count, FileInput* input) {
    const size_t total = stride * count;
    if (step == (ptrdiff_t)stride) stride = total;  // rows one after the other: one piece
    size_t done = 0, left = 0;
    while (done < total && input->position < input->length) {  // what the buffer holds
        uint8_t* out = row_byte(first, step, stride, done, &left);
        size_t n = input->length - input->position < left ? input->length - input->position : left;
        memcpy(out, input->buffer + input->position, n);
        input->position += n;
        done += n;
    }
    if (done == total || input->at_end) return done;
    // The rest straight from the file at its offset; the stream is then moved past it.
    uint64_t offset = INPUT_TELL(input);
    enum { PIECES = 1024 };  // IOV_MAX on Linux
    struct iovec pieces[PIECES];
    while (done < total) {
        int k = 0;
        for (size_t at = done; at < total && k < PIECES; k++) {
            pieces[k].iov_base = row_byte(first, step, stride, at, &left);
            pieces[k].iov_len = left < total - at ? left : total - at;
            at += pieces[k].iov_len;
        }
        // preadv leaves the stream's own offset alone and may return less than asked, even
        // stopping inside a row. The next pass rebuilds the pieces from done, so it resumes at
        // that exact byte.
        ssize_t n = preadv(fileno(input->file), pieces, k, (off_t)offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += (size_t)n;
        offset += (uint64_t)n;
    }
    INPUT_SEEK(offset, input);
    return done;
}

const uint8_t* INPUT_MAP(uint64_t offset, size_t size, FileInput* input, InputMapping* mapping) {
    mapping->start = nullptr;
    mapping->length = 0;
    if (!input->file || size == 0) return nullptr;
    uint64_t file_size = INPUT_SIZE(input);
    if (offset > file_size || size > file_size - offset) return nullptr;
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return nullptr;
    const uint64_t base = offset - offset % (uint64_t)page_size;
    const size_t length = (size_t)(offset - base) + size;
    // MAP_POPULATE sets up every page of the mapping in one system call instead of one fault
    // a few pages at a time as the conversion walks through them.
    void* start = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(input->file), (off_t)base);
    if (start == MAP_FAILED) return nullptr;
    mapping->start = start;
    mapping->length = length;
    return (const uint8_t*)start + (offset - base);
}

void INPUT_UNMAP(InputMapping* mapping) {
    if (mapping->start) munmap(mapping->start, mapping->length);
    mapping->start = nullptr;
    mapping->length = 0;
}

// The mapping each thread is reading under INPUT_MAPPED_RUN (a sheet's file may be read ahead
// on a thread of its own), and where its SIGBUS handler jumps back to. The handler is in place
// while any thread runs one, and the disposition it replaced comes back after the last.
static thread_local const InputMapping* guarded_mapping = nullptr;
static thread_local sigjmp_buf guarded_return;
static struct sigaction previous_bus;
static std::mutex guard_lock;
static int guarded_runs = 0;

static void on_bus(int, siginfo_t* info, void*) {
    const InputMapping* m = guarded_mapping;
    const uint8_t* address = (const uint8_t*)info->si_addr;
    if (m && address >= (const uint8_t*)m->start && address < (const uint8_t*)m->start + m->length)
        siglongjmp(guarded_return, 1);
    // Not a read of a mapping: the earlier disposition takes the fault when it recurs.
    sigaction(SIGBUS, &previous_bus, nullptr);
}

static bool enter_guard() {
    std::lock_guard<std::mutex> hold(guard_lock);
    if (guarded_runs == 0) {
        struct sigaction guard;
        memset(&guard, 0, sizeof guard);
        guard.sa_sigaction = on_bus;
        guard.sa_flags = SA_SIGINFO;
        sigemptyset(&guard.sa_mask);
        if (sigaction(SIGBUS, &guard, &previous_bus) != 0) return false;
    }
    guarded_runs++;
    return true;
}

static void leave_guard() {
    std::lock_guard<std::mutex> hold(guard_lock);
    if (--guarded_runs == 0) sigaction(SIGBUS, &previous_bus, nullptr);
}

int INPUT_MAPPED_RUN(const InputMapping* mapping, void (*work)(void* context), void* context) {
    if (!enter_guard()) return 0;
    guarded_mapping = mapping;
    int ok = 1;
    if (sigsetjmp(guarded_return, 1) == 0) work(context);
    else ok = 0;
    guarded_mapping = nullptr;
    leave_guard();
    return ok;
}

// Makes size bytes readable in the buffer without consuming them. The result may be smaller at the
// end of the file or when size exceeds the buffer, so callers must check it.
size_t INPUT_FILL(size_t size, FileInput* input) {
    size_t available = input->length - input->position;
    if (available >= size || input->at_end || size > sizeof input->buffer) return available;
    // Source and destination can overlap, which memcpy does not allow.
    memmove(input->buffer, input->buffer + input->position, available);
    input->position = 0;
    input->length = available;
    while (input->length < sizeof input->buffer) {
        size_t n = fread(input->buffer + input->length, 1, sizeof input->buffer - input->length, input->file);
        if (n == 0) {
            input->at_end = 1;
            break;
        }
        input->length += n;
        if (input->length >= size) break;
    }
    return input->length;
}

void INPUT_U16(uint32_t* value, FileInput* input) {
    // Preloading the old value keeps it for bytes the file lacks: 0x1234 with only 0xFF left to
    // read becomes 0x12FF.
    uint8_t bytes[2] = {(uint8_t)(*value & 0xFF), (uint8_t)((*value >> 8) & 0xFF)};
    INPUT_READ(bytes, 2, input);
    *value = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8);
}

void INPUT_U32(uint32_t* value, FileInput* input) {
    uint8_t bytes[4] = {(uint8_t)(*value & 0xFF), (uint8_t)((*value >> 8) & 0xFF),
                        (uint8_t)((*value >> 16) & 0xFF), (uint8_t)(*value >> 24)};
    INPUT_READ(bytes, 4, input);
    *value = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
             ((uint32_t)bytes[3] << 24);
}

uint64_t INPUT_TELL(FileInput* input) {
    long offset = ftell(input->file);
    if (offset < 0) return 0;
    // With 100 bytes buffered from the file's start and 30 consumed, ftell gives 100 and the
    // result is 100 - 70 = 30.
    return (uint64_t)offset - (input->length - input->position);
}

void INPUT_SEEK(uint64_t offset, FileInput* input) {
    input->position = input->length = 0;
    input->at_end = 0;
    // Offsets beyond what fseek takes are beyond any file: reading there finds nothing.
    if (offset > (uint64_t)0x7FFFFFFFFFFFFFFFull || fseek(input->file, (long)offset, SEEK_SET) != 0)
        input->at_end = 1;
}

void INPUT_SKIP(uint64_t size, FileInput* input) {
    if (INPUT_EXHAUSTED(input)) return;  // already past the end: nothing to seek for
    size_t available = input->length - input->position;
    // A skip within the buffer only moves position, so short skips between header fields cost no
    // seek.
    if (size <= available) {
        input->position += size;
        return;
    }
    uint64_t target = INPUT_TELL(input) + size;
    if (target < size) {  // wrapped: past any file
        input->position = input->length = 0;
        input->at_end = 1;
        return;
    }
    INPUT_SEEK(target, input);
}

// Gives 0 on failure as well as for an empty file; the read position does not change.
uint64_t INPUT_SIZE(FileInput* input) {
    struct stat st;
    if (fstat(fileno(input->file), &st) != 0 || st.st_size < 0) return 0;
    return (uint64_t)st.st_size;
}
