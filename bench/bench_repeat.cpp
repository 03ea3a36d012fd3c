// What a counted insertion costs on a large screen (200 rows of 500
// columns): N i<Tab><Esc> on a line of one character, the copies making
// one line taller than the window, and N onew<Esc>, a line each; then the
// largest count stopped part way by an interrupt that comes at a known
// moment, and how long the editor takes to answer it.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_setup.h"
#include "console/keys.h"
#include "core/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "tests/harness/memconsole.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 200; // the window, status row included
constexpr int COLUMNS = 500;

void open_one_line() {
    Window *w = open_screen_on(ROWS, COLUMNS, buffer_of_lines(1, [](int64_t) { return u16("x"); }));
    keep_cursor_visible(w);
    redraw_screen();
}

void type_text(const std::string &keys) {
    for (char k : keys) dispatch_event(InputEvent{EVENT_KEY, static_cast<unsigned char>(k)});
}

// The keys up to the Escape, then the Escape, which makes the copies: its
// time in seconds.
double escape_seconds(const std::string &keys) {
    type_text(keys);
    auto t0 = Clock::now();
    dispatch_event(InputEvent{EVENT_KEY, KEY_ESCAPE});
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

size_t line_length() { return wstr_len(current_window->cursor->line->text); }

void counted(const char *what, const std::string &insertion, long long n) {
    open_one_line();
    double s = escape_seconds(std::to_string(n) + insertion);
    uint32_t lines = line_number(last_line(current_buffer));
    std::printf("%9lld %-10s %10.2f ms  %8.1f ns a copy  (%u lines, the cursor's of %zu units)\n", n, what, s * 1e3,
                s * 1e9 / static_cast<double>(n), lines, line_length());
    close_all_windows();
}

void stopped(const char *what, const std::string &insertion, double after) {
    open_one_line();
    type_text("2147483647" + insertion);
    mem_interrupt_after(after);
    auto t0 = Clock::now();
    dispatch_event(InputEvent{EVENT_KEY, KEY_ESCAPE});
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    mem_interrupt_after(-1);
    uint32_t lines = line_number(last_line(current_buffer));
    std::printf("2147483647 %-10s stopped after %4.0f ms: answered in %7.2f ms, %u lines, the cursor's of %zu units, "
                "\"%s\"\n",
                what, after * 1e3, (s - after) * 1e3, lines, line_length(), mem_row(mem_screen, ROWS - 1).c_str());
    close_all_windows();
}

} // namespace

int main() {
    std::printf("counted insertions on a screen of %d rows of %d columns\n", ROWS, COLUMNS);
    for (long long n : {1000LL, 20000LL, 100000LL, 1000000LL, 10000000LL}) counted("i<Tab>", "i\t", n);
    for (long long n : {1000LL, 20000LL, 100000LL, 1000000LL}) counted("onew", "onew", n);
    for (double after : {0.05, 0.2, 1.0, 3.0}) {
        stopped("i<Tab>", "i\t", after);
        stopped("onew", "onew", after);
    }
    return 0;
}
