// Message, confirmation and file dialog helpers of the file commands.
#include "app/dialogs.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "canvas/report.h"
#include "document/document.h"
#include "memory/memory.h"

// Puts up the modal dialogs without waiting in them: a function that asks stores what comes next
// in a file-level pointer, shows its dialog and returns, and the response handler later takes that
// pointer and calls it. A caller must therefore put whatever depends on the answer into the
// function it passes. The discard dialog is built once and hidden between uses, while message and
// question dialogs are built anew and destroyed. The replace and size questions both go through
// DIALOG_ASK, so they share its single slot.
GtkWidget* message_dialog = nullptr;
GtkWidget* discard_dialog = nullptr;
GtkWidget* question_dialog = nullptr;
static void (*pending)() = nullptr;  // what OK in the discard question goes on with
static void (*answer_pending)(int) = nullptr;  // what the question asked now goes on with

// The name after path's last '/', as GTK text: a name whose bytes are not UTF-8 is shown
// through GLib's display conversion. Free with g_free.
static gchar* display_file_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return g_filename_display_name(slash ? slash + 1 : path);
}

void DIALOG_MESSAGE(GtkWidget* parent, const char* text) {
    GtkWindow* over = parent ? GTK_WINDOW(parent) : nullptr;
    // One at a time: a new failure replaces the message still shown.
    if (message_dialog) gtk_widget_destroy(message_dialog);
    message_dialog = gtk_message_dialog_new(over, (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    // Closing the window also arrives as a response, so this one handler covers both OK and the
    // close button.
    g_signal_connect(message_dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    // Sets message_dialog back to null when the widget goes; otherwise the next message would
    // destroy a widget that no longer exists.
    g_signal_connect(message_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &message_dialog);
    gtk_widget_show_all(message_dialog);
}

void DIALOG_SHOW_FAILURE(GtkWidget* parent) {
    const char* line = COMMON_SHOWN_FAIL();
    // The line may name a path, whose bytes need not be UTF-8: GTK is given its display form.
    gchar* shown = g_filename_display_name(line[0] ? line : "The operation failed.");
    DIALOG_MESSAGE(parent, shown);
    g_free(shown);
}

// Clears pending before calling proceed, so that proceed may itself ask to discard: with pending
// still set, DIALOG_ASK_DISCARD would drop that request.
static void discard_response(GtkWidget* dialog, gint response) {
    gtk_widget_hide(dialog);
    void (*proceed)() = pending;
    pending = nullptr;
    if (response == GTK_RESPONSE_ACCEPT && proceed) proceed();
}

// Closing the window counts as Cancel. If the dialog has already sent a response for the close,
// this second pass finds pending null and runs nothing.
static gboolean hide_discard(GtkWidget* dialog) {
    discard_response(dialog, GTK_RESPONSE_REJECT);
    return TRUE;  // kept for the next question
}

static void create_discard_dialog() {
    discard_dialog = gtk_dialog_new_with_buttons("Discard unsaved changes?", GTK_WINDOW(MEMORY_TOPLEVEL()),
                                                 GTK_DIALOG_MODAL, "gtk-ok", GTK_RESPONSE_ACCEPT, "gtk-cancel",
                                                 GTK_RESPONSE_REJECT, nullptr);
    gtk_container_add(GTK_CONTAINER(GTK_DIALOG(discard_dialog)->vbox), gtk_label_new("Discard unsaved changes?"));
    g_signal_connect(discard_dialog, "response", G_CALLBACK(discard_response), nullptr);
    g_signal_connect(discard_dialog, "delete_event", G_CALLBACK(hide_discard), nullptr);
    g_signal_connect(discard_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &discard_dialog);
}

void DIALOG_ASK_DISCARD(void (*proceed)()) {
    if (document.modified != 1) {
        proceed();
        return;
    }
    // A non-null pending marks the question as being asked, since the dialog itself outlives its
    // answer.
    if (pending) return;
    if (!discard_dialog) create_discard_dialog();
    pending = proceed;
    gtk_widget_show_all(discard_dialog);
}

void DIALOG_SET_FILE_NAME(GtkWidget* file_dialog, const char* path) {
    if (!file_dialog || !path) return;
    std::string name = path;
    while (!name.empty()) {
        // The conversion is only a test: its result is freed, and the selection is given the
        // path's own bytes.
        if (gchar* utf8 = g_filename_to_utf8(name.c_str(), -1, nullptr, nullptr, nullptr)) {
            g_free(utf8);
            gtk_file_selection_set_filename(GTK_FILE_SELECTION(file_dialog), name.c_str());
            return;
        }
        // Up to the folder holding the last part, with its '/'.
        const size_t slash = name.find_last_of('/', name.size() >= 2 ? name.size() - 2 : 0);
        if (slash == std::string::npos) return;
        // Each round drops one part and keeps the '/' before it. If X does not convert,
        // "/a/X/f.png" becomes "/a/X/" and then "/a/". The search starts at size - 2 to step over
        // a trailing '/'; finding that one again would leave the name unchanged and the loop
        // endless.
        name.erase(slash + 1);
    }
}

void DIALOG_SHOW_FILE(GtkWidget* file_dialog) {
    if (!file_dialog) return;
    gtk_widget_show(file_dialog);
    GtkWidget* entry = GTK_FILE_SELECTION(file_dialog)->selection_entry;
    gtk_widget_grab_focus(entry);
    // Comes after the focus, because taking focus can itself change an entry's selection.
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

static void question_response(GtkWidget* dialog, gint response) {
    void (*answer)(int) = answer_pending;
    answer_pending = nullptr;
    // Destroying the dialog resets question_dialog to null, so this must precede answer, which may
    // then ask a further question.
    gtk_widget_destroy(dialog);
    // A closed window gives one of GTK's negative response codes, which becomes ANSWER_CANCEL
    // here.
    const int given = response == ANSWER_FIRST || response == ANSWER_SECOND ? response : ANSWER_CANCEL;
    if (answer) answer(given);
}

void DIALOG_ASK(GtkWidget* parent, const char* title, const char* text, const char* first, const char* second,
                void (*answer)(int)) {
    if (question_dialog) return;
    GtkWindow* over = parent ? GTK_WINDOW(parent) : nullptr;
    question_dialog = gtk_message_dialog_new(over, (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text);
    gtk_window_set_title(GTK_WINDOW(question_dialog), title);
    GtkDialog* dialog = GTK_DIALOG(question_dialog);
    gtk_dialog_add_button(dialog, "gtk-cancel", ANSWER_CANCEL);
    if (second) gtk_dialog_add_button(dialog, second, ANSWER_SECOND);
    if (first) gtk_dialog_add_button(dialog, first, ANSWER_FIRST);
    // Return, or a closed window, never replaces anything.
    gtk_dialog_set_default_response(dialog, ANSWER_CANCEL);
    answer_pending = answer;
    g_signal_connect(question_dialog, "response", G_CALLBACK(question_response), nullptr);
    g_signal_connect(question_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &question_dialog);
    gtk_widget_show_all(question_dialog);
    // A focused button takes Return itself, so Cancel needs the focus as well as being the
    // default.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(dialog, ANSWER_CANCEL));
}

static void (*replace_pending)() = nullptr;  // what Replace goes on with

// Turns DIALOG_ASK's numbered answer into the plain call that DIALOG_ASK_REPLACE promises; any
// answer but ANSWER_FIRST just forgets proceed.
static void replace_answered(int answer) {
    void (*proceed)() = replace_pending;
    replace_pending = nullptr;
    if (answer == ANSWER_FIRST && proceed) proceed();
}

void DIALOG_ASK_REPLACE(GtkWidget* parent, const char* path, const char* detail, void (*proceed)()) {
    struct stat st;
    // A folder is not replaced: the write fails and says so.
    if (!path || stat(path, &st) != 0 || S_ISDIR(st.st_mode)) {
        proceed();
        return;
    }
    // Must be tested before replace_pending is set: DIALOG_ASK would ignore the new question, but
    // Replace in the one already open would then run the new proceed.
    if (question_dialog) return;
    gchar* name = display_file_name(path);
    std::string text = std::string("A file named \"") + name + "\" already exists. Replace it?";
    g_free(name);
    if (detail && detail[0]) text += std::string("\n\n") + detail;
    replace_pending = proceed;
    DIALOG_ASK(parent, "Replace File", text.c_str(), "Replace", nullptr, replace_answered);
}

void DIALOG_ASK_SIZE(GtkWidget* parent, const FileIdentity& file, const Canvas& canvas, const char* canvas_name,
                     void (*answer)(int)) {
    gchar* name = display_file_name(file.path);
    char* text = g_strdup_printf(
        "\"%s\" is %dx%d, and the %s (%dx%d) holds changes outside it.\n\n"
        "Keep the file's size (the changes outside it are not saved), or save the whole %s?",
        name, file.width, file.height, canvas_name, canvas.width, canvas.height, canvas_name);
    g_free(name);
    char* keep = g_strdup_printf("Keep %dx%d", file.width, file.height);
    char* whole = g_strdup_printf("Save %dx%d", canvas.width, canvas.height);
    // For a 64x64 file and a 128x128 canvas the buttons read "Keep 64x64" (ANSWER_FIRST) and "Save
    // 128x128" (ANSWER_SECOND). GTK copies the strings, so they can be freed while the question is
    // still on screen.
    DIALOG_ASK(parent, "Save Size", text, keep, whole, answer);
    g_free(text);
    g_free(keep);
    g_free(whole);
}
