// Window test helpers.
#include "document/document.h"
#include "gui/gui_support.h"

#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "app/dialogs.h"
#include "app/view_area.h"
#include "app/startup.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "support/scratch_dir.h"

// Runs the real start-up in a scratch folder, then waits for windows, reads the screen back and
// answers dialogs through the X server. start_program comes first, since the other helpers need
// live widgets. Waiting is done by polling with pump_until, which keeps GTK's events flowing
// because no main loop runs here. wait_visible works with file-level flags and a counter that its
// signal handlers set. The dialog helpers wait for a dialog to be mapped, read or focus it, press
// Return and then wait for it to go.
std::string start_program(const char* config) {
    // The program keeps its working folder until the process ends: the folders go then, with
    // the configuration files and images the test left in them.
    static std::deque<ScratchDir> folders;
    // A deque keeps references to its elements valid as it grows, so dir stays good and earlier
    // folders live on when a test starts the program again.
    const std::string& dir = folders.emplace_back("pavimo-gui").path;
    // The working folder changes before the configuration is written, because that file is opened
    // by a relative name.
    if (dir.empty() || chdir(dir.c_str()) != 0) {
        ADD_FAILURE() << "no scratch folder";
        return "";
    }
    // Null writes no file at all, while an empty string leaves an empty one.
    if (config) {
        FILE* f = fopen("pavimo.conf", "wb");
        fputs(config, f);
        fclose(f);
    }
    int argc = 1;
    char name[] = "pavimo";
    char* args[] = {name, nullptr};
    char** argv = args;
    APP_STARTUP(&argc, &argv);
    drain();
    return dir;
}

std::string read_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string out;
    char buffer[4096];
    // Just the n bytes read are appended, so zero bytes and a short last chunk come through
    // intact.
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}

bool item_marked(GtkItemFactory* factory, const char* path) {
    // An unknown path counts as not marked. Radio items pass the cast too, as their type derives
    // from the check item.
    GtkWidget* item = gtk_item_factory_get_widget(factory, path);
    return item && GTK_CHECK_MENU_ITEM(item)->active;
}

void x_close_request(GtkWidget* toplevel) {
    Display* d = GDK_WINDOW_XDISPLAY(toplevel->window);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = GDK_WINDOW_XID(toplevel->window);
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    // This is the standard delete request of the window manager protocol; GTK turns it into a
    // delete-event, so the program's own close handling runs instead of the window being destroyed
    // outright.
    ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
    XSync(d, False);
    drain();
}

// The count is never reset: a waiter notes its value and waits for a higher one. The two flags
// below are set afresh by each wait_visible.
static int exposes = 0;
static bool mapped = false, unobscured = false;

static gboolean count_expose(GtkWidget*, GdkEventExpose*, gpointer) { exposes++; return FALSE; }
static gboolean on_map(GtkWidget*, GdkEvent*, gpointer) { mapped = true; return FALSE; }
static gboolean on_visibility(GtkWidget*, GdkEventVisibility* e, gpointer) {
    unobscured = e->state == GDK_VISIBILITY_UNOBSCURED;
    return FALSE;
}

void wait_visible(GtkWidget* toplevel, GtkWidget* area) {
    // A toplevel that is already mapped sends no new map-event, so the flag starts from its
    // present state.
    mapped = GTK_WIDGET_MAPPED(toplevel);
    unobscured = false;
    gtk_widget_add_events(toplevel, GDK_VISIBILITY_NOTIFY_MASK | GDK_STRUCTURE_MASK);
    // Setting events replaces the window's mask, so the present mask is read and extended.
    if (toplevel->window)
        gdk_window_set_events(toplevel->window, (GdkEventMask)(gdk_window_get_events(toplevel->window) |
                                                               GDK_VISIBILITY_NOTIFY_MASK | GDK_STRUCTURE_MASK));
    // The handlers are connected before the window is shown, so its first map-event is not missed.
    gulong m = g_signal_connect(toplevel, "map-event", G_CALLBACK(on_map), nullptr);
    gulong v = g_signal_connect(toplevel, "visibility-notify-event", G_CALLBACK(on_visibility), nullptr);
    gulong x = g_signal_connect_after(area, "expose_event", G_CALLBACK(count_expose), nullptr);
    gtk_widget_show_all(toplevel);
    gdk_window_raise(toplevel->window);
    pump_until([] { return mapped; });
    // A window that was already unobscured may send no visibility event; the wait then lapses
    // after a second and the code goes on.
    pump_until([] { return unobscured; }, 1000);
    // The count is taken after the window has come up, so the exposes of its appearance do not
    // pass for the one forced here.
    int before = exposes;
    gtk_widget_queue_draw(area);
    pump_until([&] { return exposes > before; });
    g_signal_handler_disconnect(toplevel, m);
    g_signal_handler_disconnect(toplevel, v);
    g_signal_handler_disconnect(area, x);
}

std::vector<uint8_t> read_screen(GtkWidget* area, int w, int h) {
    std::vector<uint8_t> out((size_t)w * h * 3);
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, area->window, nullptr, 0, 0, 0, 0, w, h);
    // An empty result means the screen could not be read; callers can tell it by its size.
    if (!pb) return {};
    const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) memcpy(&out[((size_t)y * w + x) * 3], p + y * stride + x * channels, 3);
    g_object_unref(pb);
    return out;
}

void expect_screen_equals_view(GtkWidget* area, const Canvas& canvas) {
    // The area shows the canvas's shown part (the whole view when it has none), from its
    // top-left; the buffer holds the blocks that cover it.
    const int z = canvas.zoom, view_w = canvas.width * z, view_h = canvas.height * z;
    const bool part = canvas.shown_w > 0;
    const int x0 = part ? canvas.shown_x : 0, y0 = part ? canvas.shown_y : 0;
    // The shown part can reach past the view's edge: with view_w 400, x0 300 and shown_w 150, just
    // 100 columns are compared.
    const int w = std::min(part ? canvas.shown_w : view_w, view_w - x0);
    const int h = std::min(part ? canvas.shown_h : view_h, view_h - y0);
    std::vector<uint8_t> screen = read_screen(area, w, h);
    // This must hold before the loop indexes screen, which is empty after a failed read.
    ASSERT_EQ(screen.size(), (size_t)w * h * 3);
    const CanvasRect held = COMMON_VIEW_HELD(&canvas);
    const size_t stride = (size_t)held.w * z * 3;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // held counts canvas pixels, while x0 and x count view pixels, hence the factor z.
            // With z 4, held.x 2 and x0 10, screen column 0 is buffer column 10 - 8 = 2, at byte 6
            // of its row.
            const uint8_t* v = canvas.view + (size_t)(y0 + y - held.y * z) * stride + (size_t)(x0 + x - held.x * z) * 3;
            ASSERT_EQ(0, memcmp(&screen[((size_t)y * w + x) * 3], v, 3))
                << "view pixel " << x0 + x << "," << y0 + y << " at " << canvas.width << "x" << canvas.height
                << " zoom " << z;
        }
}

std::string x_title(GtkWidget* toplevel) {
    char* name = nullptr;
    XFetchName(GDK_WINDOW_XDISPLAY(toplevel->window), GDK_WINDOW_XID(toplevel->window), &name);
    std::string out = name ? name : "";
    if (name) XFree(name);
    return out;
}

std::string status_label_line(int n) {
    std::string text = editor.status_label ? gtk_label_get_text(GTK_LABEL(editor.status_label)) : "";
    // Each round cuts off one line: for "a\nb\nc" and n 2, "c" is left. With n 3 no newline
    // remains for the last round, so the result is empty.
    for (; n > 0; n--) {
        const size_t end = text.find('\n');
        if (end == std::string::npos) return "";
        text.erase(0, end + 1);
    }
    return text.substr(0, text.find('\n'));
}

// Return pressed and released on a dialog through the X server: its focused button answers.
static void press_return(GtkWidget* dialog) {
    gdk_test_simulate_key(dialog->window, -1, -1, GDK_Return, (GdkModifierType)0, GDK_KEY_PRESS);
    gdk_test_simulate_key(dialog->window, -1, -1, GDK_Return, (GdkModifierType)0, GDK_KEY_RELEASE);
    drain();
}

// A message dialog's text.
static std::string dialog_text(GtkWidget* dialog) {
    gchar* text = nullptr;
    // The property comes back as a newly allocated copy, which is freed once its text is in the
    // string.
    g_object_get(dialog, "text", &text, nullptr);
    const std::string shown = text ? text : "";
    g_free(text);
    return shown;
}

std::string answer_message() {
    if (!pump_until([] { return message_dialog && GTK_WIDGET_MAPPED(message_dialog); })) return "";
    // The text is read before Return is pressed, since closing the message sets message_dialog to
    // null.
    const std::string shown = dialog_text(message_dialog);
    GtkWidget* dialog = message_dialog;
    press_return(dialog);
    EXPECT_TRUE(pump_until([] { return message_dialog == nullptr; })) << "OK did not close the message";
    return shown;
}

bool answer_discard(bool ok) {
    if (!pump_until([] { return discard_dialog && GTK_WIDGET_MAPPED(discard_dialog); })) return false;
    // Focus the button to press, then Return.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(discard_dialog),
                                                             ok ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT));
    press_return(discard_dialog);
    // This dialog is hidden, not cleared like the other two, so its pointer is still used after
    // the answer.
    return pump_until([] { return !GTK_WIDGET_VISIBLE(discard_dialog); });
}

bool answer_question(int response) {
    if (!pump_until([] { return question_dialog && GTK_WIDGET_MAPPED(question_dialog); })) return false;
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(question_dialog), response);
    // A response the question has no button for returns false and leaves the question open.
    if (!button) return false;
    gtk_widget_grab_focus(button);
    press_return(question_dialog);
    return pump_until([] { return question_dialog == nullptr; });
}

std::string question_text() {
    if (!pump_until([] { return question_dialog && GTK_WIDGET_MAPPED(question_dialog); })) return "";
    return dialog_text(question_dialog);
}

void view_origin(GtkWidget* area, gint* ox, gint* oy) {
    gdk_window_get_origin(area->window, ox, oy);
    int x = 0, y = 0, w = 0, h = 0;
    // The scroll position is taken off the window's origin: with the area at root x 500 and
    // scrolled by 120, ox becomes 380, and view pixel 130 lies at 510. The origin can thus lie
    // left of or above the area.
    VIEW_AREA_SHOWN(area, &x, &y, &w, &h);
    *ox -= x;
    *oy -= y;
}
