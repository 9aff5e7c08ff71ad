// Reading pavimo.conf: what each kind of key does with its values, the read-time checks, the
// Version refusal, text that is not where a value should be, and which files a later write
// must not replace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "prefs/prefs_file.h"
#include "prefs_support.h"

using namespace std::string_literals;

namespace {

using namespace prefs_test;

// One file's text, the expected result and stderr, and the changes from the defaults that
// reading it must make (PREFS_SANITISE included).
struct ReadCase {
    // Shown with each failure of the case through SCOPED_TRACE. The cases of one test share the
    // same EXPECT lines in run_cases, so the line number alone would not tell which row failed.
    const char* name;
    // A std::string and not a char pointer, because some cases hold zero bytes in the middle of
    // the text and their length must survive. Those rows use the s suffix; a plain literal would
    // be cut at its first zero byte.
    std::string text;
    // What PREFS_READ_FILE must return: 1 when the text was read to its end, 0 when it was
    // refused. A 0 does not mean an untouched record, since settings read before a bad Version
    // stay.
    int result;
    // The whole of stderr, compared exactly, so an empty string demands silence and an extra line
    // fails the case.
    std::string error;
    // A plain function pointer, so a lambda given here must capture nothing. It is applied to a
    // fresh set of defaults and therefore names just the fields that end up different from them.
    void (*expect)(Preferences*);
};

// For rows whose record must equal the defaults, whether the text sets nothing, its values are
// dropped, or sanitising turns them back into the defaults.
void nothing(Preferences*) {}

// Runs each row through the same file: write the text, read it into a record of defaults, then
// compare stderr, result and record. It returns void because the ASSERT macros leave a function by
// a plain return. A failed ASSERT here ends this helper and the rows after it, not the calling
// test.
void run_cases(const ReadCase* cases, size_t count) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string path = dir.file("pavimo.conf");
    for (size_t i = 0; i < count; i++) {
        const ReadCase& k = cases[i];
        SCOPED_TRACE(k.name);
        // Rewriting the file truncates it, so no text of the previous row remains. The bytes are
        // written in binary mode, which keeps CR LF pairs and zero bytes as the row gives them. An
        // ASSERT, since after a failed write the read would judge the wrong text.
        ASSERT_TRUE(write_bytes(path, k.text));
        // A new record for each row. Starting from the defaults is what makes "the setting is left
        // alone" and "the setting has its default" the same expectation in these tables.
        Preferences actual = defaults();
        Preferences expected = defaults();
        k.expect(&expected);
        // Googletest allows one stderr capture at a time, so the capture started here must be
        // ended by GetCapturedStderr before the next row starts another. Nothing between the two
        // may return early.
        testing::internal::CaptureStderr();
        int result = PREFS_READ_FILE(path.c_str(), &actual);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.error);
        EXPECT_EQ(result, k.result);
        // Compared as text, so a failure prints both records with field names. The checks are
        // EXPECTs, which lets one row report a wrong message, result and record together.
        EXPECT_EQ(describe(actual), describe(expected));
    }
}

// A file that is not there gives result 0 without a message and keeps the caller's values, with
// the two folder paths as the exception. A caller can thus fill the record first and read over it.
TEST(PrefsRead, MissingFileLeavesEverySettingAndSaysNothing) {
    ScratchDir dir;
    // Values that differ from the defaults, to show that nothing is reset but the paths.
    Preferences actual = defaults();
    actual.memory_zoom = 3;
    actual.editor_size[0] = 20;
    snprintf(actual.memory_file_path, sizeof actual.memory_file_path, "/old/");
    snprintf(actual.editor_file_path, sizeof actual.editor_file_path, "/older/");
    // Copied before the paths are cleared, so that zoom 3 and tile width 20 are part of the
    // expectation. Had the read reset the record to its defaults, both would differ.
    Preferences expected = actual;
    expected.memory_file_path[0] = 0;
    expected.editor_file_path[0] = 0;

    // Three ways of not being there: no such file in an existing folder, no such folder, and no
    // name at all.
    const std::string paths[] = {dir.file("absent.conf"), dir.file("no/such/dir/pavimo.conf"), ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Each path gets its own copy that still holds the old paths. With one shared record the
        // first read would clear them and the later rounds would prove nothing about it.
        Preferences p = actual;
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &p), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(describe(p), describe(expected));
    }
}

// A folder in the file's place is not read, and one line says why; a missing file is simply
// absent, without a line.
TEST(PrefsRead, AFolderIsRefusedInOneLineAMissingFileSilently) {
    ScratchDir dir;
    Preferences p = defaults();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PREFS_READ_FILE(dir.path.c_str(), &p), 0);
    // The message quotes the path exactly as it was passed in, between double quotes, and ends
    // with a line feed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PREFS_LOAD: \"" + dir.path + "\" is not a regular file.\n");
    EXPECT_EQ(describe(p), describe(defaults()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(PREFS_READ_FILE(dir.file("missing.conf").c_str(), &p), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Version is a token like the other keys, so it counts wherever it stands, even after a semicolon.
// Any value but 1 stops the reading with result 0 and keeps what came before: "MemoryZoom 3
// Version 2 EditorZoom 5" gives memory zoom 3 and leaves the editor zoom at its default. The
// message repeats the value: 99999999999 is held at 2147483647, a word appears as written, and the
// control byte 0x1b becomes a question mark so that it cannot reach the terminal.
TEST(PrefsRead, VersionLine) {
    const ReadCase cases[] = {
        {"version 2 alone", "Version 2\n", 0, "PREFS_LOAD: Configuration file version 2 is not supported.\n", nothing},
        {"version 1", "Version 1\n", 1, "", nothing},
        {"no version line is version 1", "MemoryZoom 3\n", 1, "", [](Preferences* p) { p->memory_zoom = 3; }},
        {"empty file", "", 1, "", nothing},
        {"version 0", "Version 0", 0, "PREFS_LOAD: Configuration file version 0 is not supported.\n", nothing},
        {"negative version", "Version -1", 0, "PREFS_LOAD: Configuration file version -1 is not supported.\n", nothing},
        {"version beyond 32 bits is held at the largest", "Version 99999999999", 0,
         "PREFS_LOAD: Configuration file version 2147483647 is not supported.\n", nothing},
        {"version that is a word", "Version one\nMemoryZoom 3\n", 0,
         "PREFS_LOAD: Configuration file version one is not supported.\n", nothing},
        {"version that is a lone sign", "Version - 1", 0,
         "PREFS_LOAD: Configuration file version - is not supported.\n", nothing},
        {"version with control bytes", "Version \x1b[2Jx", 0,
         "PREFS_LOAD: Configuration file version ?[2Jx is not supported.\n", nothing},
        {"version with no value at the end", "MemoryZoom 3 Version", 0,
         "PREFS_LOAD: Configuration file version (missing) is not supported.\n",
         [](Preferences* p) { p->memory_zoom = 3; }},
        {"settings before the version stay, those after are ignored", "MemoryZoom 3 Version 2 EditorZoom 5", 0,
         "PREFS_LOAD: Configuration file version 2 is not supported.\n", [](Preferences* p) { p->memory_zoom = 3; }},
        {"version in a comment", "; Version 2 of my tiles\nMemoryZoom 3\n", 0,
         "PREFS_LOAD: Configuration file version 2 is not supported.\n", nothing},
        {"version 1 followed by settings", "Version 1\nMemoryZoom 3\n", 1, "", [](Preferences* p) { p->memory_zoom = 3; }},
    };
    // The row count comes from the array itself, so a new row needs no other change. This division
    // has to stay in the test: inside run_cases the array is a mere pointer and its size is lost.
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// A zoom out of range moves to the nearer bound instead of falling back to its default: memory 1
// to 4, editor 1 to 20, Tiled View 1 to 10. EditorZoom 21 becomes 20 and TiledViewZoom -2 becomes
// 1. The undo depths have just a lower bound of 1, so 5000 is kept. Rows on the bounds themselves
// guard against a limit that is off by one.
TEST(PrefsRead, ClampsOfZoomsAndDepths) {
    const ReadCase cases[] = {
        {"MemoryZoom 9", "MemoryZoom 9", 1, "", [](Preferences* p) { p->memory_zoom = 4; }},
        {"MemoryZoom 0", "MemoryZoom 0", 1, "", [](Preferences* p) { p->memory_zoom = 1; }},
        {"MemoryZoom 4", "MemoryZoom 4", 1, "", [](Preferences* p) { p->memory_zoom = 4; }},
        {"MemoryZoom 1", "MemoryZoom 1", 1, "", [](Preferences* p) { p->memory_zoom = 1; }},
        {"EditorZoom 0", "EditorZoom 0", 1, "", [](Preferences* p) { p->editor_zoom = 1; }},
        {"EditorZoom 21", "EditorZoom 21", 1, "", [](Preferences* p) { p->editor_zoom = 20; }},
        {"EditorZoom 20", "EditorZoom 20", 1, "", [](Preferences* p) { p->editor_zoom = 20; }},
        {"TiledViewZoom 15", "TiledViewZoom 15", 1, "", [](Preferences* p) { p->tiled_view_zoom = 10; }},
        {"TiledViewZoom -2", "TiledViewZoom -2", 1, "", [](Preferences* p) { p->tiled_view_zoom = 1; }},
        {"TiledViewZoom 7", "TiledViewZoom 7", 1, "", [](Preferences* p) { p->tiled_view_zoom = 7; }},
        {"EditorUndoStackMaxDepth -3", "EditorUndoStackMaxDepth -3", 1, "", [](Preferences* p) { p->editor_undo_depth = 1; }},
        {"MemoryUndoStackMaxDepth 0", "MemoryUndoStackMaxDepth 0", 1, "", [](Preferences* p) { p->memory_undo_depth = 1; }},
        {"depth has no upper bound", "MemoryUndoStackMaxDepth 5000", 1, "", [](Preferences* p) { p->memory_undo_depth = 5000; }},
        {"zoom beyond 32 bits is too large, not wrapped", "MemoryZoom 99999999999", 1, "",
         [](Preferences* p) { p->memory_zoom = 4; }},
        {"zoom beyond 32 bits below is too small", "EditorZoom -99999999999", 1, "",
         [](Preferences* p) { p->editor_zoom = 1; }},
        {"explicit plus sign", "EditorZoom +12", 1, "", [](Preferences* p) { p->editor_zoom = 12; }},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Both values of a window pair are read before either is stored. In "EditorWindowOrigin 7 x
// EditorZoom 5" the 7 is dropped because x is no number, x is then skipped as a token, and
// EditorZoom is still found. MemoryGridSize differs: it keeps its first value when the second is
// missing. Zero is a valid position, so the test is for negative values and not for values above
// zero.
TEST(PrefsRead, WindowPairsKeptOnlyWhenBothAreNotNegative) {
    const ReadCase cases[] = {
        {"x negative", "EditorWindowOrigin -5 20", 1, "", nothing},
        {"y negative", "MemoryWindowOrigin 5 -20", 1, "", nothing},
        {"both zero", "TiledViewWindowOrigin 0 0", 1, "",
         [](Preferences* p) { p->tiled_view_window_origin[0] = p->tiled_view_window_origin[1] = 0; }},
        {"both positive", "PaletteWindowOrigin 300 400", 1, "",
         [](Preferences* p) { p->palette_window_origin[0] = 300; p->palette_window_origin[1] = 400; }},
        {"window size negative height", "MemoryWindowSize 300 -1", 1, "", nothing},
        {"window size", "MemoryWindowSize 640 480", 1, "",
         [](Preferences* p) { p->memory_window_size[0] = 640; p->memory_window_size[1] = 480; }},
        {"second value not a number", "EditorWindowOrigin 7 x EditorZoom 5", 1, "", [](Preferences* p) { p->editor_zoom = 5; }},
        {"second value missing at the end", "EditorWindowOrigin 7", 1, "", nothing},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Components are neither clamped nor refused, and each is stored as soon as it is read. In "10 20
// x 40" the first two are set, x ends the colour, and the 40 is left over as an unknown token, so
// blue and alpha keep their defaults.
TEST(PrefsRead, ColoursKeepTheLow8BitsOfEachValue) {
    const ReadCase cases[] = {
        {"256 is red 0", "PaletteWindowBGColor 256 0 0 255", 1, "",
         [](Preferences* p) { p->palette_bg_color[0] = 0; p->palette_bg_color[1] = 0; p->palette_bg_color[2] = 0; }},
        {"negative and large", "PaletteWindowFGColor -1 511 128 1000", 1, "",
         [](Preferences* p) {
             // Worked out: -1 has all low bits set and gives 255, 511 is 256 + 255 and gives 255,
             // 128 fits as it is, and 1000 is 3 * 256 + 232 and gives 232.
             p->palette_fg_color[0] = 255; p->palette_fg_color[1] = 255;
             p->palette_fg_color[2] = 128; p->palette_fg_color[3] = 232;
         }},
        {"a word keeps that component and the ones after it", "PaletteWindowFGColor 10 20 x 40", 1, "",
         [](Preferences* p) { p->palette_fg_color[0] = 10; p->palette_fg_color[1] = 20; }},
        {"in order R G B A", "PaletteWindowBGColor 1 2 3 4", 1, "",
         [](Preferences* p) {
             // Four different values, so that two swapped components cannot go unnoticed.
             p->palette_bg_color[0] = 1; p->palette_bg_color[1] = 2;
             p->palette_bg_color[2] = 3; p->palette_bg_color[3] = 4;
         }},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// The one result shared by the layout rows, which all hold the same three settings. It sets the
// editor tool to 5 as well as the zoom and the grid; a row that omits one of the three would fail.
void zoom3_grid8(Preferences* p) {
    p->memory_zoom = 3;
    p->memory_grid_size[0] = p->memory_grid_size[1] = 8;
    p->editor_tool_mode = 5;
}

// Spaces, tabs, CR and LF all merely separate tokens, and a number may stand several lines below
// its key. Keys are applied in the order they are met, which is why "MemoryZoom 1 MemoryZoom 3"
// ends at 3. Quoted paths are the exception to this freedom, as a line break matters there.
TEST(PrefsRead, LayoutOfTheTextDoesNotMatter) {
    const ReadCase cases[] = {
        {"one per line", "MemoryZoom 3\nMemoryGridSize 8 8\nEditorToolMode 5\n", 1, "", zoom3_grid8},
        {"another order", "EditorToolMode 5\nMemoryGridSize 8 8\nMemoryZoom 3\n", 1, "", zoom3_grid8},
        {"on one line", "EditorToolMode 5 MemoryZoom 3 MemoryGridSize 8 8", 1, "", zoom3_grid8},
        {"blank lines and values on lines of their own",
         "\n\nMemoryZoom\n\n3\n\n\nMemoryGridSize\n8\n\n8\nEditorToolMode\t5\n\n", 1, "", zoom3_grid8},
        {"CR LF line ends and tabs", "MemoryZoom\t3\r\nMemoryGridSize 8\t8\r\nEditorToolMode 5\r\n", 1, "", zoom3_grid8},
        {"no final line feed", "MemoryGridSize 8 8 EditorToolMode 5 MemoryZoom 3", 1, "", zoom3_grid8},
        {"the last of a repeated key wins", "MemoryZoom 1 MemoryZoom 3 MemoryGridSize 8 8 EditorToolMode 5", 1, "", zoom3_grid8},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// When a key's value is not a number, the key is given up and the text in its place is read again
// as an ordinary token. So in "MemoryZoom EditorZoom 5" the second word still works as a key. In
// "MemoryZoom -EditorZoom 5" the sign belongs to the word, which matches no key, and the 5 is then
// a stray token. After "MemoryZoom - 3" the lone sign has used up the key's chance, and the 3 sets
// nothing.
TEST(PrefsRead, TextThatIsNoKeyOrNoNumber) {
    // The overlong row guards the token limit: 300 letters must be passed over without swallowing
    // the key behind them. Bytes above 127 and control bytes are just unknown tokens, while a
    // single zero byte refuses the file before any key is applied, with result 0 and no message.
    const ReadCase cases[] = {
        {"word in a comment equal to a key is that key", "; set the MemoryZoom 3 here\n", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; }},
        {"keys are case-sensitive", "memoryzoom 3 MEMORYZOOM 3", 1, "", nothing},
        {"keys are matched whole", "MemoryZoomX 3 XMemoryZoom 3 Memory Zoom 3", 1, "", nothing},
        // Not text at all: nothing of it is read, not even the keys before the zero byte.
        {"a zero byte anywhere: not text", "MemoryZoom 3 EditorZoom\0x 5"s, 0, "", nothing},
        {"a value that is not a number leaves its setting", "MemoryZoom abc EditorZoom 5", 1, "",
         [](Preferences* p) { p->editor_zoom = 5; }},
        {"the text in its place is read as the next token", "MemoryZoom EditorZoom 5", 1, "",
         [](Preferences* p) { p->editor_zoom = 5; }},
        {"a signed word is one token, not a sign and a key", "MemoryZoom -EditorZoom 5", 1, "", nothing},
        {"a lone sign is skipped as a token", "MemoryZoom - 3", 1, "", nothing},
        {"digits then letters: the number, then the rest as a token", "MemoryZoom 3abc EditorZoom 5", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; p->editor_zoom = 5; }},
        {"first of a pair read, second not", "MemoryGridSize 8 EditorZoom 5", 1, "",
         [](Preferences* p) { p->memory_grid_size[0] = 8; p->editor_zoom = 5; }},
        {"value missing at the end", "EditorZoom", 1, "", nothing},
        {"key too long for one token", std::string(300, 'M') + " MemoryZoom 3", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; }},
        {"binary junk between keys", "\x01\xff\x80 MemoryZoom 3 \x7f\xfe"s, 1, "",
         [](Preferences* p) { p->memory_zoom = 3; }},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Cuts the text to 255 characters and ends it with a zero byte. The text goes through "%s", so a
// percent sign in a path is not taken for a format.
void set_memory_path(Preferences* p, const std::string& text) {
    snprintf(p->memory_file_path, sizeof p->memory_file_path, "%s", text.c_str());
}

// A path runs from the opening quote to the closing one, to the end of its line, or to 255
// characters, whichever comes first. Whatever is left behind that point is read as ordinary
// tokens, so a key in the cut-off part of an overlong path takes effect.
TEST(PrefsRead, QuotedPaths) {
    // The longest path that fits: the field has 256 bytes and one of them holds the terminating
    // zero.
    const std::string a255(255, 'a');
    // Static because the rows' lambdas must convert to function pointers and so cannot capture a
    // local. A static variable can be used in them without a capture.
    static std::string long_path;  // the expected value of the cut cases
    // Assigned apart from the declaration, so it is set on every run of the test and not just on
    // the first.
    long_path = a255;
    const ReadCase cases[] = {
        {"plain", "MemoryFilePath \"/home/u/tiles/\"", 1, "",
         [](Preferences* p) { set_memory_path(p, "/home/u/tiles/"); }},
        {"empty", "MemoryFilePath \"\" MemoryZoom 3", 1, "", [](Preferences* p) { p->memory_zoom = 3; }},
        {"spaces are part of the path, a line break ends it", "EditorFilePath \"a b\nc/\" EditorZoom 5", 1, "",
         [](Preferences* p) {
             // The line feed closes the path after "a b". The rest, c/ with its quote, matches no
             // key and is passed over, and EditorZoom behind it is read as usual.
             snprintf(p->editor_file_path, sizeof p->editor_file_path, "a b");
             p->editor_zoom = 5;
         }},
        {"the palette window's file is a file name, not a folder",
         "PaletteWindowFile \"/home/u/palettes/pico-8.gpl\" MemoryZoom 3", 1, "",
         [](Preferences* p) {
             snprintf(p->palette_window_file, sizeof p->palette_window_file, "/home/u/palettes/pico-8.gpl");
             p->memory_zoom = 3;
         }},
        {"the Tiled View's map mode, any nonzero value on", "TiledViewMap 7 TiledViewZoom 3", 1, "",
         [](Preferences* p) {
             // The 7 in the file is stored as 1, so code comparing the mode with 1 sees the same
             // as code testing for nonzero.
             p->tiled_view_map = 1;
             p->tiled_view_zoom = 3;
         }},
        {"a file from before the map mode was kept has it off", "TiledViewZoom 3", 1, "",
         [](Preferences* p) { p->tiled_view_zoom = 3; }},
        {"a file from before the palette file was kept has none", "PaletteWindowOrigin 1 2 MemoryZoom 3", 1, "",
         [](Preferences* p) {
             p->palette_window_origin[0] = 1;
             p->palette_window_origin[1] = 2;
             p->memory_zoom = 3;
         }},
        {"text before the opening quote is skipped", "MemoryFilePath junk \"/x/\" MemoryZoom 3", 1, "",
         [](Preferences* p) { set_memory_path(p, "/x/"); p->memory_zoom = 3; }},
        {"no closing quote: the rest of its line", "MemoryFilePath \"/x/ MemoryZoom 3\nEditorZoom 5", 1, "",
         [](Preferences* p) { set_memory_path(p, "/x/ MemoryZoom 3"); p->editor_zoom = 5; }},
        {"no quote on its line: the line is read as tokens", "MemoryFilePath /x/ MemoryZoom 3\n\"/y/\"", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; }},
        {"exactly 255 characters", "MemoryFilePath \"" + a255 + "\" MemoryZoom 3", 1, "",
         [](Preferences* p) { set_memory_path(p, long_path); p->memory_zoom = 3; }},
        {"longer than 255: cut, and the rest skipped as tokens",
         "MemoryFilePath \"" + a255 + "bbbb bbb/\" MemoryZoom 3", 1, "",
         [](Preferences* p) { set_memory_path(p, long_path); p->memory_zoom = 3; }},
        // The sheet size lies right after the path in the record: a cut one byte late would
        // overwrite its low byte (64 would become 0 and then the default 128).
        {"the cut writes nothing past the field", "MemorySize 64 64 MemoryFilePath \"" + a255 + "bb\"", 1, "",
         [](Preferences* p) { set_memory_path(p, long_path); p->memory_size[0] = p->memory_size[1] = 64; }},
        {"the rest of a long path is read as tokens, keys included",
         "MemoryFilePath \"" + a255 + "b EditorZoom 4\"", 1, "",
         [](Preferences* p) { set_memory_path(p, long_path); p->editor_zoom = 4; }},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// The harmless setting put beside a bad one. Finding 256 in the record shows that refusing one
// value did not end the reading or shift the tokens after it.
void sheet_256(Preferences* p) { p->memory_size[0] = p->memory_size[1] = 256; }

// Files as they are found after a crash, a hand edit or a program that wrote positions the
// window system cannot take: what cannot be used is absent, and nothing else is lost.
TEST(PrefsRead, HostileFiles) {
    // Coordinates and window sizes are kept up to 32767, the largest signed 16-bit number, and
    // 32768 is the first refused. They are dropped as a pair, not clamped: a refused origin leaves
    // what was there, so after "5 6" a later "40000 6" still yields 5 and 6, not the default.
    const ReadCase cases[] = {
        // Origins beyond the X protocol's signed 16 bits, sizes that GDK refuses.
        {"origin x 32768", "MemoryWindowOrigin 32768 10 MemorySize 256 256", 1, "", sheet_256},
        {"origins 40000", "EditorWindowOrigin 40000 40000\nMemorySize 256 256", 1, "", sheet_256},
        {"origin y 32768", "TiledViewWindowOrigin 10 32768", 1, "", nothing},
        {"origin beyond 32 bits", "PaletteWindowOrigin 99999999999 5", 1, "", nothing},
        {"origin 32767 is the last kept", "PaletteWindowOrigin 32767 32767", 1, "",
         [](Preferences* p) { p->palette_window_origin[0] = p->palette_window_origin[1] = 32767; }},
        {"window size 32768 wide", "MemoryWindowSize 32768 300", 1, "", nothing},
        {"window size 40000 high", "MemoryWindowSize 300 40000", 1, "", nothing},
        {"window size 32767 is the last kept", "MemoryWindowSize 32767 32767", 1, "",
         [](Preferences* p) { p->memory_window_size[0] = p->memory_window_size[1] = 32767; }},
        {"a refused origin keeps the one read before it", "EditorWindowOrigin 5 6 EditorWindowOrigin 40000 6", 1, "",
         [](Preferences* p) { p->editor_window_origin[0] = 5; p->editor_window_origin[1] = 6; }},
        // A path that lost its closing quote ends with its line; the keys below are read.
        {"unterminated path, then more keys",
         "MemoryFilePath \"/home/u/tiles/\nMemorySize 256 256\nMemoryZoom 3\nEditorFilePath \"/t/\"\n", 1, "",
         [](Preferences* p) {
             // The path stops before the line feed. Were it to run on to the next quote, it would
             // take in the sheet size, the zoom and the EditorFilePath key, and end at that key's
             // opening quote.
             set_memory_path(p, "/home/u/tiles/");
             sheet_256(p);
             p->memory_zoom = 3;
             snprintf(p->editor_file_path, sizeof p->editor_file_path, "/t/");
         }},
        {"unterminated path with CR LF line ends", "EditorFilePath \"/t/\r\nEditorZoom 5\r\n", 1, "",
         [](Preferences* p) { snprintf(p->editor_file_path, sizeof p->editor_file_path, "/t/"); p->editor_zoom = 5; }},
        {"unterminated path at the end of the file", "MemoryZoom 3 MemoryFilePath \"/x/", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; set_memory_path(p, "/x/"); }},
        {"a path key with nothing after it on its line", "MemoryFilePath\nMemorySize 256 256\n", 1, "", sheet_256},
        {"the path on the line below its key", "MemoryFilePath\n  \"/x/\"\nMemoryZoom 3", 1, "",
         [](Preferences* p) { set_memory_path(p, "/x/"); p->memory_zoom = 3; }},
        {"two path keys without quotes", "MemoryFilePath EditorFilePath MemoryZoom 3", 1, "",
         [](Preferences* p) { p->memory_zoom = 3; }},
        // Files refused as a whole.
        {"bad Version after good lines", "MemorySize 256 256\nVersion 7\nMemoryZoom 3\n", 0,
         "PREFS_LOAD: Configuration file version 7 is not supported.\n", sheet_256},
        {"image bytes under the name", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR MemoryZoom 3"s, 0, "", nothing},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Which files a later write must move aside instead of replacing: those that are there but
// were refused. A file that is not there, or was read to its end, may be written over.
TEST(PrefsRead, RefusedFilesAreToldApart) {
    // The result alone cannot separate a missing file from a refused one, since both give 0. The
    // optional third argument of PREFS_READ_FILE does, and a caller about to write needs it to
    // avoid destroying a file it could not understand.
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string good = dir.file("good.conf"), version = dir.file("version.conf"),
                      binary = dir.file("binary.conf"), loop = dir.file("loop.conf"), dangling = dir.file("dangling.conf");
    ASSERT_TRUE(write_bytes(good, "Version 1\nMemoryZoom 3\n"));
    ASSERT_TRUE(write_bytes(version, "Version 2\nMemoryZoom 3\n"));
    // The s suffix makes the zero byte part of the text: 13 bytes are written, not 12. Without it
    // this would be a good file.
    ASSERT_TRUE(write_bytes(binary, "MemoryZoom 3\0"s));
    // The target is relative, so it is looked up in the link's own folder and leads back to the
    // link. Opening it fails with an error other than "no such file", which must count as refused.
    ASSERT_EQ(symlink("loop.conf", loop.c_str()), 0);          // there, but never opens
    ASSERT_EQ(symlink("nowhere.conf", dangling.c_str()), 0);  // names nothing
    struct Case { std::string path; int result, refused; };
    const Case cases[] = {
        {good, 1, 0},
        {dir.file("absent.conf"), 0, 0},
        {dir.file("absent/pavimo.conf"), 0, 0},
        {good + "/pavimo.conf", 0, 0},  // below a file: not there either
        {dangling, 0, 0},
        {version, 0, 1},
        {binary, 0, 1},
        {dir.path, 0, 1},  // a directory: opens, but cannot be read
        {loop, 0, 1},
    };
    // Each row uses a fresh record and checks the result together with the flag, so a good file
    // must give 1 and 0, not merely a clear flag.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        Preferences p = defaults();
        // Neither of the two valid answers, so a read that returns without setting the flag fails
        // the comparison, even for a missing file.
        int refused = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(PREFS_READ_FILE(k.path.c_str(), &p, &refused), k.result);
        // The text is dropped on purpose, as other tests check the messages. The call itself is
        // needed: it ends the capture, and the next round could not start one otherwise.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(refused, k.refused);
    }
}

// The counterpart of the missing file test, with a file that is read to its end but names no path.
// A folder left over in the record must not look as if it came from this file.
TEST(PrefsRead, PathsAreEmptiedBeforeReading) {
    ScratchDir dir;
    std::string path = dir.file("pavimo.conf");
    ASSERT_TRUE(write_bytes(path, "MemoryZoom 3\n"));
    Preferences p = defaults();
    set_memory_path(&p, "/stale/");
    snprintf(p.editor_file_path, sizeof p.editor_file_path, "/stale/");
    EXPECT_EQ(PREFS_READ_FILE(path.c_str(), &p), 1);
    EXPECT_STREQ(p.memory_file_path, "");
    EXPECT_STREQ(p.editor_file_path, "");
}

// These checks run once the whole text has been read, so they see the final record. With
// "MemorySize 64 64 EditorSize 128 128" the tile is measured against the new sheet of 64 and falls
// back, although it would fit the default sheet of 128. They also run after a Version refusal,
// since view mode 7 was stored before the reading stopped.
TEST(PrefsRead, ValuesTheMenusCannotGiveAreSanitisedAfterReading) {
    const ReadCase cases[] = {
        {"sheet not a sheet size", "MemorySize 100 100", 1, "", nothing},
        {"view mode out of range", "MemoryViewMode 5 EditorViewMode -1", 1, "", nothing},
        {"toggle 2 means on", "MemorySnapToGrid 2", 1, "", [](Preferences* p) { p->memory_snap_to_grid = 1; }},
        {"tile of 20 fits the sheet", "EditorSize 20 20", 1, "",
         [](Preferences* p) { p->editor_size[0] = p->editor_size[1] = 20; }},
        {"tile larger than the sheet read in the same file", "MemorySize 64 64 EditorSize 128 128", 1, "",
         [](Preferences* p) { p->memory_size[0] = p->memory_size[1] = 64; }},
        {"sanitised also when the version refuses the rest", "MemoryViewMode 7 Version 3", 0,
         "PREFS_LOAD: Configuration file version 3 is not supported.\n", nothing},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
