// Palette files: the four formats read as their programs write them, files that are not
// palettes refused in one line, GIMP palettes written and read back, and the palette of an
// image's own colours.
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/palette_file.h"
#include "formats_support.h"
#include "support/noise.h"

namespace {

// Checks PALETTE_READ, PALETTE_WRITE_GPL and PALETTE_FROM_PIXELS against colours held as four
// bytes in the order red, green, blue, alpha. The read tests build a file's text in memory, write
// it to a scratch directory and read it with stderr captured, so the result, the exact message and
// the palette can be compared. Where a call must leave something alone, the palette starts as the
// sentinel and is compared with it afterwards. The write test feeds its output back through the
// reader, and the pixel tests flatten colour lists into raw bytes.
typedef std::vector<std::array<uint8_t, 4>> Colours;

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The same text with every LF turned into CRLF, as the Windows programs write their files.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Only text with bare LF line ends belongs here: an existing CRLF would come out as CR CR
        // LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct Outcome {
    int result;
    std::string err;
};

Outcome read_palette(const std::string& path, Palette* palette) {
    // GoogleTest allows one stderr capture at a time, so a caller must not have one open;
    // GetCapturedStderr below ends this one.
    testing::internal::CaptureStderr();
    int result = PALETTE_READ(path.c_str(), palette);
    return {result, testing::internal::GetCapturedStderr()};
}

// What a refused read must leave: the palette the caller had.
Palette sentinel() { return {{{1, 2, 3, 4}, {5, 6, 7, 8}}, "before"}; }

// The text written as the file `name` in dir, then read into *palette (the sentinel first);
// *path is where it was.
Outcome read_text_as(const ScratchDir& dir, const std::string& name, const std::string& text, Palette* palette,
                     std::string* path) {
    *path = dir.file(name);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns an Outcome.
    EXPECT_TRUE(write_bytes(*path, text_bytes(text)));
    *palette = sentinel();
    return read_palette(*path, palette);
}

// A mismatch is reported at these lines, not at the caller's, so callers running a table of cases
// need SCOPED_TRACE to show which case failed.
void expect_same(const Palette& expected, const Palette& actual) {
    EXPECT_EQ(expected.colours, actual.colours);
    EXPECT_EQ(expected.name, actual.name);
}

// Sixteen colours in the four formats, as GIMP, Paint Shop Pro, Paint.NET and the palette sites (.hex) write them.
const Colours sixteen = {
    {0, 0, 0, 255},       {29, 43, 83, 255},    {126, 37, 83, 255},   {0, 135, 81, 255},
    {171, 82, 54, 255},   {95, 87, 79, 255},    {194, 195, 199, 255}, {255, 241, 232, 255},
    {255, 0, 77, 255},    {255, 163, 0, 255},   {255, 236, 39, 255},  {0, 228, 54, 255},
    {41, 173, 255, 255},  {131, 118, 156, 255}, {255, 119, 168, 255}, {255, 204, 170, 255},
};

std::string gimp_file() {
    std::string text = "GIMP Palette\nName: PICO-8\nColumns: 4\n#\n# sixteen colours\n";
    // Matched to the colours by index, so this list must keep the order and the length of
    // `sixteen`; a shorter one would be read past its end.
    const char* names[] = {"black", "dark-blue", "dark-purple", "dark-green", "brown", "dark-grey",
                           "light-grey", "white", "red", "orange", "yellow", "green",
                           "blue", "lavender", "pink", "light-peach"};
    char line[64];
    for (size_t i = 0; i < sixteen.size(); i++) {
        // The %3d padding gives leading blanks and runs of spaces, as in "  0   0   0" for black,
        // so the reader has to accept both. The longest line here takes 24 characters and the
        // terminator, well within the buffer.
        snprintf(line, sizeof line, "%3d %3d %3d\t%s\n", sixteen[i][0], sixteen[i][1], sixteen[i][2], names[i]);
        text += line;
    }
    return text;
}

std::string jasc_file() {
    // The count is written out as 16 and must change together with `sixteen`, since the reader
    // refuses a file whose count differs from the colours that follow.
    std::string text = "JASC-PAL\n0100\n16\n";
    for (const auto& c : sixteen)
        text += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    return crlf(text);
}

std::string paint_net_file(const Colours& colours) {
    std::string text =
        "; paint.net Palette File\n"
        "; Lines that start with a semicolon are comments\n"
        "; Colors are written as 8-digit hexadecimal numbers: aarrggbb\n"
        "; For example, FF00FF00 is green\n"
        "; The palette can hold up to 96 colors.\n";
    char line[16];
    for (const auto& c : colours) {
        // Alpha comes first in this format although it is last in memory: {0, 135, 81, 128} is
        // written as 80008751.
        snprintf(line, sizeof line, "%02X%02X%02X%02X\n", c[3], c[0], c[1], c[2]);
        text += line;
    }
    return crlf(text);
}

std::string hex_file(const Colours& colours) {
    std::string text;
    char line[16];
    for (const auto& c : colours) {
        // Six digits leave no room for alpha, so c[3] is dropped and only opaque colours can be
        // expected back: {29, 43, 83, 255} is written as 1d2b53.
        snprintf(line, sizeof line, "%02x%02x%02x\n", c[0], c[1], c[2]);
        text += line;
    }
    return text;
}

TEST(PaletteRead, EachFormatGivesItsExactColours) {
    Colours translucent = sixteen;
    translucent[3][3] = 0x80;  // Paint.NET keeps alpha: one colour half transparent
    // A fully transparent colour must still keep its red, green and blue: it is written as
    // 00FFCCAA and expected back as {255, 204, 170, 0}.
    translucent[15][3] = 0;
    std::string hex = hex_file(sixteen);
    std::string hex_upper_crlf = crlf(hex);
    // The cast keeps toupper defined for any char value; the CR and LF already in the text are
    // left as they are.
    for (char& c : hex_upper_crlf) c = (char)toupper((unsigned char)c);
    hex_upper_crlf.resize(hex_upper_crlf.size() - 2);  // no line end after the last colour
    struct {
        const char* name;
        const char* file;
        std::string text;
        Colours colours;
        // The name in the file's Name line if it has one, otherwise the file name without its
        // extension and with its case kept: mine.gpl gives "mine", PICO-8.HEX gives "PICO-8".
        const char* palette_name;
    } cases[] = {
        {"GIMP", "pico-8.gpl", gimp_file(), sixteen, "PICO-8"},
        {"GIMP with CRLF", "pico-8.gpl", crlf(gimp_file()), sixteen, "PICO-8"},
        {"GIMP with a byte-order mark", "pico-8.gpl", "\xEF\xBB\xBF" + gimp_file(), sixteen, "PICO-8"},
        {"GIMP without a Name line", "mine.gpl", "GIMP Palette\n255 0 0\n", {{255, 0, 0, 255}}, "mine"},
        {"GIMP, the header wins over a .txt name", "pico-8.txt", gimp_file(), sixteen, "PICO-8"},
        {"JASC (CRLF)", "pico-8.pal", jasc_file(), sixteen, "pico-8"},
        {"JASC with a blank line at the end", "pico-8.pal", jasc_file() + "\r\n", sixteen, "pico-8"},
        {"JASC, the header wins over a .hex name", "pico-8.hex", jasc_file(), sixteen, "pico-8"},
        {"Paint.NET (CRLF)", "pico-8.txt", paint_net_file(translucent), translucent, "pico-8"},
        {"hex", "pico-8.hex", hex, sixteen, "pico-8"},
        {"hex upper case, CRLF, upper-case extension", "PICO-8.HEX", hex_upper_crlf, sixteen, "PICO-8"},
        {"hex with lone CR line ends", "old.hex", "ff0000\r00ff00\r", {{255, 0, 0, 255}, {0, 255, 0, 255}}, "old"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path;
        Palette palette;
        const Outcome out = read_text_as(dir, c.file, c.text, &palette, &path);
        EXPECT_EQ(1, out.result);
        EXPECT_EQ("", out.err);
        expect_same({c.colours, c.palette_name}, palette);
    }
}

TEST(PaletteRead, RefusesWhatIsNotAPaletteInOneLineLeavingThePalette) {
    // The start of a real PNG: signature, then an IHDR chunk.
    const Bytes png_bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 0, 0, 16, 0, 0, 0, 16, 8, 6, 0, 0, 0, 0x1F, 0xF3, 0xFF, 0x61};
    // Built from a range because the bytes contain zeros: a string made from a plain char pointer
    // would end after the eight signature bytes.
    const std::string png(png_bytes.begin(), png_bytes.end());
    // The two lines take 13 + 6 = 19 bytes, the filler 1048576 - 19 and the last line end 1, which
    // makes 1048577: one byte over the limit. The filler is a GIMP comment, so the size is the
    // only ground for refusal.
    std::string too_large = "GIMP Palette\n0 0 0\n" + std::string((1 << 20) - 19, '#') + "\n";
    struct {
        const char* name;
        const char* file;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a PNG's bytes", "tile.png", png, "neither a GIMP or JASC header nor a .txt or .hex name"},
        {"a PNG named .hex", "tile.hex", png, "line 1 is not a colour"},
        {"an empty .hex file", "empty.hex", "", "no colours"},
        {"an empty .gpl file", "empty.gpl", "", "no \"GIMP Palette\" header"},
        {"a .pal without its header", "plain.pal", "0 0 0\n", "no \"JASC-PAL\" header"},
        {"a GIMP header and no colours", "bare.gpl", "GIMP Palette\nName: x\n#\n", "no colours"},
        {"JASC with one colour fewer than its count", "short.pal", crlf("JASC-PAL\n0100\n4\n0 0 0\n1 1 1\n2 2 2\n"),
         "the count is 4 but 3 colours follow"},
        {"JASC with one colour more than its count", "long.pal", "JASC-PAL\n0100\n1\n0 0 0\n1 1 1\n",
         "the count is 1 but 2 colours follow"},
        {"JASC with a count that is not a number", "word.pal", "JASC-PAL\n0100\nsixteen\n0 0 0\n",
         "line 3: the count is not a number"},
        {"JASC without its count", "cut.pal", "JASC-PAL\n0100\n", "line 3: the count is not a number"},
        {"JASC with a count too large", "huge.pal", "JASC-PAL\n0100\n99999999999999999999\n0 0 0\n",
         "line 3: the count is too large"},
        {"JASC of another version", "v2.pal", "JASC-PAL\n0200\n1\n0 0 0\n", "line 2: the version is not 0100"},
        {"JASC with a colour name", "named.pal", "JASC-PAL\n0100\n1\n0 0 0 black\n", "line 4 is not a colour"},
        {"GIMP line 300 0 0", "red.gpl", "GIMP Palette\nName: red\n300 0 0\n", "line 3: a value outside 0..255"},
        {"GIMP line with a negative value", "neg.gpl", "GIMP Palette\n0 -1 0\n", "line 2: a value outside 0..255"},
        // 2 to the 64 plus 5: a reader whose number wraps around would take it for 5.
        {"GIMP value long enough to overflow", "big.gpl", "GIMP Palette\n0 0 18446744073709551621\n",
         "line 2: a value outside 0..255"},
        {"GIMP line of two values", "two.gpl", "GIMP Palette\n10 20\n", "line 2 is not a colour"},
        {"GIMP value with letters glued on", "glued.gpl", "GIMP Palette\n10 20 30x\n", "line 2 is not a colour"},
        {"GIMP bad line after good ones", "late.gpl", crlf("GIMP Palette\n0 0 0\n1 1 1\n#\nred\n"),
         "line 5 is not a colour"},
        {"hex line zzzzzz", "bad.hex", "zzzzzz\n", "line 1 is not a colour"},
        {"hex bad line after good ones", "late.hex", "ff0000\n00ff00\nff00\n", "line 3 is not a colour"},
        {"hex line of eight digits", "argb.hex", "ffff0000\n", "line 1 is not a colour"},
        {"Paint.NET line of six digits", "rgb.txt", "; paint.net\nff0000\n", "line 2 is not a colour"},
        {"Paint.NET comments only", "notes.txt", "; nothing here\n", "no colours"},
        {"a file of 1 MB and one byte", "large.gpl", too_large, "larger than 1 MB"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path;
        Palette palette;
        const Outcome out = read_text_as(dir, c.file, c.text, &palette, &path);
        EXPECT_EQ(0, out.result);
        // The whole captured text is compared, so a second line, a missing path or a different
        // reason fails the case.
        EXPECT_EQ("PALETTE_OPEN: \"" + path + "\" is not a palette file (" + c.reason + ").\n", out.err);
        expect_same(sentinel(), palette);
    }
}

// A folder, a FIFO and a missing file are refused at opening; the FIFO without a writer
// would stall a plain open for ever, which the alarm turns into a failed run.
TEST(PaletteRead, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ScratchDir dir;
    // The .gpl names rule out the extension as the cause: what must be refused is the kind of
    // file, or its absence.
    std::string folder = dir.file("folder.gpl"), fifo = dir.file("fifo.gpl"), missing = dir.file("missing.gpl");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    struct {
        std::string path, line;
    } cases[] = {
        {folder, "PALETTE_OPEN: \"" + folder + "\" is not a palette file (not a regular file).\n"},
        {fifo, "PALETTE_OPEN: \"" + fifo + "\" is not a palette file (not a regular file).\n"},
        {missing, "PALETTE_OPEN: Could not open file \"" + missing + "\" for reading.\n"},
    };
    // The default action of SIGALRM ends the process. The ten seconds cover all three cases
    // together, not each of them.
    alarm(10);
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        Palette palette = sentinel();
        Outcome out = read_palette(c.path, &palette);
        EXPECT_EQ(0, out.result);
        EXPECT_EQ(c.line, out.err);
        expect_same(sentinel(), palette);
    }
    // Cancels the alarm, which would otherwise kill whatever test is running when it fires. The
    // loop uses only EXPECT, because an ASSERT that returned early would skip this line.
    alarm(0);
}

TEST(PaletteRead, AFileOfExactly1MBIsRead) {
    ScratchDir dir;
    std::string path = dir.file("padded.gpl");
    std::string text = "GIMP Palette\n1 2 3\n";
    // The size is taken before anything is appended: 19 bytes of text, 1048576 - 19 - 1 filler
    // characters and one line end make exactly 1048576.
    text += std::string((1 << 20) - text.size() - 1, '#') + "\n";
    // Guards the arithmetic above: if the text were a byte short, the test would pass without
    // touching the limit.
    ASSERT_EQ((size_t)1 << 20, text.size());
    ASSERT_TRUE(write_bytes(path, text_bytes(text)));
    Palette palette;
    Outcome out = read_palette(path, &palette);
    EXPECT_EQ(1, out.result);
    EXPECT_EQ("", out.err);
    EXPECT_EQ(Colours({{1, 2, 3, 255}}), palette.colours);
}

// More than 256 colours: the first 256 are kept and one line says so; 256 exactly says nothing.
TEST(PaletteRead, KeepsTheFirst256ColoursOfALargerFile) {
    // The limit itself, the smallest count above it, and one well above it.
    for (int total : {256, 257, 300}) {
        SCOPED_TRACE(total);
        Colours colours;
        // The colours are all different, so keeping the wrong 256 shows. Red repeats after 256
        // colours, but green then goes up by one: colour 0 is {0, 0, 255} and colour 256 is {0, 1,
        // 255}.
        for (int i = 0; i < total; i++)
            colours.push_back({(uint8_t)i, (uint8_t)(i >> 8), (uint8_t)(255 - i % 256), 255});
        ScratchDir dir;
        std::string path = dir.file("many.hex");
        ASSERT_TRUE(write_bytes(path, text_bytes(hex_file(colours))));
        Palette palette;
        Outcome out = read_palette(path, &palette);
        EXPECT_EQ(1, out.result);
        EXPECT_EQ(Colours(colours.begin(), colours.begin() + 256), palette.colours);
        std::string line =
            "PALETTE_OPEN: \"" + path + "\" has " + std::to_string(total) + " colours; the first 256 are kept.\n";
        // Dropping the extra colours is a notice and not a failure, which is why the result above
        // is 1 for all three totals.
        EXPECT_EQ(total > 256 ? line : "", out.err);
    }
}

// Writing then reading gives back the colours (alpha 255) and the name.
TEST(PaletteWrite, GimpPaletteReadsBackToTheSameColours) {
    // A fixed seed, so that a failure can be repeated with the same colours.
    uint32_t seed = 7;
    Colours noisy;
    for (int i = 0; i < 256; i++)
        noisy.push_back({(uint8_t)next_random(seed), (uint8_t)next_random(seed), (uint8_t)next_random(seed),
                         (uint8_t)next_random(seed)});
    // Both extremes are set by hand, so the lowest and highest values are covered whatever the
    // generator gives.
    noisy[0] = {0, 0, 0, 0};
    noisy[1] = {255, 255, 255, 255};
    struct {
        const char* name;
        Palette palette;
        // What the reader should return, which is not always what was written: line breaks in a
        // name become a space or vanish at the end. An empty name comes back empty, not as "saved"
        // from the file name, unlike a file that has no Name line.
        std::string name_read;
    } cases[] = {
        {"sixteen opaque", {sixteen, "PICO-8"}, "PICO-8"},
        {"256 with any alpha", {noisy, "Noise 7"}, "Noise 7"},
        {"one colour, no name", {{{10, 20, 30, 40}}, ""}, ""},
        {"a name with a line break", {{{1, 2, 3, 255}}, "two\nlines\r\n"}, "two lines"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.file("saved.gpl");
        // The file already exists, so the writer has to replace its contents and not add to them.
        ASSERT_TRUE(write_bytes(path, text_bytes("old contents")));
        testing::internal::CaptureStderr();
        EXPECT_EQ(1, PALETTE_WRITE_GPL(path.c_str(), c.palette));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        std::string text;
        for (uint8_t b : read_bytes(path)) text += (char)b;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It also requires the Name line when the name is empty.
        EXPECT_EQ(0u, text.rfind("GIMP Palette\nName: ", 0));
        Colours opaque = c.palette.colours;
        // GIMP lines hold three values, so alpha is lost on writing and read back as 255: {10, 20,
        // 30, 40} returns as {10, 20, 30, 255}.
        for (auto& colour : opaque) colour[3] = 255;
        Palette back;
        Outcome out = read_palette(path, &back);
        EXPECT_EQ(1, out.result);
        EXPECT_EQ("", out.err);
        expect_same({opaque, c.name_read}, back);
    }
}

TEST(PaletteWrite, FailuresAreOneLineAndKeepTheOldFile) {
    ScratchDir dir;
    // The folder "missing" is not created, so opening the second path for writing has to fail.
    std::string kept = dir.file("kept.gpl"), nowhere = dir.file("missing/x.gpl");
    const Bytes old = text_bytes("GIMP Palette\n1 1 1\n");
    ASSERT_TRUE(write_bytes(kept, old));
    struct {
        std::string path;
        Palette palette;
        std::string line;
    } cases[] = {
        {kept, {{}, "empty"}, "PALETTE_SAVE: No colours to save in \"" + kept + "\".\n"},
        {nowhere, {sixteen, "x"}, "PALETTE_SAVE: Could not open file \"" + nowhere + "\" for writing.\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, PALETTE_WRITE_GPL(c.path.c_str(), c.palette));
        EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
    }
    // The refusal of an empty palette must come before the file is opened for writing, since
    // opening would already have emptied it.
    EXPECT_EQ(old, read_bytes(kept));
    EXPECT_FALSE(file_exists(nowhere));
}

Bytes pixels_of(const Colours& colours) {
    Bytes bytes;
    // Four bytes for each pixel with no padding between them, in the order of the list.
    for (const auto& c : colours) bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

TEST(PaletteFromPixels, MostFrequentFirstTiesInOrderOfFirstAppearance) {
    const std::array<uint8_t, 4> a = {10, 0, 0, 255}, b = {0, 20, 0, 255}, c = {0, 0, 30, 255},
                                 b_clear = {0, 20, 0, 0};  // alpha alone makes it another colour
    struct {
        const char* name;
        // Counts decide first, then first appearance. In {a, b, c, c, b, c} c occurs three times,
        // b twice and a once, giving {c, b, a}; in {c, a, b, a, b, c} each occurs twice, giving
        // {c, a, b}.
        Colours pixels, palette;
    } cases[] = {
        {"no pixels", {}, {}},
        {"one colour", {a, a, a}, {a}},
        {"ties keep the order they first appear in", {c, a, b, a, b, c}, {c, a, b}},
        {"the most frequent first though seen last", {a, b, c, c, b, c}, {c, b, a}},
        {"alpha tells colours apart", {b, b_clear, b_clear}, {b_clear, b}},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.name);
        Bytes pixels = pixels_of(t.pixels);
        Palette palette = sentinel();
        // The second argument counts pixels, not bytes: 6 for a buffer of 24 bytes. With no pixels
        // the pointer may be null, and the sentinel's colours must still be replaced by an empty
        // list.
        PALETTE_FROM_PIXELS(pixels.data(), t.pixels.size(), &palette);
        EXPECT_EQ(t.palette, palette.colours);
        EXPECT_EQ("before", palette.name);
    }
}

// 300 colours, each of the last 256 seen twice: those are the ones kept, in their order,
// not the first 256 seen.
TEST(PaletteFromPixels, KeepsThe256MostFrequent) {
    Colours pixels, expected;
    // The second byte keeps the colours apart once the first wraps around: 0 gives {0, 0, 7} and
    // 256 gives {0, 1, 7}.
    for (int i = 0; i < 300; i++) pixels.push_back({(uint8_t)i, (uint8_t)(i >> 8), 7, 255});
    // 300 - 256 = 44, so colours 0 to 43 are seen once and must be dropped although they come
    // first.
    for (int i = 44; i < 300; i++) {
        // The index stays below 300, so it reads the first pass and never the copies being
        // appended. The kept colours all occur twice, so their order is that of their first
        // appearance, which is how `expected` is filled.
        pixels.push_back(pixels[i]);
        expected.push_back(pixels[i]);
    }
    Bytes bytes = pixels_of(pixels);
    Palette palette;
    PALETTE_FROM_PIXELS(bytes.data(), pixels.size(), &palette);
    EXPECT_EQ(expected, palette.colours);
}

}  // namespace
