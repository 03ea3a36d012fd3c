// The windows that show one buffer, for the change code that keeps their
// cursors and tops valid.
#pragma once

#include "display/windows.h"
#include "text/model.h"

// Every window on start's buffer, start first.
template <typename Fn> void each_buffer_window(Window *start, Fn fn) {
    Buffer *buffer = start->buffer;
    Window *w = start;
    do {
        if (w->buffer == buffer) fn(w);
        w = next_window(w);
    } while (w && w != start);
}
