// The screen every benchmark measures: one window over the in-memory
// console, showing a buffer built by hand.
#pragma once

#include "tests/harness/screen_setup.h"

// w shows b, which becomes the buffer the keys edit.
inline void show_buffer(Window *w, Buffer *b) {
    attach_buffer(w, b);
    current_buffer = b;
}

// rows is the window's height, status row included.
inline Window *open_screen_on(int rows, int columns, Buffer *b) {
    Window *w = open_mem_screen(rows, columns);
    show_buffer(w, b);
    return w;
}
