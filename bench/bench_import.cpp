// Opening images as the sheet: the import path (the reader's cropped form, then the padding
// to a sheet size) on a 16384 x 16384 PNG, beside libpng decoding every row of the same file
// into one row buffer (the least any reader of it must do):          target <= 1.2 x
// Before the timings, a table of the files that once stalled the program or took its memory,
// each imported as the sheet in a child process: its time, its peak resident memory and
// whether it opened. Targets: at most 1 s and 300 MB for any of them (all are 64 KB or less).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/hostile_files.h"
#include "formats/image.h"
#include "formats/image_crop.h"

static const ImageCrop SHEET = {2048, 2048};

// The same JPEG at 4:4:4: its first component's sampling factors patched to 1 x 1, like the
// others', so that every component has a block for every 8 x 8 pixels.
static Bytes full_chroma(Bytes file) {
    for (size_t i = 0; i + 11 < file.size(); i++)
        if (file[i] == 0xFF && file[i + 1] == 0xC2) {
            file[i + 11] = 0x11;
            break;
        }
    return file;
}
static std::string directory;
static std::string big_png;  // 16384 x 16384 8-bit grey

static std::string write_file(const char* name, const Bytes& bytes) {
    const std::string path = directory + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        fprintf(stderr, "bench_import: could not write %s\n", path.c_str());
        exit(1);
    }
    fclose(f);
    return path;
}

// The import as File/Open does it: the cropped read, then the padding to a square sheet.
static bool import_as_sheet(const std::string& path) {
    ImageData image = {};
    int readers = 0;
    if (!COMMON_LOAD_IMAGE_CROPPED(path.c_str(), SHEET, &image, &readers)) return false;
    int w = image.kept_width, h = image.kept_height, channels = image.channels;
    uint8_t* pixels = image.pixels;
    const bool ok = COMMON_REFORMAT_IMAGE(&w, &h, &channels, &pixels) == 1;
    free(pixels);
    return ok;
}

// Every row of the file decoded by libpng into one row buffer, nothing kept.
static bool libpng_decode_rows(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; y++) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

// ---- The table of hostile and huge files, each imported in a child of its own.

struct Measured {
    double seconds;
    long peak_mb;
    bool opened;
};

static Measured import_in_child(const std::string& path) {
    struct timeval start, end;
    gettimeofday(&start, nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The readers' lines are the point of a refusal, not of this table.
        if (!freopen("/dev/null", "w", stderr)) _exit(3);
        _exit(import_as_sheet(path) ? 0 : 1);
    }
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    gettimeofday(&end, nullptr);
    const double seconds = (double)(end.tv_sec - start.tv_sec) + (end.tv_usec - start.tv_usec) / 1e6;
    return Measured{seconds, usage.ru_maxrss / 1024, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

static void print_table() {
    struct Row {
        const char* name;
        Bytes file;
    };
    const Row rows[] = {
        {"16384x16384 1-bit PNG", make_png({PNG_COLOR_TYPE_GRAY, 1, 0, false}, 16384, 16384, 9, true)},
        {"16384x16384 interlaced 1-bit PNG", make_png({PNG_COLOR_TYPE_GRAY, 1, 1, false}, 16384, 16384, 9, true)},
        {"truncated PNG zip bomb", truncated_zip_bomb()},
        {"PNG tEXt length flipped", flipped_text_length()},
        {"progressive JPEG 16384x16384, 3500 scans", jpeg_with_scans(16384, 16384, 3500)},
        {"progressive JPEG 4096x4096, 3500 scans", jpeg_with_scans(4096, 4096, 3500)},
        {"progressive JPEG 8000x6000", jpeg_declaring(8000, 6000, true)},
        {"progressive JPEG 8000x6000, 100 scans", jpeg_with_scans(8000, 6000, 90)},
        {"progressive JPEG 8000x6000 4:4:4, 100 scans", full_chroma(jpeg_with_scans(8000, 6000, 90))},
        {"baseline JPEG 16384x16384", jpeg_declaring(16384, 16384, false)},
        {"18-byte TGA header 65535x65535", tga_declaring(65535, 65535)},
        {"54-byte BMP header 16384x16384", bmp_declaring(16384, 16384)},
    };
    printf("%-44s %10s %8s %10s %s\n", "file", "bytes", "seconds", "peak MB", "result");
    int n = 0;
    for (const Row& r : rows) {
        const std::string path = write_file(("hostile" + std::to_string(n++)).c_str(), r.file);
        const Measured m = import_in_child(path);
        printf("%-44s %10zu %8.3f %10ld %s\n", r.name, r.file.size(), m.seconds, m.peak_mb,
               m.opened ? "opened" : "refused");
    }
    fflush(stdout);
}

static void BM_SheetImport16384Png(benchmark::State& state) {
    for (auto _ : state)
        if (!import_as_sheet(big_png)) state.SkipWithError("the import failed");
}
BENCHMARK(BM_SheetImport16384Png)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_LibpngRows16384Png(benchmark::State& state) {
    for (auto _ : state)
        if (!libpng_decode_rows(big_png)) state.SkipWithError("libpng failed");
}
BENCHMARK(BM_LibpngRows16384Png)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    char scratch[] = "/tmp/pavimo-bench-import-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    directory = scratch;
    print_table();
    big_png = write_file("big.png", make_png({PNG_COLOR_TYPE_GRAY, 8, 0, false}, 16384, 16384, 6));
    BENCH_INITIALIZE(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (system(("rm -rf '" + directory + "'").c_str()) != 0) return 1;
    return 0;
}
