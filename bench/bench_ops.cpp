// Image operations against references measured in the same run: flood fill and the 3x3
// filters against OpenCV on the same pixels, and the whole-sheet operations (rotation,
// erosion, shift, scale) against a memcpy of the same buffer.
//
// Every benchmark runs 7 repetitions, randomly interleaved with the others
// (--benchmark_enable_random_interleaving is on unless the command line says otherwise), and
// the summary at the end gives each subject's median CPU time over its reference's.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_sheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "ops/blend.h"
#include "ops/filter.h"
#include "ops/flood.h"
#include "ops/geometry.h"
#include "ops/scale.h"
#include "support/noise.h"

#ifdef PAVIMO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// ---- flood fill -------------------------------------------------------------------------

void flood_subject(benchmark::State& state, Sheet& s, uint32_t a, uint32_t b, int x, int y) {
    // The colours alternate so that every pass has work to do: once the area holds b, filling it
    // with b again would change nothing, so the next pass fills with a.
    bool to_b = true;
    for (auto _ : state) {
        const uint32_t word = to_b ? b : a;
        COMMON_FLOOD_FILL(x, y, (const uint8_t*)&word, &s.c);
        to_b = !to_b;
        benchmark::ClobberMemory();
    }
}

void BM_FloodUniform_Pavimo(benchmark::State& state) { flood_subject(state, uniform_for(0), CORRIDOR, PAINT, 512, 512); }
void BM_FloodMaze_Pavimo(benchmark::State& state) { flood_subject(state, maze_for(0), CORRIDOR, PAINT, 1, 1); }

#ifdef PAVIMO_HAVE_OPENCV
// The RGBA pixels viewed as one 32-bit integer each; zero differences: exact matches.
void flood_opencv(benchmark::State& state, Sheet& s, uint32_t a, uint32_t b, int x, int y) {
    // The Mat wraps the sheet's own memory without copying, so each fill changes the sheet and the
    // next pass starts from its result.
    cv::Mat image(s.c.height, s.c.width, CV_32SC1, s.c.data);
    bool to_b = true;
    for (auto _ : state) {
        // The same 32 bits read as a signed number. cv::Scalar holds doubles, which represent
        // every 32-bit integer exactly, so no colour is rounded.
        const int32_t value = (int32_t)(to_b ? b : a);
        // The final 4 makes the fill spread through the four side neighbours only, not diagonally.
        cv::floodFill(image, cv::Point(x, y), cv::Scalar(value), nullptr, cv::Scalar(), cv::Scalar(), 4);
        to_b = !to_b;
        benchmark::ClobberMemory();
    }
}
void BM_FloodUniform_OpenCV(benchmark::State& state) { flood_opencv(state, uniform_for(1), CORRIDOR, PAINT, 512, 512); }
void BM_FloodMaze_OpenCV(benchmark::State& state) { flood_opencv(state, maze_for(1), CORRIDOR, PAINT, 1, 1); }
#endif

// ---- 3x3 filters --------------------------------------------------------------------------

Sheet& noisy_tile(int who) {
    // One sheet for each side, filled with the same noise argument, so neither side works in the
    // other's buffer.
    static Sheet sheets[2] = {Sheet(1024, 1024), Sheet(1024, 1024)};
    static bool ready = false;
    // Filled on the first call only. The Pavimo filters call this inside their timed loops, where
    // later calls cost just this test.
    if (!ready) {
        sheets[0].noise(1);
        sheets[1].noise(1);
        ready = true;
    }
    return sheets[who];
}

void BM_Gaussian_Pavimo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_GAUSSIAN, &noisy_tile(0).c));
}
void BM_Normal_Pavimo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, &noisy_tile(0).c));
}

#ifdef PAVIMO_HAVE_OPENCV
// OpenCV's GaussianBlur refuses BORDER_WRAP in some versions; then the reference pads the
// image by one wrapped pixel and blurs the padded image. Decided once, reported in the label.
bool gaussian_takes_wrap() {
    // -1 means not yet tried; after the first call it stays 0 or 1, so the trial blur runs once.
    static int answer = -1;
    if (answer < 0) {
        cv::Mat src(8, 8, CV_8UC4, cv::Scalar(1, 2, 3, 4)), dst;
        try {
            cv::GaussianBlur(src, dst, cv::Size(3, 3), 0, 0, cv::BORDER_WRAP);
            answer = 1;
        } catch (const cv::Exception&) {
            answer = 0;
        }
    }
    return answer == 1;
}

void BM_Gaussian_OpenCV(benchmark::State& state) {
    Sheet& s = noisy_tile(1);
    // The result images live outside the loop, so OpenCV can reuse their memory from one pass to
    // the next.
    cv::Mat image(s.c.height, s.c.width, CV_8UC4, s.c.data), padded, out;
    // Asked before the loop so that the trial blur and its possible exception stay out of the
    // timing.
    const bool wrap = gaussian_takes_wrap();
    for (auto _ : state) {
        if (wrap) {
            cv::GaussianBlur(image, out, cv::Size(3, 3), 0, 0, cv::BORDER_WRAP);
        } else {
            // The 1024 x 1024 image becomes 1026 x 1026, with each edge pixel next to its wrapped
            // neighbour. The blur covers the extra ring too, so this variant handles slightly more
            // pixels.
            cv::copyMakeBorder(image, padded, 1, 1, 1, 1, cv::BORDER_WRAP);
            cv::GaussianBlur(padded, out, cv::Size(3, 3), 0, 0);
        }
        benchmark::DoNotOptimize(out.data);
    }
    state.SetLabel(wrap ? "BORDER_WRAP" : "copyMakeBorder(BORDER_WRAP) + GaussianBlur");
}

void BM_Normal_OpenCV(benchmark::State& state) {
    Sheet& s = noisy_tile(1);
    cv::Mat image(s.c.height, s.c.width, CV_8UC4, s.c.data), padded, out;
    // Nine equal weights that add up to 1, so each result is the mean of a 3 x 3 block.
    const cv::Mat kernel(3, 3, CV_32F, cv::Scalar(1.0f / 9));
    for (auto _ : state) {
        cv::copyMakeBorder(image, padded, 1, 1, 1, 1, cv::BORDER_WRAP);
        // The -1 keeps the depth of the source, eight bits per channel.
        cv::filter2D(padded, out, -1, kernel);
        benchmark::DoNotOptimize(out.data);
    }
}
#endif

// ---- whole-sheet operations against memcpy -------------------------------------------------

Sheet& big_sheet() {
    static Sheet s(2048, 2048);
    static bool ready = false;
    if (!ready) {
        s.noise(2);
        ready = true;
    }
    return s;
}

void BM_Sheet_Memcpy(benchmark::State& state) {
    // As large as the sheet and filled with 7s, so the copy moves as many bytes as the sheet
    // holds, into the same buffer that the operations work on.
    static std::vector<uint8_t> source(big_sheet().bytes(), 7);
    for (auto _ : state) {
        memcpy(big_sheet().c.data, source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
void BM_Sheet_RotateRight(benchmark::State& state) {
    for (auto _ : state) COMMON_ROTATE_RIGHT(&big_sheet().c);
}
void BM_Sheet_Erosion(benchmark::State& state) {
    const uint8_t colour[4] = {0, 0, 0, 255};
    for (auto _ : state) COMMON_EROSION(colour, &big_sheet().c);
}
void BM_Sheet_ShiftLeft(benchmark::State& state) {
    for (auto _ : state) COMMON_SHIFT_LEFT(&big_sheet().c);
}
void BM_Sheet_ShiftUp(benchmark::State& state) {
    for (auto _ : state) COMMON_SHIFT_UP(&big_sheet().c);
}
void BM_Sheet_Scale2(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(COMMON_SCALE(2, &big_sheet().c));
}

// Registration alternates reference and subject so that the interleaved rounds alternate too.
void register_all() {
#ifdef PAVIMO_HAVE_OPENCV
    BENCH_REGISTER("FloodUniform/OpenCV", BM_FloodUniform_OpenCV);
#endif
    BENCH_REGISTER("FloodUniform/Pavimo", BM_FloodUniform_Pavimo);
#ifdef PAVIMO_HAVE_OPENCV
    BENCH_REGISTER("FloodMaze/OpenCV", BM_FloodMaze_OpenCV);
#endif
    BENCH_REGISTER("FloodMaze/Pavimo", BM_FloodMaze_Pavimo);
#ifdef PAVIMO_HAVE_OPENCV
    BENCH_REGISTER("Gaussian/OpenCV", BM_Gaussian_OpenCV);
#endif
    BENCH_REGISTER("Gaussian/Pavimo", BM_Gaussian_Pavimo);
#ifdef PAVIMO_HAVE_OPENCV
    BENCH_REGISTER("Normal/OpenCV", BM_Normal_OpenCV);
#endif
    BENCH_REGISTER("Normal/Pavimo", BM_Normal_Pavimo);
    BENCH_REGISTER("Sheet/Memcpy", BM_Sheet_Memcpy);
    BENCH_REGISTER("Sheet/RotateRight", BM_Sheet_RotateRight);
    BENCH_REGISTER("Sheet/Memcpy", BM_Sheet_Memcpy);
    BENCH_REGISTER("Sheet/Erosion", BM_Sheet_Erosion);
    BENCH_REGISTER("Sheet/Memcpy", BM_Sheet_Memcpy);
    BENCH_REGISTER("Sheet/ShiftLeft", BM_Sheet_ShiftLeft);
    BENCH_REGISTER("Sheet/ShiftUp", BM_Sheet_ShiftUp);
    BENCH_REGISTER("Sheet/Memcpy", BM_Sheet_Memcpy);
    BENCH_REGISTER("Sheet/Scale2", BM_Sheet_Scale2);
}
}  // namespace

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    BENCH_RUN_WITH_RATIOS(argc, argv, reporter, "Median CPU time, subject over reference:");
    reporter.ratio("FloodUniform/Pavimo", "FloodUniform/OpenCV", "(target <= 1.5)");
    reporter.ratio("FloodMaze/Pavimo", "FloodMaze/OpenCV", "(target <= 1.0)");
    reporter.ratio("Gaussian/Pavimo", "Gaussian/OpenCV", "(target <= 5)");
    reporter.ratio("Normal/Pavimo", "Normal/OpenCV", "(target <= 1.5)");
    reporter.ratio("Sheet/RotateRight", "Sheet/Memcpy", "");
    reporter.ratio("Sheet/Erosion", "Sheet/Memcpy", "");
    reporter.ratio("Sheet/ShiftLeft", "Sheet/Memcpy", "");
    reporter.ratio("Sheet/ShiftUp", "Sheet/Memcpy", "");
    reporter.ratio("Sheet/Scale2", "Sheet/Memcpy", "");
    benchmark::Shutdown();
    return 0;
}
