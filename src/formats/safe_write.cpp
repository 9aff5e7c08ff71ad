// Safe saving through a temporary file and rename(2). rename within one directory is atomic
// on POSIX file systems, so a reader of the target sees either the old file or the whole new
// one, and a failure anywhere before the rename leaves the old file untouched. The data is
// forced to the disk before the rename, so a crash right after a save cannot leave it empty.
//
// The temporary is written without a name (O_TMPFILE) where the file system allows it and is
// named only once it is complete, just before the rename: a process killed while writing
// leaves nothing behind. Elsewhere it is a named hidden file from the start.
//
// A folder that refuses new files can still hold a file that may be written (a shared folder
// of mode 555 with a configuration file of mode 666). There no temporary can be made, and the
// existing file is overwritten in place instead; see write_in_place for what that risks.
#include "formats/safe_write.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "canvas/report.h"

static const char OPEN_FAILURE[] = "%s: Could not open file \"%s\" for writing.\n";

// The temporary lives in the target's directory (rename cannot cross file systems) and is a
// hidden name derived from the target's, so a leftover from a killed process is recognisable.
static std::string temporary_template(const char* path) {
    const char* slash = strrchr(path, '/');
    std::string directory = slash ? std::string(path, (size_t)(slash - path + 1)) : std::string();
    const char* base = slash ? slash + 1 : path;
    return directory + "." + base + ".XXXXXX";
}

// The directory the target is in, as open(2) takes it: "." for a bare name.
static std::string directory_of(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? std::string(path, (size_t)(slash - path + 1)) : std::string(".");
}

// The mode a file created by fopen(path, "w") would get: 0666 less the umask.
static mode_t default_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return (mode_t)(0666 & ~mask);
}

// Where the bytes must go: a symbolic link is followed to the file it names, so that saving
// through the link updates that file (as writing in place would) instead of replacing the
// link with a copy. A link to nothing is left to be replaced, as writing would create it.
static std::string written_path(const char* path) {
    struct stat link_stat;
    if (lstat(path, &link_stat) != 0 || !S_ISLNK(link_stat.st_mode)) return path;
    char* resolved = realpath(path, nullptr);
    if (!resolved) return path;
    std::string target = resolved;
    free(resolved);
    return target;
}

namespace {
// The file being written: unnamed until complete, or named (the fallback) from the start.
struct Temporary {
    int fd;
    int unnamed;
    std::string name;  // the name it has, or will get: a fresh one from temporary_template
};
}

// Opens the temporary in the target's directory: unnamed where the file system supports it.
static int open_temporary(const char* path, Temporary* temporary) {
    temporary->name = temporary_template(path);
#ifdef O_TMPFILE
    temporary->fd = open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    temporary->unnamed = temporary->fd >= 0;
    if (temporary->unnamed) return 1;
#endif
    temporary->unnamed = 0;
    temporary->fd = mkstemp(&temporary->name[0]);
    return temporary->fd >= 0;
}

// Links the complete unnamed temporary under a fresh name made from the template (its last
// six characters replaced), so that rename can put it in place; a named one has its name.
static int name_temporary(Temporary* temporary) {
    if (!temporary->unnamed) return 1;
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char descriptor[64];
    snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", temporary->fd);
    uint64_t seed = (uint64_t)getpid() * 0x9E3779B97F4A7C15ull ^ (uint64_t)time(nullptr) ^ (uint64_t)clock();
    std::string& name = temporary->name;
    for (int attempt = 0; attempt < 100; attempt++) {
        for (size_t i = name.size() - 6; i < name.size(); i++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            name[i] = LETTERS[(seed >> 33) % (sizeof LETTERS - 1)];
        }
        if (linkat(AT_FDCWD, descriptor, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary->unnamed = 0;
            return 1;
        }
        if (errno != EEXIST) return 0;
    }
    return 0;
}

// Forces a file's data, or a directory's entries, to the disk. Without it a crash soon after
// the rename could leave the target empty on file systems that write the rename first.
static int (*sync_to_disk)(int fd) = fsync;

void SAFE_WRITE_SET_SYNC(int (*sync)(int fd)) { sync_to_disk = sync ? sync : fsync; }

// Makes the rename itself lasting. Best effort: the new file is in place either way, so a
// failure here is not the save's.
static void sync_directory_of(const char* path) {
    const int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)sync_to_disk(fd);
    close(fd);
}

// Whether a failure to make the temporary is the folder refusing new files (its permission
// bits, or a read-only file system under a file mounted writable), rather than a shortage of
// space, inodes or descriptors that writing in place would run into as well.
static int folder_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Writes all of a buffer to a descriptor, through short writes and interruptions.
static int write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        data += n;
        size -= (size_t)n;
    }
    return 1;
}

// Overwrites an existing file where it is, for a folder in which no temporary can be made.
// The file keeps its inode, so its permission bits, owner and other names stay as they were.
// The new contents are made in memory first, so a callback that fails leaves the file whole;
// only then is the file cut to nothing and written. What that costs: a write failing after
// the cut (a full disk, a size limit) leaves the file cut short, its old contents lost, as
// with any program that always writes its files in place. The failure is reported all the same.
static int write_in_place(const char* path, const char* given_path, const char* operation,
                          const char* open_failure_format, int (*fill)(FILE* file, void* context),
                          void* context) {
    // No O_CREAT: only the file that is there is written. Should something other than a
    // regular file have taken its place since the caller's check, O_NONBLOCK keeps the open
    // from waiting on it (a FIFO) and fstat refuses it.
    int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat file_stat;
    if (fd >= 0 && (fstat(fd, &file_stat) != 0 || !S_ISREG(file_stat.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) return COMMON_FAIL(open_failure_format, operation, given_path);

    char* data = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&data, &size);
    int ok = memory != nullptr && fill(memory, context);
    if (memory && (fflush(memory) != 0 || ferror(memory))) ok = 0;
    if (memory && fclose(memory) != 0) ok = 0;  // data and size are final once it is closed
    if (ok && ftruncate(fd, 0) != 0) ok = 0;
    if (ok && !write_all(fd, data, size)) ok = 0;
    if (ok && sync_to_disk(fd) != 0) ok = 0;
    if (close(fd) != 0) ok = 0;
    free(data);
    if (!ok) return COMMON_FAIL("%s: Could not write file \"%s\".\n", operation, given_path);
    return 1;
}

// Removes the temporary's name, when it has one.
static void discard_temporary(const Temporary* temporary) {
    if (!temporary->unnamed) unlink(temporary->name.c_str());
}

int SAFE_WRITE_FORMAT(const char* given_path, const char* operation, const char* open_failure_format,
                      int (*write)(FILE* file, void* context), void* context) {
    if (!given_path || !operation || !write) return 0;
    if (!open_failure_format) open_failure_format = OPEN_FAILURE;
    // Messages name the path as given; the file written is the one it leads to.
    const std::string target = written_path(given_path);
    const char* path = target.c_str();

    // An existing target keeps its permission bits (and, where allowed, its owner). A target
    // that we could not have opened for writing in place, or that is not a regular file, is
    // refused as an open failure, as fopen(path, "wb") would have refused it.
    struct stat old_stat;
    int exists = stat(path, &old_stat) == 0;
    if (exists && (!S_ISREG(old_stat.st_mode) || access(path, W_OK) != 0))
        return COMMON_FAIL(open_failure_format, operation, given_path);
    if (*path == '\0') return COMMON_FAIL(open_failure_format, operation, given_path);

    Temporary temporary;
    if (!open_temporary(path, &temporary)) {
        if (exists && folder_refused(errno))
            return write_in_place(path, given_path, operation, open_failure_format, write, context);
        return COMMON_FAIL(open_failure_format, operation, given_path);
    }
    int fd = temporary.fd;

    mode_t mode = exists ? (old_stat.st_mode & 07777) : default_mode();
    if (fchmod(fd, mode) != 0) {
        close(fd);
        discard_temporary(&temporary);
        return COMMON_FAIL("%s: Could not write file \"%s\".\n", operation, given_path);
    }
    if (exists && (old_stat.st_uid != geteuid() || old_stat.st_gid != getegid())) {
        // Best effort: only root may give a file away; the bits were set above either way.
        if (fchown(fd, old_stat.st_uid, old_stat.st_gid) == 0) fchmod(fd, mode);
    }

    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        discard_temporary(&temporary);
        return COMMON_FAIL(open_failure_format, operation, given_path);
    }

    int ok = write(file, context);
    if (fflush(file) != 0 || ferror(file)) ok = 0;
    if (ok && sync_to_disk(fd) != 0) ok = 0;        // the data is on the disk before the rename
    if (ok && !name_temporary(&temporary)) ok = 0;  // while the descriptor is open
    if (fclose(file) != 0) ok = 0;
    if (ok && rename(temporary.name.c_str(), path) != 0) ok = 0;
    if (!ok) {
        discard_temporary(&temporary);
        return COMMON_FAIL("%s: Could not write file \"%s\".\n", operation, given_path);
    }
    sync_directory_of(path);
    return 1;
}

int SAFE_WRITE(const char* path, const char* operation, int (*write)(FILE* file, void* context), void* context) {
    return SAFE_WRITE_FORMAT(path, operation, OPEN_FAILURE, write, context);
}
