// Small GTK helpers every window uses: drawing part of a canvas's view buffer onto a drawing
// area, file dialogs, connecting a handler without user data, and the one rule for a
// window's size and place on the screen's work area.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"

// Copies view pixels vx .. vx + vw - 1, vy .. vy + vh - 1 of the canvas's view buffer, as far
// as it holds them, to where they show on the widget's window (which shows the canvas's shown
// part); nothing while the widget or the view does not exist.
void VIEW_DRAW_RECT(GtkWidget* widget, const Canvas* canvas, int vx, int vy, int vw, int vh);
// A hidden file selection dialog with the title, its OK and Cancel buttons connected, and
// closing it through the window manager only hiding it.
GtkWidget* VIEW_FILE_DIALOG(const char* title, GCallback ok, GCallback cancel);
// A vertical or horizontal box with no spacing and a border of 1 pixel, as the windows lay
// out their menu bar and drawing area.
GtkWidget* VIEW_BOX(bool vertical);
// Connects a signal handler with no user data, not swapped, not after.
void VIEW_CONNECT(gpointer object, const char* signal, GCallback handler);
// The input handlers of a window that shows a canvas: its drawing area's expose and pointer
// events, and the window's keys. A null one is not connected.
struct ViewInput {
    GCallback expose, press, release, motion, leave, key_press, key_release;
};
void VIEW_CONNECT_INPUT(GtkWidget* area, GtkWidget* window, const ViewInput& input);
// Shows (show 1) or hides a top-level window and stores which in *shown. Hiding a shown
// window keeps its position in origin first: a hidden window's position can no longer be
// asked. Nothing without the window.
void VIEW_SET_WINDOW_SHOWN(GtkWidget* window, int32_t* shown, int32_t* origin, int show);

// The screen's work area (the part not taken by panels), or the whole screen when the window
// manager does not say.
GdkRectangle VIEW_WORK_AREA();
// Where a window of outer size width x height (its frame included) may go, given its wanted
// top-left corner: moved the least so that the whole window lies on the area, and where it is
// larger than the area, its top-left corner (the title bar) at the area's edge.
void VIEW_KEEP_ON_AREA(const GdkRectangle& area, int width, int height, int32_t* x, int32_t* y);
// Moves a window to origin (x, y), first put on the work area by VIEW_KEEP_ON_AREA at the
// size the window will have; origin gets the place used. Every window's place from the
// configuration file goes through here. From then on, whenever the window is shown or its
// size changes while it is on the screen, it is moved as little as keeps it on the work area.
void VIEW_PLACE_WINDOW(GtkWidget* window, int32_t* origin);
// Sizes a resizable window whose view lies in `scrolled` to show all of the view without
// scroll bars, but never larger than the work area less room for the window manager's frame
// (the rest scrolls); a shown window is then moved as little as keeps it on the work area, so
// that its title bar and the status line under the view stay on the screen.
void VIEW_FIT_WINDOW(GtkWidget* window, GtkWidget* scrolled);
