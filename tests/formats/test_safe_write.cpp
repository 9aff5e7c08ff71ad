// Safe saving: the target is replaced whole or not at all.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/safe_write.h"
#include "formats_support.h"

int count_entries(const std::string& directory) {
    DIR* d = opendir(directory.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    closedir(d);
    return n;
}

namespace {

struct Payload {
    size_t size;
    int fail_after;  // 1: write then report failure
};

int write_payload(FILE* file, void* context) {
    Payload* p = (Payload*)context;
    for (size_t i = 0; i < p->size; i++)
        if (fputc((int)(i * 7 % 251), file) == EOF) return 0;
    return p->fail_after ? 0 : 1;
}

Bytes payload_bytes(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; i++) b[i] = (uint8_t)(i * 7 % 251);
    return b;
}

TEST(SafeWrite, CreatesNewFileWithUmaskMode) {
    ScratchDir dir;
    std::string path = dir.file("new.bin");
    Payload p{1000, 0};
    mode_t old = umask(022);
    EXPECT_EQ(1, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p));
    umask(old);
    EXPECT_EQ(payload_bytes(1000), read_bytes(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 07777);
    EXPECT_EQ(1, count_entries(dir.path));  // no temporary left beside it
}

TEST(SafeWrite, ReplacesExistingFileKeepingPermissionBits) {
    ScratchDir dir;
    std::string path = dir.file("old.bin");
    ASSERT_TRUE(write_bytes(path, Bytes(50000, 0xAB)));
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    Payload p{300, 0};
    EXPECT_EQ(1, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p));
    EXPECT_EQ(payload_bytes(300), read_bytes(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1, count_entries(dir.path));
}

TEST(SafeWrite, SavingThroughASymbolicLinkUpdatesTheFileItNames) {
    ScratchDir dir;
    std::string real = dir.file("real.bin"), link = dir.file("link.bin");
    ASSERT_TRUE(write_bytes(real, Bytes(10, 1)));
    ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
    Payload p{200, 0};
    EXPECT_EQ(1, SAFE_WRITE(link.c_str(), "TEST_SAVE", write_payload, &p));
    struct stat st;
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // still a link
    EXPECT_EQ(payload_bytes(200), read_bytes(real));
    EXPECT_EQ(2, count_entries(dir.path));
}

TEST(SafeWrite, RelativePathWritesInWorkingDirectory) {
    ScratchDir dir;
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.path.c_str()));
    Payload p{10, 0};
    int result = SAFE_WRITE("plain.bin", "TEST_SAVE", write_payload, &p);
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_EQ(1, result);
    EXPECT_EQ(payload_bytes(10), read_bytes(dir.file("plain.bin")));
    EXPECT_EQ(1, count_entries(dir.path));
}

TEST(SafeWrite, CallbackFailureKeepsOldFileAndRemovesTemporary) {
    ScratchDir dir;
    std::string path = dir.file("keep.bin");
    Bytes old(4096, 0x5A);
    ASSERT_TRUE(write_bytes(path, old));
    Payload p{100, 1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("TEST_SAVE: Could not write file \"" + path + "\".\n", err);
    EXPECT_EQ(old, read_bytes(path));
    EXPECT_EQ(1, count_entries(dir.path));
}

// What the stand-in for fsync saw: whether the temporary held all the new bytes and the
// target still its old ones when the data was synced, and whether the directory was synced.
struct SyncWatch {
    std::string target;
    Bytes old;
    size_t new_size;
    int file_syncs, directory_syncs;
    bool data_complete, target_still_old;
};
SyncWatch sync_watch;

int watching_sync(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        sync_watch.directory_syncs++;
        return 0;
    }
    sync_watch.file_syncs++;
    sync_watch.data_complete = (size_t)st.st_size == sync_watch.new_size;
    sync_watch.target_still_old = read_bytes(sync_watch.target) == sync_watch.old;
    return 0;
}

int failing_sync(int) {
    errno = EIO;
    return -1;
}

TEST(SafeWrite, DataReachesTheDiskBeforeTheRenameAndASyncFailureKeepsTheOldFile) {
    ScratchDir dir;
    std::string path = dir.file("old.bin");
    ASSERT_TRUE(write_bytes(path, Bytes(500, 0x11)));
    sync_watch = {path, Bytes(500, 0x11), 3000, 0, 0, false, false};
    SAFE_WRITE_SET_SYNC(watching_sync);
    Payload p{3000, 0};
    EXPECT_EQ(1, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p));
    EXPECT_EQ(1, sync_watch.file_syncs);
    EXPECT_TRUE(sync_watch.data_complete);
    EXPECT_TRUE(sync_watch.target_still_old);
    EXPECT_EQ(1, sync_watch.directory_syncs);  // the rename itself
    EXPECT_EQ(payload_bytes(3000), read_bytes(path));

    SAFE_WRITE_SET_SYNC(failing_sync);
    Payload q{10, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &q));
    EXPECT_EQ("TEST_SAVE: Could not write file \"" + path + "\".\n", testing::internal::GetCapturedStderr());
    SAFE_WRITE_SET_SYNC(nullptr);
    EXPECT_EQ(payload_bytes(3000), read_bytes(path));
    EXPECT_EQ(1, count_entries(dir.path));  // no temporary left beside it
}

TEST(SafeWrite, CallbackFailureCreatesNoFile) {
    ScratchDir dir;
    std::string path = dir.file("none.bin");
    Payload p{100, 1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p));
    EXPECT_EQ(1, count_lines(testing::internal::GetCapturedStderr()));
    EXPECT_EQ(0, count_entries(dir.path));
}

TEST(SafeWrite, UnopenableDirectoryGivesOpenMessage) {
    ScratchDir dir;
    std::string path = dir.file("missing/child.bin");
    Payload p{10, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE(path.c_str(), "PREFS_SAVE", write_payload, &p));
    EXPECT_EQ("PREFS_SAVE: Could not open file \"" + path + "\" for writing.\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, count_entries(dir.path));
}

TEST(SafeWrite, DirectoryTargetIsRefusedAsOpenFailure) {
    ScratchDir dir;
    Payload p{10, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE(dir.path.c_str(), "TEST_SAVE", write_payload, &p));
    EXPECT_EQ("TEST_SAVE: Could not open file \"" + dir.path + "\" for writing.\n",
              testing::internal::GetCapturedStderr());
}

TEST(SafeWrite, OpenFailureFormatIsTheCallers) {
    Payload p{10, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, SAFE_WRITE_FORMAT("/nonexistent-dir/x.png", "PNG_SAVE", "%s: Can't open file \"%s\"\n",
                                   write_payload, &p));
    EXPECT_EQ("PNG_SAVE: Can't open file \"/nonexistent-dir/x.png\"\n", testing::internal::GetCapturedStderr());
}

// A write that fails midway: the file-size limit makes write(2) fail with EFBIG once the
// temporary reaches it (SIGXFSZ ignored so the process survives). Run in a child so the
// limit does not touch the test process. The child reports through its exit status.
TEST(SafeWrite, WriteFailingMidwayLeavesOldFileByteForByte) {
    ScratchDir dir;
    std::string path = dir.file("target.bin");
    Bytes old = payload_bytes(3000);
    for (auto& b : old) b ^= 0xFF;
    ASSERT_TRUE(write_bytes(path, old));
    ASSERT_EQ(0, chmod(path.c_str(), 0604));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!freopen(dir.file("stderr").c_str(), "w", stderr)) _exit(3);
        setvbuf(stderr, nullptr, _IONBF, 0);
        Payload p{1 << 20, 0};  // far past the limit
        _exit(SAFE_WRITE(path.c_str(), "TEST_SAVE", write_payload, &p) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));  // the save reported failure
    EXPECT_EQ(old, read_bytes(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 07777);
    Bytes err = read_bytes(dir.file("stderr"));
    EXPECT_EQ("TEST_SAVE: Could not write file \"" + path + "\".\n", std::string(err.begin(), err.end()));
    EXPECT_EQ(2, count_entries(dir.path));  // the target and the captured stderr
}

// A save killed while it writes leaves only the old file: the child writes half a megabyte
// and flushes it, says so on a pipe, then blocks; it is killed there. While it blocks, and
// after it died, the directory holds the old file alone (the temporary has no name yet).
struct BlockingPayload {
    int ready, never;  // pipe ends: written when the data is out, read (for ever) after
};

int write_then_block(FILE* file, void* context) {
    BlockingPayload* p = (BlockingPayload*)context;
    Bytes data = payload_bytes(512 * 1024);
    if (fwrite(data.data(), 1, data.size(), file) != data.size() || fflush(file) != 0) return 0;
    if (write(p->ready, "w", 1) != 1) return 0;
    char c;
    return read(p->never, &c, 1) == 1;
}

TEST(SafeWrite, SaveKilledMidwayLeavesOnlyTheOldFile) {
    ScratchDir dir;
    std::string path = dir.file("sheet.png");
    Bytes old = payload_bytes(4000);
    ASSERT_TRUE(write_bytes(path, old));
    int ready[2], never[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(never));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BlockingPayload p{ready[1], never[0]};
        _exit(SAFE_WRITE(path.c_str(), "TEST_SAVE", write_then_block, &p));
    }
    char c = 0;
    ASSERT_EQ(1, read(ready[0], &c, 1));  // the child has written and is blocked
    EXPECT_EQ(1, count_entries(dir.path)) << "a named temporary exists while writing";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    for (int fd : {ready[0], ready[1], never[0], never[1]}) close(fd);
    EXPECT_EQ(1, count_entries(dir.path));
    EXPECT_EQ(old, read_bytes(path));
}

// A folder that refuses new files, holding a file that may be written. The kernel must really
// refuse: root (as the tests run in CI) overrides permission bits through CAP_DAC_OVERRIDE, so
// each case runs in a child that has dropped that capability from its effective and permitted
// sets (access(2) checks the permitted set for root). An unprivileged user has nothing to drop,
// and the folder's bits refuse by themselves. The child reports through its exit status and a
// stderr file kept outside the folder.
struct RefusedCase {
    const char* name;
    mode_t folder_mode;
    int target_mode;      // -1: no target at first
    size_t new_size;      // bytes the callback writes
    int fail_after;       // 1: the callback reports failure after writing
    rlim_t size_limit;    // 0: none; else write(2) fails with EFBIG past it
    int result;           // what SAFE_WRITE gives
    const char* message;  // "" or the stderr line, with %s for the path
    enum { NEW, OLD, CUT_SHORT, ABSENT } contents;
    bool same_inode;      // written in place rather than renamed over
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Drops CAP_DAC_OVERRIDE from this process, so that permission bits bind it as they bind
// any user. Dropping a capability needs no privilege.
bool drop_dac_override() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned word = CAP_DAC_OVERRIDE / 32, bit = 1u << (CAP_DAC_OVERRIDE % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

class RefusedFolder : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFolder, SavesWhereTheFileAllows) {
    const RefusedCase& c = GetParam();
    ScratchDir dir;
    const std::string folder = dir.file("folder"), path = folder + "/pavimo.conf";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    Bytes old = payload_bytes(5000);
    for (auto& b : old) b ^= 0x3C;
    struct stat before = {};
    if (c.target_mode >= 0) {
        ASSERT_TRUE(write_bytes(path, old));
        ASSERT_EQ(0, chmod(path.c_str(), (mode_t)c.target_mode));
        ASSERT_EQ(0, stat(path.c_str(), &before));
    }
    ASSERT_EQ(0, chmod(folder.c_str(), c.folder_mode));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!drop_dac_override()) _exit(10);
        if (!(c.folder_mode & S_IWUSR)) {
            // The premise: this process cannot make a file in the folder.
            int probe = open((folder + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (probe >= 0 || errno != EACCES) _exit(11);
        }
        if (c.size_limit) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {c.size_limit, c.size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(12);
        }
        if (!freopen(dir.file("stderr").c_str(), "w", stderr)) _exit(13);
        setvbuf(stderr, nullptr, _IONBF, 0);
        Payload p{c.new_size, c.fail_after};
        _exit(SAFE_WRITE(path.c_str(), "PREFS_SAVE", write_payload, &p));
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    chmod(folder.c_str(), 0755);  // so that the scratch folder can be removed
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(10, WEXITSTATUS(status)) << "could not drop CAP_DAC_OVERRIDE";
    ASSERT_NE(11, WEXITSTATUS(status)) << "the folder does not refuse new files";
    ASSERT_GT(10, WEXITSTATUS(status)) << "the child's set-up failed";
    EXPECT_EQ(c.result, WEXITSTATUS(status));

    Bytes err = read_bytes(dir.file("stderr"));
    std::string want;
    if (*c.message) {
        char line[4096];
        snprintf(line, sizeof line, c.message, path.c_str());
        want = line;
    }
    EXPECT_EQ(want, std::string(err.begin(), err.end()));

    struct stat after = {};
    int exists = stat(path.c_str(), &after) == 0;
    Bytes got = read_bytes(path);
    switch (c.contents) {
    case RefusedCase::NEW: EXPECT_EQ(payload_bytes(c.new_size), got); break;
    case RefusedCase::OLD: EXPECT_EQ(old, got); break;
    case RefusedCase::CUT_SHORT:
        EXPECT_GT(old.size(), got.size());
        EXPECT_EQ(c.size_limit, got.size());
        break;
    case RefusedCase::ABSENT: EXPECT_FALSE(exists); break;
    }
    if (c.target_mode >= 0) {
        ASSERT_TRUE(exists);
        EXPECT_EQ((mode_t)c.target_mode, after.st_mode & 07777);
        EXPECT_EQ(c.same_inode, after.st_ino == before.st_ino) << "in place means the same inode";
    }
    EXPECT_EQ(c.target_mode >= 0 ? 1 : 0, count_entries(folder)) << "nothing beside the file";
}

const char OPEN_LINE[] = "PREFS_SAVE: Could not open file \"%s\" for writing.\n";
const char WRITE_LINE[] = "PREFS_SAVE: Could not write file \"%s\".\n";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFolder,
    testing::Values(
        // The folder refuses the temporary: the file is written in place, bits and inode kept.
        RefusedCase{"FileWrittenInPlace", 0555, 0646, 3000, 0, 0, 1, "", RefusedCase::NEW, true},
        RefusedCase{"LongerFileWrittenInPlace", 0555, 0600, 70000, 0, 0, 1, "", RefusedCase::NEW, true},
        // A file that does not exist cannot be made there: the open failure, as before.
        RefusedCase{"MissingFileIsAnOpenFailure", 0555, -1, 3000, 0, 0, 0, OPEN_LINE, RefusedCase::ABSENT, false},
        // Nor can a file that may not be written.
        RefusedCase{"ReadOnlyFileIsAnOpenFailure", 0555, 0444, 3000, 0, 0, 0, OPEN_LINE, RefusedCase::OLD, true},
        // The data is made before the file is cut: a callback that fails leaves it whole.
        RefusedCase{"CallbackFailureKeepsTheFile", 0555, 0644, 3000, 1, 0, 0, WRITE_LINE, RefusedCase::OLD, true},
        // A write failing midway in place cuts the file short, and the save says so.
        RefusedCase{"WriteFailingMidwayIsReported", 0555, 0644, 1 << 20, 0, 2000, 0, WRITE_LINE,
                    RefusedCase::CUT_SHORT, true},
        // A writable folder still gets the temporary and the rename: a new inode.
        RefusedCase{"WritableFolderUsesTheTemporary", 0755, 0646, 3000, 0, 0, 1, "", RefusedCase::NEW, false}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
