// One step of a pen stroke through the program's own windows, against a whole-view render and
// a memcpy measured in the same run.
//
// The program starts as it does for a user (APP_STARTUP, in a scratch folder whose pavimo.conf
// only places the windows side by side so that the Editor and the Tiled View do not cover each
// other), on the X display the benchmark is given (tools/with-xvfb.sh provides one). Each case
// is set up through the menu callbacks called with a null item, then driven by the drawing
// areas' own handlers with synthesised events: a button press, motion events one pixel apart,
// a release. The drawing areas (the handlers' widget and the events' window) are found through
// GTK: the toplevel by its title, then the drawing area among its children. One iteration is
// one motion event: the handler, then every pending GTK event and idle (the redraws the step
// queued, with their exposes), then a round trip to the X server (gdk_display_sync) so that
// the drawing the step sent has been done. Presses and releases run with the timer paused.
// Times are wall-clock (the X server's share included); the CPU column is this process alone.
//
//   Tiled/Stroke_64_9x9_Zoom2  a 64 x 64 tile (Editor at zoom 4), Tiled View 9 x 9 at zoom 2
//                              (a 576 x 576 canvas, 1152 x 1152 on screen), the pen dragged
//                              in the Tiled View's middle copy.
//   Editor/Dab_64_Zoom4        a 64 x 64 tile at zoom 4, Tiled View 3 x 3 at zoom 2.
//   Editor/Dab_16_Zoom10       the start-up tile, 16 x 16 at zoom 10, Tiled View 3 x 3 at zoom 2.
// The other settings are the start-up defaults: the Tiled View updated on every step of a drag,
// the Memory window only at the release.
//
// Every step paints: a stroke runs along one row of the tile, the next stroke along the next
// row the other way, so that the path covers the whole tile once, pixel by pixel, before it
// starts over; each such pass paints in the other of two foreground colours (black, red), and
// every case begins with /Edit/Clear (white), so the pixel under each step always differs from
// the colour painted.
//
// The references, on a canvas of their own the size of the 9 x 9 Tiled View's (576 x 576 at
// zoom 2): Baseline/RenderView_576_Zoom2 is one COMMON_RENDER_VIEW of all of it, and
// Baseline/Memcpy_576_Zoom2 a memcpy of the same number of view bytes. A step that costs about
// a render (or more) redraws the whole view for one pixel.
//
// On a 1280 x 1024 screen the 9 x 9 view reaches past the screen's edges: the X server drops
// what falls outside, the program's own work is the same.
//
// Run: tools/with-xvfb.sh build-bench/bench/bench_stroke
//
// Every benchmark runs 7 repetitions, randomly interleaved with the others, and the summary at
// the end gives each median wall time beside the references'.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "canvas/alloc.h"
#include "canvas/canvas.h"
#include "canvas/shared.h"
#include "editor/editor_commands.h"
#include "tools/tools.h"
#include "support/noise.h"
#include "support/scratch_dir.h"
#include "tiled/tiled.h"

namespace {

// ---- the running program ---------------------------------------------------------------

// Every pending event and idle handled, then a round trip to the X server.
void drain() {
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(gdk_display_get_default());
}

// Drains until nothing has come for 50 ms (window moves and resizes, their exposes).
void settle() {
    auto quiet_since = std::chrono::steady_clock::now();
    const auto end = quiet_since + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        gdk_display_sync(gdk_display_get_default());
        if (gtk_events_pending()) {
            while (gtk_events_pending()) gtk_main_iteration();
            quiet_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quiet_since > std::chrono::milliseconds(50)) {
            return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// The toplevel whose title starts with prefix, or null.
GtkWidget* toplevel(const char* prefix) {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next) {
        const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
        if (title && strncmp(title, prefix, strlen(prefix)) == 0) found = GTK_WIDGET(l->data);
    }
    g_list_free(all);
    return found;
}

// The first drawing area under widget, depth first, or null.
GtkWidget* drawing_area_in(GtkWidget* widget) {
    if (GTK_IS_DRAWING_AREA(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l && !found; l = l->next) found = drawing_area_in(GTK_WIDGET(l->data));
    g_list_free(children);
    return found;
}

struct Window {
    const char* title_prefix;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    void find() {
        window = toplevel(title_prefix);
        area = window ? drawing_area_in(window) : nullptr;
        if (!area || !area->window) {
            fprintf(stderr, "bench_stroke: no drawing area in the window \"%s...\"\n", title_prefix);
            exit(1);
        }
    }
};

Window editor_window{"TILE:"};
Window tiled_window{"Tiled View"};

// Starts the program in a scratch folder that lives until the process ends.
void start_program() {
    static ScratchDir folder("pavimo-bench");
    if (folder.path.empty() || chdir(folder.path.c_str()) != 0) {
        fprintf(stderr, "bench_stroke: no scratch folder\n");
        exit(1);
    }
    FILE* f = fopen("pavimo.conf", "wb");
    if (!f) exit(1);
    fputs("Version 1\n"
          "EditorWindowOrigin 0 0\n"
          "MemoryWindowOrigin 0 340\n"
          "PaletteWindowOrigin 0 660\n"
          "TiledViewWindowOrigin 330 0\n",
          f);
    fclose(f);
    int argc = 1;
    char name[] = "pavimo";
    char* args[] = {name, nullptr};
    char** argv = args;
    APP_STARTUP(&argc, &argv);
    settle();
    editor_window.find();
    tiled_window.find();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(GTK_WIDGET_MAPPED(editor_window.window) && GTK_WIDGET_MAPPED(tiled_window.window)) &&
           std::chrono::steady_clock::now() < end)
        settle();
}

// ---- strokes -------------------------------------------------------------------------

const uint8_t BLACK[4] = {0, 0, 0, 255}, RED[4] = {250, 20, 10, 255};

// Drives the pen over a tile_size x tile_size tile shown at zoom through one window's
// handlers; the tile's pixel (tx, ty) is plane point (origin + tx, origin + ty).
struct Stroker {
    Window& target;
    bool tiled_view;
    int tile_size, zoom, origin;
    long step = 0;  // steps taken since the tile was cleared, press included
    bool down = false;
    int last_x = 0, last_y = 0;

    // The tile pixel of the path's step k: rows in turn, every other one right to left.
    void pixel(long k, int* x, int* y) const {
        const long n = k % ((long)tile_size * tile_size);
        const int row = (int)(n / tile_size), column = (int)(n % tile_size);
        *x = row % 2 == 0 ? column : tile_size - 1 - column;
        *y = row;
    }

    // The foreground colour of step k: the other one on each pass over the tile.
    void choose_colour(long k) const {
        memcpy(shared.foreground, (k / ((long)tile_size * tile_size)) % 2 == 0 ? BLACK : RED, 4);
    }

    // The middle of the pixel's block in the drawing area.
    double at(int tile_coordinate) const { return (origin + tile_coordinate) * zoom + zoom / 2.0; }

    // A pointer event (button or motion) at tile pixel (x, y) of the drawing area.
    template <typename Event>
    Event pointer_event(GdkEventType type, int x, int y, guint state) const {
        Event e{};
        e.type = type;
        e.window = target.area->window;
        e.send_event = TRUE;
        e.time = GDK_CURRENT_TIME;
        e.x = at(x);
        e.y = at(y);
        e.state = state;
        e.device = gdk_device_get_core_pointer();
        return e;
    }

    GdkEventButton button(GdkEventType type, int x, int y, guint state) const {
        GdkEventButton e = pointer_event<GdkEventButton>(type, x, y, state);
        e.button = 1;
        return e;
    }

    void press() {
        int x, y;
        pixel(step, &x, &y);
        choose_colour(step);
        GdkEventButton e = button(GDK_BUTTON_PRESS, x, y, 0);
        if (tiled_view) TILED_BUTTON_PRESS(target.area, &e);
        else EDITOR_BUTTON_PRESS(target.area, &e);
        last_x = x;
        last_y = y;
        down = true;
        step++;
    }

    void release() {
        if (!down) return;
        GdkEventButton e = button(GDK_BUTTON_RELEASE, last_x, last_y, GDK_BUTTON1_MASK);
        if (tiled_view) TILED_BUTTON_RELEASE(target.area, &e);
        else EDITOR_BUTTON_RELEASE(target.area, &e);
        down = false;
    }

    void motion() {
        int x, y;
        pixel(step, &x, &y);
        choose_colour(step);
        GdkEventMotion e = pointer_event<GdkEventMotion>(GDK_MOTION_NOTIFY, x, y, GDK_BUTTON1_MASK);
        if (tiled_view) TILED_MOTION(target.area, &e);
        else EDITOR_MOTION(target.area, &e);
        last_x = x;
        last_y = y;
        step++;
    }

    // A new stroke at the start of each row.
    bool stroke_starts() const { return step % tile_size == 0; }
};

struct Case {
    int tile_size, editor_zoom, copies, tiled_zoom;
};

// The case set up through the menu callbacks, the tile cleared to white, the window to paint
// in raised; everything drawn before the timing starts.
void set_up(const Case& c, Window& target) {
    EDITOR_SET_TOOL(nullptr, PEN, nullptr);
    EDITOR_SET_SIZE(nullptr, (guint)c.tile_size, nullptr);
    EDITOR_ZOOM_SET(nullptr, (guint)c.editor_zoom, nullptr);
    TILED_SET_SIZE(nullptr, (guint)c.copies, nullptr);
    TILED_ZOOM_SET(nullptr, (guint)c.tiled_zoom, nullptr);
    EDITOR_CLEAR(nullptr, 0, nullptr);
    settle();
    gdk_window_raise(target.window->window);
    settle();
}

void run_strokes(benchmark::State& state, const Case& c, Window& target, bool tiled_view) {
    set_up(c, target);
    // In the Tiled View, the middle copy; in the Editor, the tile itself.
    Stroker s{target, tiled_view, c.tile_size, tiled_view ? c.tiled_zoom : c.editor_zoom,
              tiled_view ? (c.copies / 2) * c.tile_size : 0};
    for (auto _ : state) {
        if (s.stroke_starts()) {
            state.PauseTiming();
            s.release();
            drain();
            s.press();
            drain();
            state.ResumeTiming();
        }
        s.motion();
        drain();
    }
    s.release();
    drain();
}

void BM_TiledStroke(benchmark::State& state) { run_strokes(state, Case{64, 4, 9, 2}, tiled_window, true); }
void BM_EditorDab64(benchmark::State& state) { run_strokes(state, Case{64, 4, 3, 2}, editor_window, false); }
void BM_EditorDab16(benchmark::State& state) { run_strokes(state, Case{16, 10, 3, 2}, editor_window, false); }

// ---- references --------------------------------------------------------------------------

struct Reference {
    Canvas c{};
    uint8_t* copy;
    size_t view_bytes;
    Reference() {
        c.width = c.height = 576;
        c.zoom = 2;
        c.view_mode = RGBA;
        c.data = (uint8_t*)malloc((size_t)576 * 576 * 4);
        view_bytes = COMMON_VIEW_BYTES(576, 576, 2);
        c.view = (uint8_t*)ALLOC_VIEW(view_bytes);
        copy = (uint8_t*)ALLOC_VIEW(view_bytes);
        fill_noise(c.data, (size_t)576 * 576 * 4, 7);
        COMMON_RENDER_VIEW(&c);  // both buffers allocated and touched
        memset(copy, 1, view_bytes);
    }
};

Reference& reference() {
    static Reference r;
    return r;
}

void BM_RenderView(benchmark::State& state) {
    Reference& r = reference();
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&r.c);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state) {
    Reference& r = reference();
    for (auto _ : state) {
        memcpy(r.copy, r.c.view, r.view_bytes);
        benchmark::ClobberMemory();
    }
}

// ---- the summary -------------------------------------------------------------------------

// Console output as usual, and the median wall and CPU time of every benchmark kept.
class StepReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> real, cpu;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                real[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void line(const char* name, const char* render, const char* copy) {
        if (!real.count(name)) return;
        const double r = real.count(render) ? real[render] : 0, m = real.count(copy) ? real[copy] : 0;
        printf("%-28s %9.1f us (CPU %8.1f)", name, real[name], cpu[name]);
        if (r > 0) printf("  %6.2f renders", real[name] / r);
        if (m > 0) printf("  %7.1f memcpys", real[name] / m);
        printf("\n");
    }
};

void register_all() {
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)
            ->Repetitions(7)
            ->ReportAggregatesOnly()
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    };
    reg("Baseline/RenderView_576_Zoom2", BM_RenderView);
    reg("Tiled/Stroke_64_9x9_Zoom2", BM_TiledStroke);
    reg("Baseline/Memcpy_576_Zoom2", BM_Memcpy);
    reg("Editor/Dab_64_Zoom4", BM_EditorDab64);
    reg("Editor/Dab_16_Zoom10", BM_EditorDab16);
}

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_stroke needs an X display (tools/with-xvfb.sh build-bench/bench/bench_stroke)\n");
        return 1;
    }
    BENCH_INITIALIZE(argc, argv);
    start_program();
    register_all();
    StepReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* render = "Baseline/RenderView_576_Zoom2";
    const char* copy = "Baseline/Memcpy_576_Zoom2";
    printf("\nMedian wall time per step, beside one render of the 576 x 576 view at zoom 2 and a memcpy of its bytes:\n");
    reporter.line("Tiled/Stroke_64_9x9_Zoom2", render, copy);
    reporter.line("Editor/Dab_64_Zoom4", render, copy);
    reporter.line("Editor/Dab_16_Zoom10", render, copy);
    reporter.line(render, render, copy);
    reporter.line(copy, render, copy);
    benchmark::Shutdown();
    return 0;
}
