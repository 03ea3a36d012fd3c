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
Window *next_window(Window *window);
void redraw_buffer_windows(Buffer *buffer);
