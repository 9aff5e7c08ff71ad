// Small GTK helpers every window uses: drawing part of a canvas's view buffer onto a drawing
// area, file dialogs, and connecting a handler without user data.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"

// Copies view pixels vx .. vx + vw - 1, vy .. vy + vh - 1 of the canvas's view buffer to the
// same place on the widget's window (nothing while the widget or the view does not exist).
void VIEW_DRAW_RECT(GtkWidget* widget, const Canvas* canvas, int vx, int vy, int vw, int vh);
// A hidden file selection dialog with the title, its OK and Cancel buttons connected, and
// closing it through the window manager only hiding it.
GtkWidget* VIEW_FILE_DIALOG(const char* title, GCallback ok, GCallback cancel);
// A vertical or horizontal box with no spacing and a border of 1 pixel, as the windows lay
// out their menu bar and drawing area.
GtkWidget* VIEW_BOX(bool vertical);
// Connects a signal handler with no user data, not swapped, not after.
void VIEW_CONNECT(gpointer object, const char* signal, GCallback handler);
// Shows (show 1) or hides a top-level window and stores which in *shown. Hiding a shown
// window keeps its position in origin first: a hidden window's position can no longer be
// asked. Nothing without the window.
void VIEW_SET_WINDOW_SHOWN(GtkWidget* window, int32_t* shown, int32_t* origin, int show);
