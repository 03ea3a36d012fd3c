// The editor's screen over the in-memory console, and buffers built by hand,
// as the unit tests and the benchmarks set them up (no test library here).
#pragma once

#include <clocale>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/model.h"

// ASCII text as the editor holds it.
inline std::u16string u16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// A buffer of count lines, line i (from 1) holding text_of(i).
template <typename TextOf> Buffer *buffer_of_lines(int64_t count, TextOf text_of) {
    Buffer *b = new_buffer();
    LineChain chain = {};
    for (int64_t i = 1; i <= count; ++i) {
        std::u16string text = text_of(i);
        Line *l = new_line(static_cast<int32_t>(text.size()) + 1);
        wstr_copy(l->text, text.c_str());
        chain_append(&chain, l);
    }
    if (chain.first) replace_all_lines(b, chain.first);
    return b;
}

// A screen of one window, without a buffer yet.  rows is the window's
// height, status row included; the console has one row more, which the
// editor leaves alone.
inline Window *open_mem_screen(int rows, int columns) {
    std::setlocale(LC_ALL, "C.UTF-8");
    mem_screen_reset(mem_screen, rows + 1, columns);
    ConsoleInit();
    console_driver.insert_text = nullptr;
    console_driver.rows = console_rows;
    console_driver.columns = console_columns;
    reset_editor_state();
    UnicodeInit();
    message_state = MS_ALL;
    Window *w = new_screen_window(&console_driver);
    current_window = w;
    return w;
}

// Frees every window and every buffer that no window shows any more, with
// its names, as the editor's own commands leave them.
inline void close_all_windows() {
    Window *w = current_window;
    while (w && w->prev) w = w->prev;
    while (w) {
        Window *below = w->next;
        Buffer *b = w->buffer;
        free_window(w);
        if (b && b->nwindows == 0) {
            free_mem(b->filename);
            free_mem(b->preserve_name);
            free_buffer(b);
        }
        w = below;
    }
    current_window = nullptr;
    current_buffer = nullptr;
    window_count = 0;
    message_state = 0;
}
