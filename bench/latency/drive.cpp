// Drives a GTK program from outside, through the X server only, and times what reaches the
// screen: X DAMAGE events on the program's top-level windows (and their children) tell when
// its drawing has been done by the server. Starts the program in the current folder, waits
// until the windows whose titles start with the given prefixes are mapped and quiet, runs one
// action, prints one result line on stdout and ends the program.
//
// Usage: drive ACTION TARGET [OPTIONS] -- PROGRAM [ARGS...]
//   TARGET  title prefix of the window acted on; the program must map it (others may be waited
//           for with --wait PREFIX, repeatable: the windows a pen step must reach)
//   ACTION  repaint   cover the target's on-screen part with a window of ours and uncover it,
//                     until the program's drawing has covered all of it and is quiet (--rounds)
//           pen       press, then move one cell (--cell pixels) a step along a serpentine path,
//                     each step until the target has redrawn the pixel under the pointer and
//                     every waited window has drawn (--rounds steps)
//           fill      clicks with the first and the third button by turns at one point
//           zoom      "minus" then "plus" by turns, the pointer over the target, until quiet
//           start     only the time from the start of the program until the target is quiet
//           memory    the program's VmRSS and VmHWM once every window is quiet
//   --scroll  first scrolls the target towards the bottom of its view (the vertical scroll
//             bar's middle click), so that a repaint shows the far rows of a large view
// Result lines: "ok P50 P90 COUNT W H EXTRA" (milliseconds; W H the target's on-screen size;
// EXTRA one more figure: the press for pen, the slower direction's median for zoom, VmHWM
// for memory) and, when the program wrote on stderr, ' said "LINE"'; or "crashed: ...",
// "refused: ..." (the program's first stderr line) or "timeout: ...". DRIVE_TRACE=1 in the
// environment prints every damage event on stderr.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

static Display* display;
static int damage_event_base = 0, damage_error_base = 0;
static pid_t child = -1;
static const char* stderr_path = "drive-stderr.txt";

struct Top {
    Window window;
    std::string title;
    int x, y, width, height;  // on the root window
};

// A watched window: one top-level window of the program with its damage objects.
struct Watched {
    std::string prefix;
    Top top;
    std::vector<Window> members;  // the top-level window and its descendants
    std::vector<XPoint> origins;  // each member's origin on the root window
    Clock::time_point last;       // the last damage event
    long events = 0;
};
static std::vector<Watched> watched;

static double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

static std::string first_stderr_line() {
    FILE* f = fopen(stderr_path, "r");
    if (!f) return "";
    char line[512] = "";
    std::string out;
    while (fgets(line, sizeof line, f)) {
        out = line;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        // GTK's and GLib's warnings come first when the program itself says something too.
        if (out.find("Gtk-") == std::string::npos && out.find("GLib") == std::string::npos && !out.empty()) break;
    }
    fclose(f);
    return out;
}

// Ends the run with one result line; the program is ended if it still runs.
[[noreturn]] static void finish(const std::string& line) {
    // A program that goes on after a refusal (an empty window, a warning) says so on stderr.
    const std::string said = line.compare(0, 3, "ok ") == 0 ? first_stderr_line() : "";
    printf("%s%s\n", line.c_str(), said.empty() ? "" : (" said \"" + said + "\"").c_str());
    fflush(stdout);
    if (child > 0) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGTERM);
            for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; i++) usleep(10000);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    exit(0);
}

// The program has ended when it should still be running: a crash, or a refusal it printed.
static void check_child() {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != child) return;
    child = -1;
    std::string said = first_stderr_line();
    if (WIFSIGNALED(status))
        finish("crashed: signal " + std::to_string(WTERMSIG(status)) + (said.empty() ? "" : " after \"" + said + "\""));
    finish("refused: exit " + std::to_string(WEXITSTATUS(status)) + (said.empty() ? "" : " \"" + said + "\""));
}

static int ignore_errors(Display*, XErrorEvent*) { return 0; }

static std::string title_of(Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(display, w, &name) && name) out = name;
    if (name) XFree(name);
    return out;
}

static bool geometry_of(Window w, Top* top) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return false;
    Window unused;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &top->x, &top->y, &unused);
    top->width = a.width;
    top->height = a.height;
    top->window = w;
    return true;
}

static void collect(Window w, std::vector<Window>* out) {
    out->push_back(w);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; i++) collect(children[i], out);
    if (children) XFree(children);
}

// Watches the window's descendants as they are now: a program may make child windows later
// (or move them, as a scrolled view does), and damage is reported per window.
static void refresh_members(Watched* w) {
    std::vector<Window> now;
    collect(w->top.window, &now);
    w->origins.clear();
    for (Window m : now) {
        if (std::find(w->members.begin(), w->members.end(), m) == w->members.end())
            XDamageCreate(display, m, XDamageReportRawRectangles);
        int ox = 0, oy = 0;
        Window unused;
        XTranslateCoordinates(display, m, DefaultRootWindow(display), 0, 0, &ox, &oy, &unused);
        w->origins.push_back(XPoint{(short)ox, (short)oy});
    }
    w->members = now;
}

// Finds the mapped top-level window of each watched prefix; true when all are found.
static bool find_windows() {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
    bool all = true;
    for (Watched& w : watched) {
        if (w.top.window) continue;
        for (unsigned i = 0; i < count && !w.top.window; i++) {
            std::string t = title_of(children[i]);
            if (t.compare(0, w.prefix.size(), w.prefix) != 0) continue;
            Top top;
            if (!geometry_of(children[i], &top)) continue;
            top.title = t;
            w.top = top;
        }
        if (w.top.window) refresh_members(&w);
        else all = false;
    }
    if (children) XFree(children);
    return all;
}

// What the target must show before a step counts as drawn: every cell of the coverage grid
// over a rectangle of the screen (a repaint), or the pixel under the pointer (a pen step).
struct Coverage {
    int x = 0, y = 0, columns = 0, rows = 0;  // on the root window, cells of CELL pixels
    std::vector<char> covered;
    long left = 0;  // cells not covered yet
    void reset(int x0, int y0, int width, int height) {
        x = x0; y = y0;
        columns = (width + CELL - 1) / CELL;
        rows = (height + CELL - 1) / CELL;
        covered.assign((size_t)columns * rows, 0);
        left = (long)columns * rows;
    }
    // Marks the cells that the damaged rectangle (on the root window) covers; cells at the
    // rectangle's edges count when it covers their part inside the grid's rectangle.
    void add(int rx, int ry, int rw, int rh, int width, int height) {
        for (int r = 0; r < rows; r++) {
            const int cy0 = y + r * CELL, cy1 = std::min(cy0 + CELL, y + height);
            if (ry > cy0 || ry + rh < cy1) continue;
            for (int c = 0; c < columns; c++) {
                const int cx0 = x + c * CELL, cx1 = std::min(cx0 + CELL, x + width);
                if (rx > cx0 || rx + rw < cx1 || covered[(size_t)r * columns + c]) continue;
                covered[(size_t)r * columns + c] = 1;
                left--;
            }
        }
    }
    static const int CELL = 8;
};
static Coverage coverage;
// DRIVE_TRACE=1 prints every damage event on stderr, timed from the last step's start.
static const bool trace = getenv("DRIVE_TRACE") != nullptr;
static Clock::time_point trace_start;
static int coverage_width = 0, coverage_height = 0;

// Reads the events that have come; damage counts for its watched window at its arrival, and
// damage of the target towards the coverage.
static void take_events() {
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != damage_event_base + XDamageNotify) continue;
        const XDamageNotifyEvent& d = *(XDamageNotifyEvent*)&e;
        for (size_t k = 0; k < watched.size(); k++) {
            Watched& w = watched[k];
            auto it = std::find(w.members.begin(), w.members.end(), d.drawable);
            if (it == w.members.end()) continue;
            w.last = Clock::now();
            w.events++;
            if (trace)
                fprintf(stderr, "damage %s %.2f ms: %dx%d+%d+%d serial %lu next %lu\n", w.prefix.c_str(),
                        ms_since(trace_start, w.last), d.area.width, d.area.height, d.area.x, d.area.y, d.serial,
                        NextRequest(display));
            if (k == 0 && coverage.left > 0) {
                const XPoint& o = w.origins[(size_t)(it - w.members.begin())];
                coverage.add(o.x + d.area.x, o.y + d.area.y, d.area.width, d.area.height, coverage_width,
                             coverage_height);
            }
        }
    }
}

static void expect_drawn(int x, int y, int width, int height) {
    coverage_width = width;
    coverage_height = height;
    coverage.reset(x, y, width, height);
}

// Waits up to ms for X events (or the program's end).
static void wait_events(double ms) {
    XFlush(display);
    if (!XPending(display)) {
        pollfd p = {ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, ms < 0 ? 0 : (int)(ms + 0.999));
    }
    take_events();
    check_child();
}

static long total_events() {
    long n = 0;
    for (const Watched& w : watched) n += w.events;
    return n;
}

// Waits until no damage has come for quiet ms, up to limit ms; gives the last damage's time
// or start when none came. With need_damage, quiet counts only after a first damage event.
static Clock::time_point wait_quiet(Clock::time_point start, double quiet, double limit, bool* timed_out,
                                    bool need_damage = true) {
    Clock::time_point last = start;
    long seen = total_events();
    *timed_out = false;
    for (;;) {
        wait_events(5);
        long now_seen = total_events();
        if (now_seen != seen) {
            seen = now_seen;
            for (const Watched& w : watched)
                if (w.last > last) last = w.last;
        }
        const auto now = Clock::now();
        if (ms_since(last, now) >= quiet && (!need_damage || last != start)) return last;
        if (ms_since(start, now) >= limit) {
            *timed_out = true;
            return last;
        }
    }
}

static double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(p * (double)(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

static long status_kib(const char* key) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)child);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0) kib = strtol(line + n, nullptr, 10);
    fclose(f);
    return kib;
}

// The target's part that lies on the screen.
static void visible_rect(const Top& t, int* x, int* y, int* w, int* h) {
    const int sw = DisplayWidth(display, DefaultScreen(display)), sh = DisplayHeight(display, DefaultScreen(display));
    *x = std::max(t.x, 0);
    *y = std::max(t.y, 0);
    *w = std::min(t.x + t.width, sw) - *x;
    *h = std::min(t.y + t.height, sh) - *y;
}

static void move_pointer(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
}

static void key(KeySym sym) {
    KeyCode code = XKeysymToKeycode(display, sym);
    // A key whose first level is another symbol ("plus" on the "equal" key) needs Shift.
    bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
}

static std::string figure(double v) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", v);
    return text;
}

static std::string ok_line(const std::vector<double>& times, double extra) {
    const Top& t = watched[0].top;
    int x, y, w, h;
    visible_rect(t, &x, &y, &w, &h);
    return "ok " + figure(percentile(times, 0.5)) + " " + figure(percentile(times, 0.9)) + " " +
           std::to_string(times.size()) + " " + std::to_string(w) + " " + std::to_string(h) + " " + figure(extra);
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: drive ACTION TARGET [--rounds N] [--cell PIXELS] [--wait PREFIX] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string action = argv[1];
    watched.push_back(Watched{argv[2], {}, {}, {}, {}, 0});
    int rounds = 20, cell = 1;
    bool scroll = false;
    int i = 3;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--cell") == 0 && i + 1 < argc) cell = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--scroll") == 0) scroll = true;
        else if (strcmp(argv[i], "--wait") == 0 && i + 1 < argc) watched.push_back(Watched{argv[++i], {}, {}, {}, {}, 0});
    }
    if (i + 1 >= argc) {
        fprintf(stderr, "drive: no program given\n");
        return 2;
    }
    char** program = argv + i + 1;

    display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "drive: cannot open display\n");
        return 1;
    }
    int xtest_event, xtest_error, major, minor;
    if (!XDamageQueryExtension(display, &damage_event_base, &damage_error_base) ||
        !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
        fprintf(stderr, "drive: the X server has no DAMAGE or XTEST extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);  // windows may go away under us
    // The pointer starts where it cannot be over any window of the program.
    move_pointer(DisplayWidth(display, DefaultScreen(display)) - 1, DisplayHeight(display, DefaultScreen(display)) - 1);
    XSync(display, False);

    const auto launched = Clock::now();
    child = fork();
    if (child == 0) {
        int fd = open(stderr_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        execvp(program[0], program);
        _exit(127);
    }
    // Mapped, then quiet: the start-up's drawing is over.
    while (!find_windows()) {
        wait_events(10);
        if (ms_since(launched, Clock::now()) > 60000) finish("timeout: windows not mapped");
    }
    bool timed_out = false;
    const auto shown = wait_quiet(launched, 400, 60000, &timed_out);
    if (timed_out) finish("timeout: start-up drawing did not end");
    if (action == "start") finish(ok_line({ms_since(launched, shown)}, status_kib("VmRSS:")));
    if (action == "memory") {
        std::vector<double> rss = {(double)status_kib("VmRSS:")};
        finish(ok_line(rss, (double)status_kib("VmHWM:")));
    }

    Top& target = watched[0].top;
    // Without a window manager the last window mapped is on top: the target goes above the
    // program's other windows, so that all of its on-screen part can be drawn.
    XRaiseWindow(display, target.window);
    wait_quiet(Clock::now(), 200, 60000, &timed_out, false);
    int vx, vy, vw, vh;
    visible_rect(target, &vx, &vy, &vw, &vh);
    if (vw <= 0 || vh <= 0) finish("refused: the target window is off the screen");
    if (scroll) {
        // A middle click on a GTK 2 scroll bar moves the slider to that point: the vertical
        // bar, at the window's right edge, is clicked near its far end, so that the view
        // shows its far rows.
        move_pointer(vx + vw - 6, vy + vh * 85 / 100);
        XTestFakeButtonEvent(display, 2, True, CurrentTime);
        XTestFakeButtonEvent(display, 2, False, CurrentTime);
        XSync(display, False);
        wait_quiet(Clock::now(), 300, 60000, &timed_out, false);
        move_pointer(DisplayWidth(display, DefaultScreen(display)) - 1, DisplayHeight(display, DefaultScreen(display)) - 1);
        XSync(display, False);
        wait_quiet(Clock::now(), 100, 60000, &timed_out, false);
    }
    std::vector<double> times;

    if (action == "repaint") {
        XSetWindowAttributes a;
        a.override_redirect = True;
        a.background_pixel = BlackPixel(display, DefaultScreen(display));
        Window cover = XCreateWindow(display, DefaultRootWindow(display), vx, vy, (unsigned)vw, (unsigned)vh, 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        for (int r = 0; r < rounds; r++) {
            XMapRaised(display, cover);
            for (Watched& w : watched) refresh_members(&w);
            XSync(display, False);
            wait_events(20);
            take_events();
            const auto start = Clock::now();
            trace_start = start;
            XUnmapWindow(display, cover);
            XSync(display, False);
            // What the server itself painted on uncovering (window backgrounds) came before the
            // reply of the sync: only the program's drawing counts.
            take_events();
            for (Watched& w : watched) w.events = 0;
            // Done once the program's drawing has covered the whole uncovered rectangle; a
            // program that leaves some of it undrawn ends after two quiet seconds.
            expect_drawn(vx, vy, vw, vh);
            Clock::time_point done = start;
            for (;;) {
                wait_events(2);
                if (watched[0].events > 0) done = watched[0].last;
                if (coverage.left == 0) break;
                if (watched[0].events > 0 && ms_since(done, Clock::now()) > 2000) break;
                if (ms_since(start, Clock::now()) > 60000) finish("timeout: repaint did not end");
            }
            done = std::max(done, wait_quiet(done, 30, 60000, &timed_out, false));
            times.push_back(ms_since(start, done));
        }
        finish(ok_line(times, 0));
    }

    if (action == "pen" || action == "fill") {
        // A point a third into the visible part: inside the view, below the menu bar.
        const int x0 = vx + vw / 3, y0 = vy + vh / 3;
        move_pointer(x0, y0);
        XSync(display, False);
        wait_quiet(Clock::now(), 100, 5000, &timed_out, false);
        // One step: until every watched window has drawn, then until quiet for a short while.
        // px, py: the pointer, whose pixel the target must redraw.
        auto step = [&](int px, int py, auto send) {
            for (Watched& w : watched) refresh_members(&w);
            take_events();
            for (Watched& w : watched) w.events = 0;
            expect_drawn(px, py, 1, 1);
            const auto start = Clock::now();
            trace_start = start;
            send();
            XFlush(display);
            for (;;) {
                wait_events(2);
                bool all = coverage.left == 0;
                for (const Watched& w : watched) all = all && w.events > 0;
                if (all) break;
                if (ms_since(start, Clock::now()) > 20000) finish("timeout: a step was not drawn");
            }
            Clock::time_point last = start;
            for (const Watched& w : watched) last = std::max(last, w.last);
            bool slow = false;
            last = std::max(last, wait_quiet(last, 30, 20000, &slow, false));
            return ms_since(start, last);
        };
        if (action == "fill") {
            for (int r = 0; r < rounds; r++) {
                const unsigned button = r % 2 ? 3 : 1;  // the two paint colours by turns
                times.push_back(step(x0, y0, [&] {
                    XTestFakeButtonEvent(display, button, True, CurrentTime);
                    XTestFakeButtonEvent(display, button, False, CurrentTime);
                }));
            }
            finish(ok_line(times, 0));
        }
        const double press = step(x0, y0, [&] { XTestFakeButtonEvent(display, 1, True, CurrentTime); });
        const int row_cells = std::max(2, std::min(32, vw / 3 / cell));
        for (int r = 1; r <= rounds; r++) {
            const int row = r / row_cells, col = r % row_cells;
            const int x = x0 + (row % 2 ? row_cells - 1 - col : col) * cell, y = y0 + row * cell;
            times.push_back(step(x, y, [&] { move_pointer(x, y); }));
        }
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        finish(ok_line(times, press));
    }

    if (action == "zoom") {
        move_pointer(vx + vw / 2, vy + vh / 2);
        XSync(display, False);
        wait_quiet(Clock::now(), 100, 5000, &timed_out, false);
        std::vector<double> out_steps, in_steps;
        for (int r = 0; r < rounds; r++) {
            const bool out = r % 2 == 0;
            for (Watched& w : watched) refresh_members(&w);
            take_events();
            const auto start = Clock::now();
            key(out ? XK_minus : XK_plus);
            const auto done = wait_quiet(start, 300, 60000, &timed_out);
            if (timed_out) finish("timeout: zoom step did not end");
            (out ? out_steps : in_steps).push_back(ms_since(start, done));
            times.push_back(ms_since(start, done));
            // The window moves or resizes with its zoom: follow it.
            Top now;
            if (geometry_of(target.window, &now)) {
                now.title = target.title;
                target = now;
                visible_rect(target, &vx, &vy, &vw, &vh);
                move_pointer(vx + vw / 2, vy + vh / 2);
                XSync(display, False);
            }
        }
        finish(ok_line(times, std::max(percentile(out_steps, 0.5), percentile(in_steps, 0.5))));
    }
    finish("refused: unknown action " + action);
}
