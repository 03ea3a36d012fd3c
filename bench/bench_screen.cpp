// How much the screen update sends to the console while moving through a
// large file: characters drawn, cursor moves, clears and band scrolls, per
// line scrolled and per page, against a full redraw.  The in-memory console
// counts what a terminal would be sent.  Also how many lines are measured
// from their start (display/layout.h) per step: the screen's own building
// of its rows is not counted.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "bench/bench_setup.h"
#include "console/console.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/layout.h"
#include "display/screen.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/model.h"

namespace {

constexpr int ROWS = 24; // the window, status row included
constexpr int COLUMNS = 80;
constexpr int LINES = 100000;
constexpr int STEPS = 1000;

// Rough terminal costs of the control operations, in bytes: "\e[rr;ccH",
// "\e[K", and a scroll region set, the scroll and the region reset.
constexpr long long MOVE_BYTES = 8;
constexpr long long CLEAR_BYTES = 3;
constexpr long long SCROLL_BYTES = 20;

struct Traffic {
    long long chars, moves, clears, scrolls, measured;
};

Traffic now() {
    return {mem_screen->chars_drawn, mem_screen->cursor_moves, mem_screen->clears, mem_screen->band_scrolls,
            layout_counts.lines};
}

Traffic since(const Traffic &t) {
    Traffic n = now();
    return {n.chars - t.chars, n.moves - t.moves, n.clears - t.clears, n.scrolls - t.scrolls, n.measured - t.measured};
}

long long bytes(const Traffic &t) {
    return t.chars + t.moves * MOVE_BYTES + t.clears * CLEAR_BYTES + t.scrolls * SCROLL_BYTES;
}

// Text of varied length, one line in fifty longer than a row, as source
// code is.
std::u16string line_text(int i) {
    std::string s = "line " + std::to_string(i) + ":";
    int words = 1 + (i * 7) % 9;
    if (i % 50 == 0) words += 12;
    for (int k = 0; k < words; k++) s += " word" + std::to_string((i + k) % 97);
    return u16(s);
}

Buffer *big_buffer() {
    return buffer_of_lines(LINES, [](int64_t i) { return line_text(static_cast<int>(i)); });
}

// What the dispatcher does after a key that moved the cursor.
void settle(Window *w) {
    keep_cursor_visible(w);
    compute_cursor(w);
    place_cursor(w);
}

void start_at_top(Window *w) {
    w->top = w->buffer->first;
    set_cursor(w, w->buffer->first, 0);
    redraw_screen();
    compute_cursor(w);
}

void report(const char *what, const Traffic &t, long long units, const char *unit, double seconds) {
    double n = static_cast<double>(units);
    std::printf("%-30s chars/%-6s %7.1f  moves %6.1f  clears %5.1f  scrolls %4.2f  ~bytes %8.1f  measured %6.2f  "
                "%7.2f us\n",
                what, unit, static_cast<double>(t.chars) / n, static_cast<double>(t.moves) / n,
                static_cast<double>(t.clears) / n, static_cast<double>(t.scrolls) / n,
                static_cast<double>(bytes(t)) / n, static_cast<double>(t.measured) / n, seconds * 1e6 / n);
}

// Per step, or per line the view moved (the first steps of a cursor walk
// move no line).
enum Per { PER_STEP, PER_LINE_SCROLLED };

template <typename F> void measure(const char *what, Window *w, Per per, const char *unit, F step) {
    start_at_top(w);
    uint32_t top = line_number(w->top);
    Traffic t = now();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < STEPS; i++) step(w);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long long units = per == PER_STEP ? STEPS : static_cast<long long>(line_number(w->top) - top);
    report(what, since(t), units > 0 ? units : 1, unit, seconds);
}

Line *forward(Line *l, int n) {
    for (; n > 0 && line_number(line_next(l)) != TAIL_NUMBER; n--) l = line_next(l);
    return l;
}

} // namespace

int main() {
    Window *w = open_screen_on(ROWS, COLUMNS, big_buffer());
    int page = static_cast<int>(w->rows) - 1;
    std::printf("%d lines, %dx%d window, %d steps each\n", LINES, COLUMNS, ROWS, STEPS);

    measure("full redraw (redraw_screen)", w, PER_STEP, "redraw", [](Window *win) {
        redraw_screen();
        compute_cursor(win);
    });
    // Up and down inside the window: nothing scrolls and nothing is redrawn.
    measure("cursor down and up in view", w, PER_STEP, "step", [](Window *win) {
        static int step = 0;
        Line *l = win->cursor->line;
        set_cursor(win, ++step % 40 < 20 ? forward(l, 1) : line_prev(l), 0);
        settle(win);
    });
    measure("cursor down 1 line", w, PER_LINE_SCROLLED, "line", [](Window *win) {
        set_cursor(win, forward(win->cursor->line, 1), 0);
        settle(win);
    });
    measure("cursor down a page", w, PER_STEP, "page", [page](Window *win) {
        set_cursor(win, forward(win->cursor->line, page), 0);
        settle(win);
    });
    measure("scroll_forward_lines 1", w, PER_LINE_SCROLLED, "line", [](Window *win) {
        scroll_forward_lines(win, 1);
        redraw_window(win);
    });
    // Forward a page keeping two lines of context, as ^F does.
    measure("scroll_forward_lines page-2", w, PER_STEP, "page", [page](Window *win) {
        scroll_forward_lines(win, page - 2);
        set_cursor(win, win->top, 0);
        redraw_window(win);
        compute_cursor(win);
    });
    return 0;
}
