// Helpers for the Editor window's tool, command and file tests: the program started with
// its windows apart, real pointer and key events through XTEST, and the tile's, the sheet's,
// the Tiled View's and the screen's pixels.
#pragma once
// gtest (through gui_support.h) before Xlib, whose macros clash with its names.
#include "document/document.h"
#include "gui/gui_support.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "support/test_canvas.h"

// Starts the program with the Memory, Editor, Tiled View and Palette windows apart, the
// pointer away from all of them, and waits until the Editor window is on screen.
std::string start_editor(const char* extra_config = "");

// Real pointer and keys. Positions are tile pixels (the middle of the pixel's block).
void pointer_to(int tx, int ty);
void pointer_away();
void press(int button);
void release(int button);
void click(int tx, int ty, int button = 1);
void key_down(KeySym key);
void key_up(KeySym key);
void key_tap(KeySym key, KeySym modifier = 0);

// Activates a menu item of the Editor window (radio items through set_active, as a user's
// choice does).
void activate_item(const char* path);
inline void choose_tool(const char* path) { activate_item(path); }

// The program started as start_editor starts it, with the Tiled View on screen and raised.
// Returns its folder.
std::string start_tiled(const char* extra_config = "");
// Real pointer events on the Tiled View, at the middle of plane point (px, py); activates a
// Tiled View menu item.
void tiled_pointer_to(int px, int py);
void tiled_click(int px, int py, int button = 1);
void tiled_activate(const char* path);

// Pixels: the tile's (x, y); the sheet's, with (x, y) relative to the tile's origin.
uint8_t* tile_px(int x, int y);
uint8_t* sheet_px(int x, int y);
// Whether the Tiled View's view buffer (held whole) shows colour at tiled-canvas pixel (x, y):
// its block there is what rendering that colour there gives.
bool tiled_shows(int x, int y, const uint8_t* colour);
// What the X server shows of the Tiled View's area after a full expose, RGB.
std::vector<uint8_t> tiled_screen();
std::vector<uint8_t> tile_pixels();
std::vector<uint8_t> sheet_tile_pixels();

// Writes a tile pixel directly (no snapshot, no document.modified mark) and brings every view up to date.
void paint_tile(int x, int y, const uint8_t* colour);
// Makes the tile white, likewise.
void clear_tile();
// A white canvas of the tile's size and view mode, for drawing the expected result.
OwnedCanvas white_reference();

// The zoom x zoom view block of tile pixel (x, y): on screen, in the view buffer, as the
// renderer shows `colour` there, and flat in the colour's R, G, B (a preview block).
std::vector<uint8_t> screen_block(int x, int y);
std::vector<uint8_t> view_block(int x, int y);
std::vector<uint8_t> rendered(const uint8_t* colour, int x, int y);
std::vector<uint8_t> rendered_flat(const uint8_t* colour);

// Redraws the Editor window and waits until its label shows the label text.
void wait_label();
