// The window list in screen order.
#pragma once

#include <cstdint>

struct Window;
struct Buffer;
struct ScreenDriver;

extern int32_t window_count;

Window *new_window(Window *above, Window *below);
Window *new_screen_window(ScreenDriver *driver);
void free_window(Window *window);
void attach_buffer(Window *window, Buffer *buffer);
void detach_buffer(Window *window);
// The new window takes the lower half and has no buffer yet; null for a
// window below 4 rows or when memory runs out.
Window *split_window(Window *window);
Window *next_window(Window *window);
// From window on in next_window order, the first whose buffer holds the
// file, its name compared as the system compares names; null when none has.
Window *find_window(Window *window, const char16_t *name);
// Moves the border below window down (n > 0) or up (n < 0), taking rows from
// windows further away when the neighbour is at "minrows"; answers the rows
// moved, signed like n.
int move_border(Window *window, int n);
// Makes the window n rows taller or shorter, as far as "minrows" allows.
void resize_window(Window *window, int n);
void redraw_buffer_windows(Buffer *buffer);
// Whether the argument list may still open a window ("autosplit").
bool autosplit_allows();
