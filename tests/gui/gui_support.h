// Helpers for window tests: running the real start-up, pumping GTK, waiting until a window
// is really visible, and reading back what the X server shows.
#pragma once
// gtest first: X11's headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/change.h"
#include "canvas/canvas.h"
#include "document/document.h"

// Processes every pending event after syncing with the X server.
inline void drain() {
    gdk_flush();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Drains until pred() holds or timeout_ms passes; returns pred().
inline bool pump_until(const std::function<bool()>& pred, int timeout_ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        drain();
        g_usleep(500);
    }
    return true;
}

// Runs the program's own start-up sequence (without the main loop), in a scratch folder
// so that no configuration file of the developer's is read or written; with `config`, that
// text is the folder's pavimo.conf. Returns the folder.
std::string start_program(const char* config = nullptr);

// The file's bytes ("" when it cannot be read).
std::string read_file(const std::string& path);

// Whether a check or radio menu item is marked.
bool item_marked(GtkItemFactory* factory, const char* path);

// Sends the window manager's close request to a toplevel through the X server.
void x_close_request(GtkWidget* toplevel);

// Shows nothing new: waits until the toplevel is mapped and unobscured, then forces a full
// expose of `area` and waits for it.
void wait_visible(GtkWidget* toplevel, GtkWidget* area);

// The area's pixels as the X server shows them, RGB, row by row.
std::vector<uint8_t> read_screen(GtkWidget* area, int w, int h);
// Where view pixel (0, 0) of a window's view area lies on the root window: the area's X
// window shows the view from its scroll position on.
void view_origin(GtkWidget* area, gint* ox, gint* oy);

// Line n (from 0) of the Editor's status label; "" past its last line.
std::string status_label_line(int n);

// What the X server shows in `area` equals the canvas's view buffer (grid and outline drawn
// in), pixel by pixel over the whole zoomed view; the first pixel that differs fails the test.
void expect_screen_equals_view(GtkWidget* area, const Canvas& canvas);

// The window's title as X knows it.
std::string x_title(GtkWidget* toplevel);

// The message dialog's text once it is on screen (waited for), after closing it with Return
// through the X server as a user would; "" when none came.
std::string answer_message();

// Answers the "Discard unsaved changes?" question, once it is on screen, with OK or Cancel
// through the X server (Return on the focused button); false when it never came.
bool answer_discard(bool ok);

// The question on screen (Replace, the size to save) once it is there (waited for); "" when
// none came.
std::string question_text();
// Answers that question with the button of response (a DialogAnswer) through the X server
// (Return on the focused button); false when no question came or it stayed.
bool answer_question(int response);
