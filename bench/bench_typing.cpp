// What one typed key costs in insert mode on a large file: 10,000 characters
// typed through the dispatcher into the middle of a 1,000,000-line buffer,
// as lines of 60 characters ended by Enter, timed apart from the Enters.
// Also what the screen update sends per key (the in-memory console counts
// what a terminal would be sent).
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/screen.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "text/model.h"

namespace {

constexpr int ROWS = 24; // the window, status row included
constexpr int COLUMNS = 80;
constexpr int LINES = 1000000;
constexpr int CHARACTERS = 10000;
constexpr int LINE_LENGTH = 60;

using Clock = std::chrono::steady_clock;

Buffer *big_buffer() {
    return buffer_of_lines(LINES, [](int64_t i) {
        std::string s = "line " + std::to_string(i) + " of the text";
        return std::u16string(s.begin(), s.end());
    });
}

Window *open_screen() {
    Window *w = open_mem_screen(ROWS, COLUMNS);
    Buffer *b = big_buffer();
    attach_buffer(w, b);
    current_buffer = b;
    return w;
}

struct Tally {
    long long keys = 0;
    double seconds = 0;
    long long chars_drawn = 0;
    long long moves = 0;
};

void key(int32_t k, Tally *t) {
    long long chars = mem_screen->chars_drawn;
    long long moves = mem_screen->cursor_moves;
    auto t0 = Clock::now();
    dispatch_event(InputEvent{EVENT_KEY, k});
    t->seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    t->keys++;
    t->chars_drawn += mem_screen->chars_drawn - chars;
    t->moves += mem_screen->cursor_moves - moves;
}

void report(const char *what, const Tally &t) {
    double n = t.keys > 0 ? static_cast<double>(t.keys) : 1.0;
    std::printf("%-28s %6lld keys  %9.2f us/key  chars drawn/key %6.1f  cursor moves/key %5.2f\n", what, t.keys,
                t.seconds * 1e6 / n, static_cast<double>(t.chars_drawn) / n, static_cast<double>(t.moves) / n);
}

// Typing into the middle of a line: the rest of the line moves right.
void type_text(bool mid_line, Tally *typed, Tally *enters) {
    Tally ignored;
    key(mid_line ? u'I' : u'o', &ignored);
    for (int i = 0; i < CHARACTERS; i++) {
        if (i > 0 && i % LINE_LENGTH == 0) key(13, enters);
        key(static_cast<char16_t>(u'a' + i % 26), typed);
    }
    key(27, &ignored);
}

} // namespace

int main() {
    Window *w = open_screen();
    std::printf("%d lines, %dx%d window, %d characters typed in lines of %d\n", LINES, COLUMNS, ROWS, CHARACTERS,
                LINE_LENGTH);
    auto t0 = Clock::now();
    set_cursor(w, line_at(w->buffer, LINES / 2), 0);
    keep_cursor_visible(w);
    compute_cursor(w);
    redraw_screen();
    std::printf("%-28s %9.2f ms\n", "to the middle and draw",
                std::chrono::duration<double>(Clock::now() - t0).count() * 1e3);

    Tally typed, enters;
    type_text(false, &typed, &enters);
    report("characters on new lines", typed);
    report("Enter", enters);

    Tally mid, mid_enters;
    type_text(true, &mid, &mid_enters);
    report("characters before text", mid);
    report("Enter before text", mid_enters);

    Tally u;
    auto t1 = Clock::now();
    key(u'u', &u);
    std::printf("%-28s %9.2f ms\n", "undo of the last insertion",
                std::chrono::duration<double>(Clock::now() - t1).count() * 1e3);
    return 0;
}
