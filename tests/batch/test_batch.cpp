// The batch commands without the program around them: the arguments as a table, the export's
// ranges against the tile set builder's, Make Seamless giving what the operation gives on
// the image's own area (never the sheet's padding), and every failure being one line that
// leaves an existing output as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "canvas/report.h"
#include "formats/png.h"
#include "formats/tileset.h"
#include "ops/seamless.h"
#include "ops/seams.h"
#include "support/noise.h"
#include "support/png_pixels.h"
#include "support/scratch_dir.h"
#include "support/test_canvas.h"

namespace {

// Turns a word list into the parsed record the tests look at. The list has no program name, so
// words[0] is the command, and no null closes it, so BATCH_PARSE has to go by the count; an empty
// list is passed with count 0.
BatchArgs parse(std::vector<std::string> words) {
    std::vector<char*> argv;
    static std::vector<std::string> kept;  // argv texts must outlive the parsed record
    // Replacing the kept words destroys the previous ones, so a record from an earlier call holds
    // dangling texts once parse runs again. Use one record up before parsing the next.
    kept = std::move(words);
    // The pointers are taken only after the move, from the strings in their final place; taken
    // from words before it, short texts stored inside the string objects would be left behind.
    for (std::string& w : kept) argv.push_back(w.data());
    return BATCH_PARSE((int)argv.size(), argv.data());
}

// Lets EXPECT_EQ compare texts instead of addresses, with null equal only to null or to the
// literal "(null)". A std::string must not be built from a null pointer, and the records have null
// for a file that was not named.
std::string text_of(const char* p) { return p ? p : "(null)"; }

// One accepted command line and the fields it must give. A null text means that the field has to
// stay null, which differs from an empty name.
struct Accepted {
    std::vector<std::string> words;
    int command;
    const char *in, *out;
    BatchRegion tile;
    int margin, spacing, extrude;
    const char *tsx, *json, *tres;
};

TEST(BatchParse, AcceptedArguments) {
    // given is 0 here, so the four numbers after it are placeholders that the loop below does not
    // compare.
    const BatchRegion whole = {0, 0, 0, 0, 0};
    // The rows cover both ways to give a value (--tile 64x32 and --tile=64X32, with either case of
    // x), options before and after the file names, and the largest values. For example
    // "64x32+10+20" must give {1, 64, 32, 10, 20}, and without an offset x and y must be 0. A tile
    // may be 2048 wide for seams, while the export's largest row has 1024.
    const Accepted cases[] = {
        {{"seamless", "a.png", "b.png"}, BATCH_SEAMLESS, "a.png", "b.png", whole, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"seamless", "a.jpg", "b.PNG", "--tile", "64x32+10+20"}, BATCH_SEAMLESS, "a.jpg", "b.PNG",
         {1, 64, 32, 10, 20}, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"seamless", "--tile=64X32", "a.png", "b.png"}, BATCH_SEAMLESS, "a.png", "b.png", {1, 64, 32, 0, 0}, 0, 0, 0,
         nullptr, nullptr, nullptr},
        {{"seams", "a.bmp"}, BATCH_SEAMS, "a.bmp", nullptr, whole, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"seams", "a.bmp", "--tile", "2048x1+0+2047"}, BATCH_SEAMS, "a.bmp", nullptr, {1, 2048, 1, 0, 2047}, 0, 0, 0,
         nullptr, nullptr, nullptr},
        {{"export-tileset", "a.png", "t.png", "--tile", "16x8", "--margin", "2", "--spacing=1", "--extrude", "1",
          "--tsx", "t.tsx", "--json", "t.json", "--tres", "t.tres"},
         BATCH_EXPORT, "a.png", "t.png", {1, 16, 8, 0, 0}, 2, 1, 1, "t.tsx", "t.json", "t.tres"},
        {{"export-tileset", "a.png", "t.png", "--tile", "1024x1", "--margin", "64", "--spacing", "64", "--extrude",
          "8"},
         BATCH_EXPORT, "a.png", "t.png", {1, 1024, 1, 0, 0}, 64, 64, 8, nullptr, nullptr, nullptr},
        {{"export-tileset", "a.png", "out/t.png", "--tile", "8x8", "--tsx", "out/t.tsx"}, BATCH_EXPORT, "a.png",
         "out/t.png", {1, 8, 8, 0, 0}, 0, 0, 0, "out/t.tsx", nullptr, nullptr},
        {{"convert", "a.tga", "b.png"}, BATCH_CONVERT, "a.tga", "b.png", whole, 0, 0, 0, nullptr, nullptr, nullptr},
        // After "--" a name may look like an option; "-" alone is a name anyway.
        {{"convert", "--", "-a.tga", "--b.png"}, BATCH_CONVERT, "-a.tga", "--b.png", whole, 0, 0, 0, nullptr, nullptr,
         nullptr},
        {{"convert", "-", "b.png"}, BATCH_CONVERT, "-", "b.png", whole, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"frob", "--help"}, BATCH_HELP, nullptr, nullptr, whole, 0, 0, 0, nullptr, nullptr, nullptr},
        {{"-h"}, BATCH_HELP, nullptr, nullptr, whole, 0, 0, 0, nullptr, nullptr, nullptr},
    };
    for (const Accepted& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        // The words are copied into parse, so c.words stays whole for the trace, and a is used up
        // before the next turn replaces the kept texts.
        const BatchArgs a = parse(c.words);
        // A wrong command ends the whole test here, since the remaining fields would mean nothing;
        // the parser's own error text is shown with the failure.
        ASSERT_EQ(c.command, a.command) << a.error;
        EXPECT_EQ(text_of(c.in), text_of(a.in));
        EXPECT_EQ(text_of(c.out), text_of(a.out));
        EXPECT_EQ(c.tile.given, a.tile.given);
        // Without --tile only the flag counts: the size and offset of such a record are left
        // unchecked.
        if (c.tile.given) {
            EXPECT_EQ(c.tile.w, a.tile.w);
            EXPECT_EQ(c.tile.h, a.tile.h);
            EXPECT_EQ(c.tile.x, a.tile.x);
            EXPECT_EQ(c.tile.y, a.tile.y);
        }
        EXPECT_EQ(c.margin, a.margin);
        EXPECT_EQ(c.spacing, a.spacing);
        EXPECT_EQ(c.extrude, a.extrude);
        EXPECT_EQ(text_of(c.tsx), text_of(a.tsx));
        EXPECT_EQ(text_of(c.json), text_of(a.json));
        EXPECT_EQ(text_of(c.tres), text_of(a.tres));
    }
}

TEST(BatchParse, RefusedArguments) {
    // Several rows sit one step past a value accepted above: 2049 against 2048 for a tile side,
    // 1025 against 1024 for an exported one, margin 65 against 64, extrude 9 against 8. The twenty
    // nines exceed a 64-bit integer, so a conversion that wraps or stops quietly would show up
    // here. The rows on file names need two names to be compared with each other, not only checked
    // one by one.
    const struct {
        std::vector<std::string> words;
        const char* reason;  // a part of the error text
    } cases[] = {
        {{}, "No command"},
        {{"frob", "a", "b"}, "Unknown command 'frob'"},
        {{"two\nlines", "a", "b"}, "Unknown command 'two?lines'"},
        {{"convert", "a.png"}, "needs an input and an output"},
        {{"seams"}, "needs an input file"},
        {{"convert", "a.png", "b.png", "c.png"}, "Unexpected argument 'c.png'"},
        {{"seams", "a.png", "b.png"}, "Unexpected argument 'b.png'"},
        {{"convert", "a.png", "b.jpg"}, "must be a .png file"},
        {{"convert", "a.png", "out/.png"}, "must be a .png file"},
        {{"convert", "a.png", ""}, "empty file name"},
        {{"convert", "", "b.png"}, "empty file name"},
        {{"convert", "a.png", "b.png", "--tile", "8x8"}, "convert takes no option --tile"},
        {{"seams", "a.png", "--margin", "2"}, "seams takes no option --margin"},
        {{"seamless", "a.png", "b.png", "--frob"}, "Unknown option '--frob'"},
        {{"seamless", "a.png", "b.png", "--tile"}, "--tile needs a value"},
        {{"seamless", "a.png", "b.png", "--tile", "16x16+1"}, "Bad tile '16x16+1'"},
        {{"seamless", "a.png", "b.png", "--tile", "16x16+1+2+3"}, "Bad tile"},
        {{"seamless", "a.png", "b.png", "--tile", "16x0"}, "Bad tile"},
        {{"seamless", "a.png", "b.png", "--tile", "2049x16"}, "Bad tile"},
        {{"seamless", "a.png", "b.png", "--tile", "16x16+-1+0"}, "Bad tile"},
        {{"seamless", "a.png", "b.png", "--tile", "8x8", "--tile", "8x8"}, "--tile is given twice"},
        {{"export-tileset", "a.png", "t.png"}, "needs --tile WxH"},
        {{"export-tileset", "a.png", "t.png", "--tile", "16x16+1+1"}, "Bad tile size"},
        {{"export-tileset", "a.png", "t.png", "--tile", "1025x16"}, "Bad tile size"},
        {{"export-tileset", "a.png", "t.png", "--tile", "16"}, "Bad tile size"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--margin", "65"}, "Bad value '65' for --margin"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--spacing", "-1"}, "Bad value '-1' for --spacing"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--extrude", "9"}, "Bad value '9' for --extrude"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--extrude", "99999999999999999999"}, "Bad value"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--margin", "2x"}, "Bad value"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--tsx", "t.png"}, "'t.png' and 't.png' name one file"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--tsx", "m.tsx", "--json", "m.tsx"}, "name one file"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--tsx", "other/t.tsx"},
         "'other/t.tsx' must lie in the folder of 't.png'"},
        {{"export-tileset", "a.png", "out/t.png", "--tile", "8x8", "--json", "t.json"}, "must lie in the folder"},
        {{"export-tileset", "a.png", "a.png", "--tile", "8x8"}, "is the input"},
        {{"export-tileset", "a.png", "t.png", "--tile", "8x8", "--tres", "a.png"}, "is the input"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += "'" + w + "' ";
        SCOPED_TRACE(line);
        const BatchArgs a = parse(c.words);
        EXPECT_EQ(BATCH_USAGE_ERROR, a.command);
        // Only a part of the message is matched, so its wording around that part may change
        // without touching the table.
        EXPECT_NE(nullptr, strstr(a.error, c.reason)) << a.error;
        // The row with "two\nlines" gives this check its weight: the bad word is quoted in the
        // message, and its newline has to come out as '?' for the error to stay on one line.
        EXPECT_EQ(nullptr, strchr(a.error, '\n'));
    }
}

// --only-differing's colour: six or eight hexadecimal digits, '#' allowed first, opaque
// without alpha; without the option every cell is kept.
TEST(BatchParse, OnlyDifferingColour) {
    // Two digits make one channel: "11223344" gives 0x11, 0x22, 0x33, 0x44, that is 17, 34, 51,
    // 68, and "#ff8000" gives 255, 128, 0 with alpha filled in as 255. "00000000" is a valid
    // colour, so an all-zero result must not be taken for a missing one. The refused rows have a
    // wrong digit count (3, 5, 7, 10 or 0) or a character that is no hexadecimal digit.
    const struct { const char* text; int ok; uint8_t rgba[4]; } cases[] = {
        {"#ff8000", 1, {255, 128, 0, 255}}, {"11223344", 1, {17, 34, 51, 68}}, {"aBcDeF", 1, {171, 205, 239, 255}},
        {"00000000", 1, {0, 0, 0, 0}},      {"fff", 0, {}},                     {"#12345", 0, {}},
        {"1234567", 0, {}},                 {"gg0000", 0, {}},                  {"#ff8000ff00", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BatchArgs a =
            parse({"export-tileset", "a.png", "t.png", "--tile", "8x8", "--only-differing", c.text});
        if (!c.ok) {
            EXPECT_EQ(BATCH_USAGE_ERROR, a.command);
            EXPECT_NE(nullptr, strstr(a.error, "Bad colour")) << a.error;
            // A refused record has no colour to compare, so the checks below are for accepted rows
            // only.
            continue;
        }
        ASSERT_EQ(BATCH_EXPORT, a.command) << a.error;
        EXPECT_EQ(1, a.only_differing);
        EXPECT_EQ(0, memcmp(a.background, c.rgba, 4));
    }
    // The field is read within the same expression as the call, before another parse can replace
    // the texts behind the record.
    EXPECT_EQ(0, parse({"export-tileset", "a.png", "t.png", "--tile", "8x8"}).only_differing);
    // The colour itself is valid here, so the refusal can only be about convert not taking the
    // option.
    EXPECT_EQ(BATCH_USAGE_ERROR, parse({"convert", "a.png", "b.png", "--only-differing", "ffffff"}).command);
}

// The export takes exactly what the tile set builder takes: its largest values build, one
// more is refused by both.
TEST(BatchParse, ExportRangesAreTheBuilders) {
    // 4 x 4 pixels of 4 bytes, exactly one tile of the layouts below, so the tile size is never
    // the reason for a refusal.
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    Canvas sheet = {};
    sheet.width = sheet.height = 4;
    sheet.view_mode = RGBA;
    sheet.data = pixels.data();
    // The first row has all three limits at once and must build. The others go one past a single
    // limit and leave the other values 0, so a refusal points at that one value.
    const struct { TilesetLayout layout; int builds; } cases[] = {
        {{4, 4, TILESET_MAX_GAP, TILESET_MAX_GAP, TILESET_MAX_EXTRUDE, 0}, 1},
        {{4, 4, TILESET_MAX_GAP + 1, 0, 0, 0}, 0},
        {{4, 4, 0, TILESET_MAX_GAP + 1, 0, 0}, 0},
        {{4, 4, 0, 0, TILESET_MAX_EXTRUDE + 1, 0}, 0},
    };
    for (const auto& c : cases) {
        // Zeroed before the call so that the free below gets a null pointer, which it ignores,
        // when a refused build stores no pixels.
        Tileset set = {};
        // Whatever a refused build prints is captured and dropped. The capture has to be closed by
        // GetCapturedStderr on each turn, as gtest allows only one at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.builds, TILESET_BUILD(sheet, c.layout, nullptr, &set));
        testing::internal::GetCapturedStderr();
        free(set.pixels);
    }
    // The parser's side of the comparison: the builder's constants are turned into argument texts,
    // so raising a constant without the parser following makes this fail.
    const std::string gap = std::to_string(TILESET_MAX_GAP), extrude = std::to_string(TILESET_MAX_EXTRUDE);
    EXPECT_EQ(BATCH_EXPORT, parse({"export-tileset", "a.png", "t.png", "--tile", "4x4", "--margin", gap, "--spacing",
                                   gap, "--extrude", extrude})
                                .command);
}

// ---- Running

// A photograph-like image that does not repeat: a slope across and down with noise on it.
std::vector<uint8_t> sloped(int w, int h, uint32_t seed) {
    // Four bytes a pixel, rows without gaps. The size is computed as size_t from the first factor
    // on, so large images do not overflow int.
    std::vector<uint8_t> p((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* q = &p[((size_t)y * w + x) * 4];
            // 0 to 23, added to both red and green below.
            const int n = (int)(next_random(seed) % 24);
            // Multiplied before dividing, since x / w alone would be 0. With w = 100 the slope
            // runs from 0 to 158, and with noise it stays at 182 or less, so the cast to a byte
            // never wraps. The left and right edges thus differ strongly, which is the seam the
            // tests need.
            q[0] = (uint8_t)(x * 160 / w + n);
            q[1] = (uint8_t)(y * 140 / h + n);
            // Blue runs from 40 to at most 129 along the diagonal and carries no noise.
            q[2] = (uint8_t)((x + y) * 90 / (w + h) + 40);
            q[3] = 255;
        }
    return p;
}

// Wraps pixels the caller owns: nothing is copied, so data must hold w * h * 4 bytes and outlive
// the canvas, and an operation on the canvas changes the caller's vector. The zeroed rest leaves
// parent null, which makes the image stand alone.
Canvas canvas_on(int w, int h, uint8_t* data) {
    Canvas c = {};
    c.width = w;
    c.height = h;
    c.zoom = 1;
    c.view_mode = RGBA;
    c.data = data;
    return c;
}

// The command's status, with what it printed on stderr.
int run(std::vector<std::string> words, std::string* errors) {
    const BatchArgs a = parse(std::move(words));
    // Catches a test whose arguments were refused by mistake, and shows why. It does not stop the
    // helper: BATCH_RUN is still called with the record.
    EXPECT_GE(a.command, BATCH_SEAMLESS) << a.error;
    // Opened only after parsing, so errors holds what running the command printed and nothing
    // else.
    testing::internal::CaptureStderr();
    const int status = BATCH_RUN(a);
    *errors = testing::internal::GetCapturedStderr();
    return status;
}

// Reads without newline translation, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, which fails against an expected text just as changed content does.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole image is healed from itself: the same pixels as the operation on the image
// alone, although the sheet it was read into is padded (128 x 128, the padding's colour
// then being "material" beyond its edges).
TEST(BatchRun, SeamlessIsTheOperationOnTheImage) {
    ScratchDir dir;
    const int w = 100, h = 70;
    std::vector<uint8_t> image = sloped(w, h, 7);
    ASSERT_EQ(1, PNG_SAVE(dir.file("in.png").c_str(), w, h, image.data()));
    std::string errors;
    ASSERT_EQ(0, run({"seamless", dir.file("in.png"), dir.file("out.png")}, &errors)) << errors;
    // A successful run has to be silent on stderr as well.
    EXPECT_EQ("", errors);
    int ow, oh;
    const std::vector<uint8_t> out = png_pixels(dir.file("out.png"), &ow, &oh);
    ASSERT_EQ(w, ow);
    ASSERT_EQ(h, oh);
    Canvas alone = canvas_on(w, h, image.data());
    const SeamRatios before = COMMON_SEAM_RATIOS(&alone, RGBA);
    // A precondition of the test: were there no clear seam in the input, healing could change
    // nothing and the comparison below would prove little.
    ASSERT_GT(before.vertical, 3.0);  // the slope makes a seam the operation heals
    // The operation works in place, so it gets its own copy; image must stay as it was for the
    // last check.
    std::vector<uint8_t> expected = image;
    Canvas c = canvas_on(w, h, expected.data());
    ASSERT_EQ(1, COMMON_MAKE_SEAMLESS(&c));
    EXPECT_TRUE(out == expected);
    // Rules out that the command and the operation agree merely because neither changed anything.
    EXPECT_FALSE(out == image);
}

// With --tile the output is that part of the image, healed with the image around it as
// material: what the operation gives for the tile inside the image.
TEST(BatchRun, SeamlessTileUsesTheImageAround) {
    ScratchDir dir;
    // The tile covers columns 40 to 103 and rows 30 to 77, so there is image on all four sides: 40
    // columns to the left and 46 to the right, 30 rows above and 32 below. These numbers must
    // match the --tile text below.
    const int w = 150, h = 110, tw = 64, th = 48, tx = 40, ty = 30;
    std::vector<uint8_t> image = sloped(w, h, 11);
    ASSERT_EQ(1, PNG_SAVE(dir.file("in.png").c_str(), w, h, image.data()));
    std::string errors;
    ASSERT_EQ(0, run({"seamless", dir.file("in.png"), dir.file("out.png"), "--tile", "64x48+40+30"}, &errors))
        << errors;
    int ow, oh;
    const std::vector<uint8_t> out = png_pixels(dir.file("out.png"), &ow, &oh);
    ASSERT_EQ(tw, ow);
    ASSERT_EQ(th, oh);
    std::vector<uint8_t> tile((size_t)tw * th * 4), alone;
    // Cuts the tile out row by row, because its rows are 64 pixels long and the image's 150. Row 0
    // starts at pixel 30 * 150 + 40 = 4540, and 256 bytes are copied from there.
    for (int y = 0; y < th; y++)
        memcpy(&tile[(size_t)y * tw * 4], &image[((size_t)(ty + y) * w + tx) * 4], (size_t)tw * 4);
    // Copied before either heal, so both start from the same pixels.
    alone = tile;
    Canvas whole = canvas_on(w, h, image.data());
    Canvas inside = canvas_on(tw, th, tile.data());
    // The link to the whole image, with the offset in x and y, is what gives the operation the
    // surrounding pixels; whole and image must live until the heal is done.
    inside.parent = &whole;
    inside.x = tx;
    inside.y = ty;
    ASSERT_EQ(1, COMMON_MAKE_SEAMLESS(&inside));
    // The same tile without a parent, as a control: it has only its own pixels to heal from.
    Canvas self = canvas_on(tw, th, alone.data());
    ASSERT_EQ(1, COMMON_MAKE_SEAMLESS(&self));
    // If both heals gave the same pixels, the check below could not tell whether the command used
    // the surroundings.
    ASSERT_FALSE(tile == alone);  // the material makes a difference here
    EXPECT_TRUE(out == tile);
}

// convert writes the image's own size, RGBA, an RGB file's alpha opaque.
TEST(BatchRun, ConvertKeepsTheImagesSize) {
    ScratchDir dir;
    std::vector<uint8_t> image = sloped(3, 130, 3);
    // Byte 3 is the first pixel's alpha. Its colour bytes are left as they are, and the comparison
    // of all bytes demands that they survive under alpha 0.
    image[3] = 0;  // one transparent pixel
    ASSERT_EQ(1, PNG_SAVE(dir.file("in.png").c_str(), 3, 130, image.data()));
    std::string errors;
    ASSERT_EQ(0, run({"convert", dir.file("in.png"), dir.file("out.png")}, &errors)) << errors;
    int ow, oh;
    // This call also fills ow and oh, so it has to come before the two size checks.
    EXPECT_TRUE(png_pixels(dir.file("out.png"), &ow, &oh) == image);
    EXPECT_EQ(3, ow);
    EXPECT_EQ(130, oh);
}

// Every failure: status 1, exactly one line in the form OPERATION: text, beginning as the
// table says, and an output that existed before is byte for byte as it was.
TEST(BatchRun, FailuresAreOneLineAndKeepTheOutput) {
    ScratchDir dir;
    // 40 x 30 is the size the tile rows below are measured against: 32x32+10+0 would end at column
    // 42, 8x31 is one row too high, and 64x8 is wider than the image.
    std::vector<uint8_t> image = sloped(40, 30, 5);
    ASSERT_EQ(1, PNG_SAVE(dir.file("good.png").c_str(), 40, 30, image.data()));
    // 2100 columns, more than the 2048 a --tile side may have, in a file that is otherwise a
    // proper PNG.
    std::vector<uint8_t> wide = sloped(2100, 2, 5);
    ASSERT_EQ(1, PNG_SAVE(dir.file("wide.png").c_str(), 2100, 2, wide.data()));
    FILE* f = fopen(dir.file("noise.dat").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("neither of the five formats", f);
    fclose(f);
    f = fopen(dir.file("odd\nname.dat").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("neither of the five formats", f);
    fclose(f);
    f = fopen(dir.file("broken.png").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // The eight signature bytes of a PNG followed by no valid chunk: the file is recognised as a
    // PNG and fails only while being loaded, unlike noise.dat, which is not recognised at all.
    fputs("\x89PNG\r\n\x1a\n truncated", f);
    fclose(f);
    const std::string good = dir.file("good.png"), old = dir.file("old.png");
    // The prefix tells which stage has to report the failure: PNG_LOAD or MEMORY_LOAD while
    // reading, BATCH_... for the command's own checks, TILESET_EXPORT when no tile fits, PNG_SAVE
    // while writing. The directory dir.path serves as an input that exists but cannot be read as a
    // file.
    const struct {
        std::vector<std::string> words;
        const char* begins;
    } cases[] = {
        {{"convert", dir.file("missing.png"), old}, "PNG_LOAD: "},
        // A name with a newline in it is shown with '?' there.
        {{"seams", dir.file("odd\nname.dat")}, "BATCH_SEAMS: \"odd?name.dat\" is not a PNG"},
        {{"convert", dir.file("broken.png"), old}, "PNG_LOAD: "},
        {{"seams", dir.file("noise.dat")}, "BATCH_SEAMS: \"noise.dat\" is not a PNG, JPEG, BMP, PCX or TGA image"},
        {{"convert", dir.path, old}, "MEMORY_LOAD: "},
        {{"seamless", dir.file("wide.png"), old}, "BATCH_SEAMLESS: \""},
        {{"seamless", good, old, "--tile", "32x32+10+0"}, "BATCH_SEAMLESS: The tile 32x32+10+0 does not lie inside"},
        {{"seams", good, "--tile", "8x31"}, "BATCH_SEAMS: The tile 8x31+0+0 does not lie inside"},
        {{"export-tileset", good, old, "--tile", "64x8"}, "TILESET_EXPORT: No 64x8 tile fits"},
        {{"convert", good, dir.file("no/such/folder/out.png")}, "PNG_SAVE: "},
        {{"seamless", good, dir.file("no/such/folder/out.png")}, "PNG_SAVE: "},
        {{"export-tileset", good, dir.file("no/folder/t.png"), "--tile", "8x8"}, "PNG_SAVE: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        // Written anew for each row, so that damage done by one row is not blamed on the next.
        f = fopen(old.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs("the old output", f);
        fclose(f);
        std::string errors;
        EXPECT_EQ(1, run(c.words, &errors));
        // Position 0 means that the message begins with the text; finding it later in the line is
        // a failure.
        EXPECT_EQ(0u, errors.find(c.begins)) << errors;
        // back() on an empty string is undefined, so an empty message must end the test before the
        // next line.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ('\n', errors.back());
        // The first newline is also the last character, which makes the output exactly one
        // finished line.
        EXPECT_EQ(errors.size() - 1, errors.find('\n')) << errors;
        EXPECT_EQ("the old output", file_bytes(old));
    }
}

// Memory running short while the image is read or worked on: one line, status 1, no output.
TEST(BatchRun, OutOfMemoryIsOneLine) {
    ScratchDir dir;
    std::vector<uint8_t> image = sloped(200, 200, 13);
    ASSERT_EQ(1, PNG_SAVE(dir.file("in.png").c_str(), 200, 200, image.data()));
    for (const char* command : {"seamless", "convert"}) {
        SCOPED_TRACE(command);
        std::string errors;
        {
            // The limit is 102400 bytes and the pixels need 200 * 200 * 4 = 160000. It is set
            // after the input was saved and ends with this block, so the checks below can allocate
            // freely again.
            FailAllocations fail(100 * 1024);  // the image's 160 kB and anything larger
            EXPECT_EQ(1, run({command, dir.file("in.png"), dir.file("out.png")}, &errors));
        }
        EXPECT_NE(std::string::npos, errors.find("Out of memory")) << errors;
        EXPECT_EQ(errors.size() - 1, errors.find('\n')) << errors;
        // The scratch folder is shared by both commands, so a file left by the first would also
        // fail the second.
        EXPECT_NE(0, access(dir.file("out.png").c_str(), F_OK));
    }
}

// A metadata file that cannot be written fails in one line, and before the image is written:
// the PNG that was there stays.
TEST(BatchRun, ExportMetadataFileFailureIsOneLine) {
    ScratchDir dir;
    std::vector<uint8_t> image = sloped(16, 16, 9);
    ASSERT_EQ(1, PNG_SAVE(dir.file("in.png").c_str(), 16, 16, image.data()));
    FILE* f = fopen(dir.file("t.png").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("the old tile set", f);
    fclose(f);
    // A directory takes the place of the .tres file, so that file cannot be written whoever runs
    // the test; file permissions would not stop a privileged user.
    ASSERT_EQ(0, mkdir(dir.file("t.tres").c_str(), 0755));
    std::string errors;
    // The input is sound and gives four 8x8 tiles, and t.json can be written, so the directory at
    // t.tres is the one obstacle.
    EXPECT_EQ(1, run({"export-tileset", dir.file("in.png"), dir.file("t.png"), "--tile", "8x8", "--json",
                      dir.file("t.json"), "--tres", dir.file("t.tres")},
                     &errors));
    EXPECT_EQ(0u, errors.find("TILESET_EXPORT: ")) << errors;
    EXPECT_EQ(errors.size() - 1, errors.find('\n')) << errors;
    // The old bytes can only remain if the failure came before t.png was replaced, which fixes the
    // order of writing: metadata first, image after.
    EXPECT_EQ("the old tile set", file_bytes(dir.file("t.png")));
}

}  // namespace
