// Buffered byte input for the BMP, TGA and PCX readers, with the one end-of-file rule those
// readers share: a read past the end of the file leaves the destination as it was, so a
// pixel or byte variable read there keeps the last value read into it (the files' described
// behaviour: data that stops early repeats the last value). The readers never test for the
// end themselves; sizes are checked before anything is allocated, so every loop is bounded
// by the image size and not by the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct FileInput {
    FILE*   file;
    size_t  position, length;  // unread bytes are buffer[position, length)
    int     at_end;            // the file has no more bytes after the buffer
    uint8_t buffer[1 << 16];
};

// Opens path for reading without ever blocking, and only when it is a regular file: a FIFO,
// a device or a folder could stall a read for ever or feed it without end. Null when it
// cannot be opened or is not a regular file; *not_regular (when given) then says which.
FILE* INPUT_OPEN_REGULAR(const char* path, int* not_regular);

// Opens path for reading as INPUT_OPEN_REGULAR does; 0 when it cannot be opened or is not a
// regular file (*not_regular, when given, says which).
int  INPUT_OPEN(const char* path, FileInput* input, int* not_regular = nullptr);
void INPUT_CLOSE(FileInput* input);

// Reads up to size bytes into destination and gives how many were read; bytes past the end
// of the file leave the rest of destination unchanged.
size_t INPUT_READ_SLOW(void* destination, size_t size, FileInput* input);
inline size_t INPUT_READ(void* destination, size_t size, FileInput* input) {
    if (input->length - input->position >= size) {
        memcpy(destination, input->buffer + input->position, size);
        input->position += size;
        return size;
    }
    return INPUT_READ_SLOW(destination, size, input);
}
// Reads count rows of stride bytes, row i going to first + i * step (a negative step puts
// them upwards, as bottom-up images want them), in as few system calls as the system allows:
// the rows go straight into place. Gives the number of bytes read, in that order; past the
// end of the file the rest is left as it was.
size_t INPUT_READ_ROWS(uint8_t* first, ptrdiff_t step, size_t stride, size_t count, FileInput* input);
// The file's bytes [offset, offset + size) mapped read-only into memory, for a reader that
// converts them straight into its image: no copy of them into a buffer first. Null when the
// file does not hold them all or they cannot be mapped (then read them the ordinary way).
// The stream is not moved. Release the mapping with INPUT_UNMAP.
struct InputMapping {
    void*  start;   // page-aligned, as mmap gave it
    size_t length;
};
const uint8_t* INPUT_MAP(uint64_t offset, size_t size, FileInput* input, InputMapping* mapping);
void INPUT_UNMAP(InputMapping* mapping);
// Runs work(context), which reads the mapping, and gives 1; 0 when the file shrank under the
// mapping meanwhile (another program rewriting it): a read past the file's new end raises
// SIGBUS, which is caught here instead of ending the program. Whatever work wrote before is
// left; the caller reads the file the ordinary way then.
int INPUT_MAPPED_RUN(const InputMapping* mapping, void (*work)(void* context), void* context);
// Makes at least size bytes available at buffer + position when the file still has them and
// size fits the buffer (moving the unread rest to the front and reading more); gives the
// number of bytes available then. Lets a reader convert straight out of the buffer.
size_t INPUT_FILL(size_t size, FileInput* input);

// 1 once the file has no more bytes to give: every later read leaves its destination as it
// was, so a reader can fill the rest of its image with the last value at once.
inline int INPUT_EXHAUSTED(const FileInput* input) { return input->at_end && input->position == input->length; }

// One byte into *value; past the end *value keeps its value.
inline void INPUT_BYTE(uint8_t* value, FileInput* input) {
    if (input->position < input->length) *value = input->buffer[input->position++];
    else INPUT_READ_SLOW(value, 1, input);
}
// Little-endian fields; past the end the missing bytes count as the bytes of *value.
void INPUT_U16(uint32_t* value, FileInput* input);
void INPUT_U32(uint32_t* value, FileInput* input);

// Skips size bytes (past the end is not an error: later reads simply find nothing).
void INPUT_SKIP(uint64_t size, FileInput* input);
// Moves to an absolute offset from the start.
void INPUT_SEEK(uint64_t offset, FileInput* input);
// Current offset from the start of the file.
uint64_t INPUT_TELL(FileInput* input);
// Size of the file in bytes (the stream is left where it was).
uint64_t INPUT_SIZE(FileInput* input);
