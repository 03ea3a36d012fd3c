// A screen of windows over the in-memory console, and buffers built by hand,
// for the tests of the display's row measures, cursor and window list.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/model.h"

// Lines linked and numbered as the change primitives leave them.
inline Buffer *make_buffer(const std::vector<std::u16string> &lines) {
    Buffer *b = new_buffer();
    Line *last = b->head;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line *l = i == 0 ? b->first : new_line(1);
        grow_line(l, static_cast<int32_t>(lines[i].size()));
        wstr_copy(l->text, lines[i].c_str());
        l->prev = last;
        last->next = l;
        l->number = static_cast<uint32_t>(i + 1);
        last = l;
    }
    last->next = b->tail;
    b->tail->prev = last;
    b->first = b->head->next;
    return b;
}

// Lines "1", "2", ... "n".
inline Buffer *numbered_buffer(int n) {
    std::vector<std::u16string> lines;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i);
        lines.emplace_back(s.begin(), s.end());
    }
    return make_buffer(lines);
}

class WindowTest : public ::testing::Test {
  protected:
    // rows is the window's height, status row included; the console has one
    // row more, which the editor leaves alone.
    void open_screen(int rows, int columns) {
        std::setlocale(LC_ALL, "C.UTF-8");
        mem_screen_reset(mem_screen, rows + 1, columns);
        ConsoleInit();
        console_driver.insert_text = nullptr;
        console_driver.rows = console_rows;
        console_driver.columns = console_columns;
        param_init();
        UnicodeInit();
        message_state = 0xffff;
        input_state = STATE_NORMAL;
        window_count = 0;
        window = new_screen_window(&console_driver);
        current_window = window;
    }

    void show(Buffer *b, Window *w = nullptr) {
        if (!w) w = window;
        buffers.push_back(b);
        attach_buffer(w, b);
        if (w == window) current_buffer = b;
    }

    void TearDown() override { close_screen(); }

    void close_screen() {
        Window *w = current_window;
        while (w && w->prev) w = w->prev;
        while (w) {
            Window *below = w->next;
            free_window(w);
            w = below;
        }
        for (Buffer *b : buffers) free_buffer(b);
        buffers.clear();
        current_window = nullptr;
        current_buffer = nullptr;
        window_count = 0;
        message_state = 0;
        input_state = STATE_NORMAL;
    }

    std::string row(int r) const { return mem_row(mem_screen, r); }
    std::string status(const Window *w = nullptr) const { return row((w ? w : window)->last_row); }

    Window *window = nullptr;
    std::vector<Buffer *> buffers;
};
