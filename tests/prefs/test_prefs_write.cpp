// Writing pavimo.conf: the exact bytes, write-then-read round trips, paths that cannot be
// written as they are, failed writes that must leave the old file alone, and moving a refused
// file aside before it is written over.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

#include "prefs/prefs_file.h"
#include "prefs_support.h"

namespace {

using namespace prefs_test;

const char DEFAULT_FILE[] =
    "\n"
    ";\n"
    "; Pavimo Configuration File\n"
    ";\n"
    "\n"
    "Version 1\n"
    "\n"
    "MemoryFilePath \"\"\n"
    "MemorySize 128 128\n"
    "MemorySnapToGrid 0\n"
    "MemoryShowGrid 1\n"
    "MemoryGridSize 16 16\n"
    "MemoryUpdatedInRealTime 0\n"
    "MemoryViewMode 2\n"
    "MemoryWindowOrigin 40 40\n"
    "MemoryWindowSize 256 256\n"
    "MemoryZoom 2\n"
    "MemoryUndoStackMaxDepth 10\n"
    "\n"
    "EditorFilePath \"\"\n"
    "EditorSize 16 16\n"
    "EditorToolMode 3\n"
    "EditorViewMode 2\n"
    "EditorWindowOrigin 70 70\n"
    "EditorZoom 10\n"
    "EditorShowGrid 1\n"
    "EditorUndoStackMaxDepth 100\n"
    "\n"
    "TiledViewSize 3 3\n"
    "TiledViewUpdatedInRealTime 1\n"
    "TiledViewViewMode 2\n"
    "TiledViewWindow 1\n"
    "TiledViewWindowOrigin 100 100\n"
    "TiledViewZoom 2\n"
    "TiledViewMap 0\n"
    "\n"
    "PaletteWindow 1\n"
    "PaletteWindowBGColor 255 255 255 255\n"
    "PaletteWindowFGColor 0 0 0 255\n"
    "PaletteWindowFile \"\"\n"
    "PaletteWindowOrigin 140 140\n"
    "\n";

// Uses a fresh directory on each call, gone again on return. If the write fails, the result is a
// text no preferences file holds, so the caller's comparison fails too.
std::string written(const Preferences& p) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    if (PREFS_WRITE_FILE(path.c_str(), &p) != 1) return "<not written>";
    return read_bytes(path);
}

TEST(PrefsWrite, DefaultsGiveTheExactFile) {
    EXPECT_EQ(written(defaults()), DEFAULT_FILE);
}

// Every field a different number, so a row that writes the wrong field or swaps a pair shows.
TEST(PrefsWrite, EachKeyWritesItsOwnField) {
    Preferences p;
    int32_t* ints[] = {
        &p.memory_size[0], &p.memory_size[1], &p.memory_snap_to_grid, &p.memory_show_grid,
        &p.memory_grid_size[0], &p.memory_grid_size[1], &p.memory_updated_in_real_time,
        &p.memory_view_mode, &p.memory_window_origin[0], &p.memory_window_origin[1],
        &p.memory_window_size[0], &p.memory_window_size[1], &p.memory_zoom, &p.memory_undo_depth,
        &p.editor_size[0], &p.editor_size[1], &p.editor_tool_mode, &p.editor_view_mode,
        &p.editor_window_origin[0], &p.editor_window_origin[1], &p.editor_zoom, &p.editor_show_grid,
        &p.editor_undo_depth, &p.tiled_view_size[0], &p.tiled_view_size[1],
        &p.tiled_view_updated_in_real_time, &p.tiled_view_view_mode, &p.tiled_view_window,
        &p.tiled_view_window_origin[0], &p.tiled_view_window_origin[1], &p.tiled_view_zoom,
        &p.palette_window, &p.tiled_view_map, &p.palette_window_origin[0], &p.palette_window_origin[1]};
    int32_t n = 1;
    for (int32_t* f : ints) *f = n++;
    for (int i = 0; i < 4; i++) p.palette_bg_color[i] = (uint8_t)(200 + i);
    for (int i = 0; i < 4; i++) p.palette_fg_color[i] = (uint8_t)(210 + i);
    snprintf(p.memory_file_path, sizeof p.memory_file_path, "/sheets/");
    snprintf(p.editor_file_path, sizeof p.editor_file_path, "/tiles/");
    snprintf(p.palette_window_file, sizeof p.palette_window_file, "/palettes/pico-8.gpl");
    // Extremes of the number format on a key without checks.
    p.palette_window_origin[0] = INT_MIN;
    p.palette_window_origin[1] = INT_MAX;
    const char expected[] =
        "\n;\n; Pavimo Configuration File\n;\n\n"
        "Version 1\n"
        "\n"
        "MemoryFilePath \"/sheets/\"\n"
        "MemorySize 1 2\n"
        "MemorySnapToGrid 3\n"
        "MemoryShowGrid 4\n"
        "MemoryGridSize 5 6\n"
        "MemoryUpdatedInRealTime 7\n"
        "MemoryViewMode 8\n"
        "MemoryWindowOrigin 9 10\n"
        "MemoryWindowSize 11 12\n"
        "MemoryZoom 13\n"
        "MemoryUndoStackMaxDepth 14\n"
        "\n"
        "EditorFilePath \"/tiles/\"\n"
        "EditorSize 15 16\n"
        "EditorToolMode 17\n"
        "EditorViewMode 18\n"
        "EditorWindowOrigin 19 20\n"
        "EditorZoom 21\n"
        "EditorShowGrid 22\n"
        "EditorUndoStackMaxDepth 23\n"
        "\n"
        "TiledViewSize 24 25\n"
        "TiledViewUpdatedInRealTime 26\n"
        "TiledViewViewMode 27\n"
        "TiledViewWindow 28\n"
        "TiledViewWindowOrigin 29 30\n"
        "TiledViewZoom 31\n"
        "TiledViewMap 33\n"
        "\n"
        "PaletteWindow 32\n"
        "PaletteWindowBGColor 200 201 202 203\n"
        "PaletteWindowFGColor 210 211 212 213\n"
        "PaletteWindowFile \"/palettes/pico-8.gpl\"\n"
        "PaletteWindowOrigin -2147483648 2147483647\n"
        "\n";
    EXPECT_EQ(written(p), expected);
}

TEST(PrefsWrite, EmptyPathsAreWrittenAsTwoQuotesAndReadBackEmpty) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    Preferences p = defaults();
    ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
    std::string bytes = read_bytes(path);
    EXPECT_NE(bytes.find("\nMemoryFilePath \"\"\n"), std::string::npos);
    EXPECT_NE(bytes.find("\nEditorFilePath \"\"\n"), std::string::npos);
    Preferences back = defaults();
    // Starts from paths that are not empty, so the test can tell a reader that stores the empty
    // string from one that skips it.
    snprintf(back.memory_file_path, sizeof back.memory_file_path, "/stale/");
    snprintf(back.editor_file_path, sizeof back.editor_file_path, "/stale/");
    EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &back), 1);
    EXPECT_STREQ(back.memory_file_path, "");
    EXPECT_STREQ(back.editor_file_path, "");
}

TEST(PrefsWrite, PathsThatCannotBeWrittenAsTheyAre) {
    struct PathCase { std::string stored, line; };
    // A path with a quote is cut back to the last slash before it: in /a"b/c/ that is the first
    // character, which leaves /, and in my"tiles/ there is none, which leaves the empty path.
    const PathCase cases[] = {
        {"/home/u/tiles/", "MemoryFilePath \"/home/u/tiles/\"\n"},
        {"/home/u/my\"tiles/", "MemoryFilePath \"/home/u/\"\n"},   // the directory above the quote
        {"/a\"b/c/", "MemoryFilePath \"/\"\n"},
        {"my\"tiles/", "MemoryFilePath \"\"\n"},                   // nothing above it
        {std::string(300, 'x'), "MemoryFilePath \"" + std::string(255, 'x') + "\"\n"},  // unterminated field
    };
    for (const PathCase& k : cases) {
        SCOPED_TRACE(k.stored);
        Preferences p = defaults();
        // Copies the terminator too when it fits. The 300 letters come to min(301, 256) = 256
        // bytes, which fill the field to its end without a zero, so the writer has to stop at 255
        // by itself.
        memcpy(p.memory_file_path, k.stored.data(), std::min(k.stored.size() + 1, sizeof p.memory_file_path));
        std::string bytes = written(p);
        EXPECT_NE(bytes.find("\n" + k.line), std::string::npos) << bytes;
        // Whatever was written reads back as one path and no stray keys.
        ScratchDir dir;
        std::string path = dir.file("pavimo.conf");
        ASSERT_TRUE(write_bytes(path, bytes));
        Preferences back = defaults();
        EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &back), 1);
        EXPECT_EQ("MemoryFilePath \"" + std::string(back.memory_file_path) + "\"\n", k.line);
    }
}

// A usable record with values spread over every field's whole valid range.
Preferences random_record(std::mt19937& random) {
    auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
    Preferences p = defaults();
    auto path = [&](char* field) {
        int length = pick(0, 255);
        for (int i = 0; i < length; i++) {
            int c = pick(1, 255);
            // Any byte but the quote, the line breaks and the zero.
            field[i] = (char)(c == '"' || c == '\n' || c == '\r' ? '/' : c);
        }
        field[length] = 0;
    };
    path(p.memory_file_path);
    path(p.editor_file_path);
    p.memory_size[0] = p.memory_size[1] = 64 << pick(0, 5);
    p.memory_snap_to_grid = pick(0, 1);
    p.memory_show_grid = pick(0, 1);
    p.memory_grid_size[0] = pick(1, INT_MAX);
    p.memory_grid_size[1] = pick(1, 64);
    p.memory_updated_in_real_time = pick(0, 1);
    p.memory_view_mode = pick(0, 2);
    p.memory_window_origin[0] = pick(0, 32767);
    p.memory_window_origin[1] = pick(0, 5000);
    p.memory_window_size[0] = pick(1, 32767);
    p.memory_window_size[1] = pick(1, 5000);
    p.memory_zoom = pick(1, 4);
    p.memory_undo_depth = pick(1, INT_MAX);
    p.editor_size[0] = pick(1, p.memory_size[0]);
    p.editor_size[1] = pick(1, p.memory_size[1]);
    p.editor_tool_mode = pick(0, 7);
    p.editor_view_mode = pick(0, 2);
    p.editor_window_origin[0] = pick(0, 5000);
    p.editor_window_origin[1] = pick(0, 32767);
    p.editor_zoom = pick(1, 20);
    p.editor_show_grid = pick(0, 1);
    p.editor_undo_depth = pick(1, 1000);
    p.tiled_view_size[0] = pick(1, 9);
    p.tiled_view_size[1] = pick(1, 9);
    p.tiled_view_updated_in_real_time = pick(0, 1);
    p.tiled_view_view_mode = pick(0, 2);
    p.tiled_view_window = pick(0, 1);
    p.tiled_view_window_origin[0] = pick(0, 5000);
    p.tiled_view_window_origin[1] = pick(0, 5000);
    p.tiled_view_zoom = pick(1, 10);
    p.tiled_view_map = pick(0, 1);
    p.palette_window = pick(0, 1);
    for (int i = 0; i < 4; i++) p.palette_bg_color[i] = (uint8_t)pick(0, 255);
    for (int i = 0; i < 4; i++) p.palette_fg_color[i] = (uint8_t)pick(0, 255);
    p.palette_window_origin[0] = pick(0, 5000);
    p.palette_window_origin[1] = pick(0, 5000);
    return p;
}

TEST(PrefsWrite, WriteThenReadGivesBackTheRecord) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        Preferences p = random_record(random);
        Preferences checked = p;
        PREFS_SANITISE(&checked);
        ASSERT_EQ(describe(checked), describe(p)) << "the generator must give usable records";
        ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
        Preferences back = defaults();
        // Reading a file the writer made has to be silent. Until the capture ends, the check is an
        // EXPECT: an ASSERT that failed would leave the test with stderr still captured.
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &back), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(describe(back), describe(p)) << "round " << round;
    }
}

// Whatever the record holds when the program quits (raw bytes here: positions beyond any
// screen, paths with quotes and line breaks, flags of any value), the file written from it
// after PREFS_SANITISE reads back to that same record, and writing what was read gives the
// same bytes again: the file does not drift from one run to the next.
TEST(PrefsWrite, AnyRecordSanitisedIsWrittenAsAFileThatReadsBackTheSame) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), coin(0, 3), edge(32765, 32769);
    const char awkward[] = {'"', '\n', '\r', '/', ' ', '\t', 'a'};
    for (int round = 0; round < 1000; round++) {
        Preferences p;
        uint8_t* bytes = (uint8_t*)&p;
        for (size_t i = 0; i < sizeof p; i++) bytes[i] = (uint8_t)any(random);
        // Paths of the awkward bytes, and window places at the window system's limit.
        for (char* field : {p.memory_file_path, p.editor_file_path})
            if (coin(random) != 0)
                for (size_t i = 0; i < 255; i++) field[i] = awkward[(uint32_t)any(random) % sizeof awkward];
        int32_t* places[] = {&p.memory_window_origin[0], &p.editor_window_origin[1], &p.memory_window_size[0],
                             &p.palette_window_origin[0]};
        for (int32_t* f : places)
            if (coin(random) == 0) *f = edge(random);
        PREFS_SANITISE(&p);
        ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
        const std::string first = read_bytes(path);
        Preferences back = defaults();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &back), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(describe(back), describe(p)) << "round " << round << "\n" << first;
        ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &back), 1);
        ASSERT_EQ(read_bytes(path), first) << "round " << round;
    }
}

// The file that a hand edit left with an unterminated path and an origin off every screen:
// one read and one write repair it, and from then on it stays byte for byte the same.
TEST(PrefsWrite, DamagedFileIsRepairedOnceAndThenStaysTheSame) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    ASSERT_TRUE(write_bytes(path,
                            "Version 1\nMemoryFilePath \"/home/u/sheets/\nMemorySize 256 256\n"
                            "MemoryWindowOrigin 40000 40000\nMemoryWindowSize 32768 300\nEditorZoom 4\n"));
    Preferences p = defaults();
    ASSERT_EQ(PREFS_READ_FILE(path.c_str(), &p), 1);
    ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
    const std::string first = read_bytes(path);
    EXPECT_NE(first.find("\nMemoryFilePath \"/home/u/sheets/\"\nMemorySize 256 256\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nMemoryWindowOrigin 40 40\nMemoryWindowSize 256 256\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nEditorZoom 4\n"), std::string::npos) << first;
    for (int run = 0; run < 2; run++) {
        Preferences again = defaults();
        ASSERT_EQ(PREFS_READ_FILE(path.c_str(), &again), 1);
        ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &again), 1);
        EXPECT_EQ(read_bytes(path), first) << "run " << run;
    }
}

// A refused file goes to NAME.bak before the new one is written; when it cannot go, it stays
// where it is and the caller is told not to write.
TEST(PrefsMoveAside, Table) {
    struct Case {
        const char* name;
        bool file, bak, directory;  // what is there before: the file (a directory?), NAME.bak
        int result;
        const char* error;  // %1 stands for the file's path, %2 for NAME.bak's
        bool moved;
    };
    const Case cases[] = {
        {"moved", true, false, false, 1, "PREFS_SAVE: Moved \"%1\" aside to \"%2\".\n", true},
        {"a directory is moved too", true, false, true, 1, "PREFS_SAVE: Moved \"%1\" aside to \"%2\".\n", true},
        {"nothing there: nothing to keep", false, false, false, 1, "", false},
        {"an earlier .bak is not replaced", true, true, false, 0,
         "PREFS_SAVE: Could not move \"%1\" aside: \"%2\" already exists; the settings were not saved.\n", false},
    };
    const std::string original = "Version 2\nMemoryZoom 3\n", earlier = "Version 3\n";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir dir;
        const std::string path = dir.file("pavimo.conf"), bak = dir.file("pavimo.conf.bak");
        if (k.file && k.directory) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
        if (k.file && !k.directory) { ASSERT_TRUE(write_bytes(path, original)); }
        if (k.bak) { ASSERT_TRUE(write_bytes(bak, earlier)); }
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_MOVE_ASIDE(path.c_str()), k.result);
        std::string expected = k.error;
        for (size_t at; (at = expected.find("%1")) != std::string::npos;) expected.replace(at, 2, path);
        for (size_t at; (at = expected.find("%2")) != std::string::npos;) expected.replace(at, 2, bak);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        struct stat status;
        EXPECT_EQ(lstat(path.c_str(), &status) == 0, k.file && !k.moved) << "the file is where it was unless moved";
        if (k.moved && !k.directory) { EXPECT_EQ(read_bytes(bak), original); }
        if (k.moved && k.directory) { EXPECT_TRUE(lstat(bak.c_str(), &status) == 0 && S_ISDIR(status.st_mode)); }
        if (k.bak) { EXPECT_EQ(read_bytes(bak), earlier); }
        if (k.file && !k.moved) { EXPECT_EQ(read_bytes(path), original); }
    }
}

// The rename itself fails (here: NAME.bak is longer than a file name may be), so the file is
// left as it was, with the reason in the line.
TEST(PrefsMoveAside, FailedRenameLeavesTheFile) {
    ScratchDir dir;
    const std::string path = dir.file(std::string(252, 'c'));  // + ".bak" is 256 bytes, one too many
    const std::string original = "Version 2\n";
    ASSERT_TRUE(write_bytes(path, original));
    testing::internal::CaptureStderr();
    EXPECT_EQ(PREFS_MOVE_ASIDE(path.c_str()), 0);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("PREFS_SAVE: Could not move \"" + path + "\" aside to \"" + path + ".bak\" (", 0), 0u) << error;
    EXPECT_NE(error.find("); the settings were not saved.\n"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    EXPECT_EQ(read_bytes(path), original);
    EXPECT_EQ(dir.entries().size(), 1u);
}

// What quitting does with a file the reader refused: kept byte for byte as NAME.bak, and the
// new file in its place reads back.
TEST(PrefsMoveAside, RefusedFileIsKeptAndTheNewOneReadsBack) {
    ScratchDir dir;
    const std::string path = dir.file("pavimo.conf");
    const std::string original = "; mine\nVersion 2\nMemoryZoom 3\nSomethingNew 1 2 3\n";
    ASSERT_TRUE(write_bytes(path, original));
    Preferences p = defaults();
    int refused = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &p, &refused), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PREFS_LOAD: Configuration file version 2 is not supported.\n");
    ASSERT_EQ(refused, 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(PREFS_MOVE_ASIDE(path.c_str()), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
    EXPECT_EQ(read_bytes(path + ".bak"), original);
    Preferences back = defaults();
    EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &back, &refused), 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(describe(back), describe(p));
}

TEST(PrefsWrite, ReplacesAnOldLongerFileWhole) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    // Longer than the default file, so old bytes would remain at the end if the file were
    // overwritten in place without being shortened.
    ASSERT_TRUE(write_bytes(path, std::string(5000, '#')));
    Preferences p = defaults();
    EXPECT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 1);
    EXPECT_EQ(read_bytes(path), DEFAULT_FILE);
    EXPECT_EQ(dir.entries().size(), 1u) << "no temporary left behind";
}

TEST(PrefsWrite, FileThatCannotBeCreatedGivesTheOpenLine) {
    ScratchDir dir;
    const std::string paths[] = {dir.file("no/such/dir/pavimo.conf"), dir.path /* a directory */};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Preferences p = defaults();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_WRITE_FILE(path.c_str(), &p), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "PREFS_SAVE: Could not open file \"" + path + "\" for writing.\n");
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(PrefsWrite, MissingArgumentsAreRefusedWithOneLine) {
    Preferences p = defaults();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PREFS_WRITE_FILE(nullptr, &p), 0);
    std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("PREFS_SAVE: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
}

// The disk fills up half-way (the file size limit stands in for it, in a child process so
// the limit does not outlive the test): the old file must stay byte for byte.
TEST(PrefsWrite, FailedWriteLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    // Takes the child's stderr, which the parent reads afterwards and counts among the directory's
    // entries.
    std::string errors = dir.file("stderr.txt");
    const std::string old = "Version 1\nMemoryZoom 3\n";
    ASSERT_TRUE(write_bytes(path, old));

    // Empties the stdio buffers first, since the child gets a copy of whatever is still waiting in
    // them and could print it a second time.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FILE* err = freopen(errors.c_str(), "w", stderr);
        // Exit codes 3 and 4 mark a failed set-up, so they are not taken for 1, a write that
        // claimed to succeed.
        if (!err) _exit(3);
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
        // Well short of the default file, so the write cannot complete. The limit holds for
        // stderr.txt too: the error line must fit in 100 bytes, and with a scratch directory
        // directly under /tmp it takes 67.
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        Preferences p = defaults();
        int result = PREFS_WRITE_FILE(path.c_str(), &p);
        fflush(stderr);
        // _exit ends the child on the spot and flushes nothing, hence the fflush before it.
        // Returning instead would run the ScratchDir destructor here and delete the directory the
        // parent is about to read, then go on with the remaining tests in the child.
        _exit(result == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "PREFS_WRITE_FILE must give 0";
    EXPECT_EQ(read_bytes(path), old);
    std::string error = read_bytes(errors);
    EXPECT_EQ(error, "PREFS_SAVE: Could not write file \"" + path + "\".\n");
    // The two are pavimo.conf and stderr.txt.
    EXPECT_EQ(dir.entries().size(), 2u) << "no temporary left behind";
}

TEST(PrefsFilename, IsPavimoConf) {
    char buffer[256];
    // With letters all over the buffer, a missing terminator shows as extra x after the name.
    memset(buffer, 'x', sizeof buffer);
    PREFS_FILENAME(buffer);
    EXPECT_STREQ(buffer, "pavimo.conf");
}

}  // namespace
