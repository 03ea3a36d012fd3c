// What one typed key costs in insert mode on a large file: 10,000 characters
// typed through the dispatcher into the middle of a 1,000,000-line buffer,
// as lines of 60 characters ended by Enter, timed apart from the Enters.
// Also what the screen update sends per key (the in-memory console counts
// what a terminal would be sent), for keys typed alone and typed ahead (all
// of a line's keys waiting at once, as when pasted), and how many lines are
// laid out per key.  Last, keys on one line of 50,000,000 characters: $,
// then A, three characters and Escape.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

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
constexpr int LINES = 1000000;
constexpr int CHARACTERS = 10000;
constexpr int LINE_LENGTH = 60;

using Clock = std::chrono::steady_clock;

Buffer *big_buffer() {
    return buffer_of_lines(LINES, [](int64_t i) { return u16("line " + std::to_string(i) + " of the text"); });
}

struct Tally {
    long long keys = 0;
    double seconds = 0;
    long long chars_drawn = 0;
    long long moves = 0;
    long long lines_measured = 0;
    long long chars_walked = 0;
};

struct Before {
    long long chars, moves, lines, walked;
    Clock::time_point t0;
};

Before before() {
    return {mem_screen->chars_drawn, mem_screen->cursor_moves, layout_counts.lines, layout_counts.chars, Clock::now()};
}

void count(const Before &b, long long keys, Tally *t) {
    t->seconds += std::chrono::duration<double>(Clock::now() - b.t0).count();
    t->keys += keys;
    t->chars_drawn += mem_screen->chars_drawn - b.chars;
    t->moves += mem_screen->cursor_moves - b.moves;
    t->lines_measured += layout_counts.lines - b.lines;
    t->chars_walked += layout_counts.chars - b.walked;
}

void key(int32_t k, Tally *t) {
    Before b = before();
    dispatch_event(InputEvent{EVENT_KEY, k});
    count(b, 1, t);
}

// The keys all waiting in the console before the first is handled.
void keys_ahead(const std::vector<int32_t> &keys, Tally *t) {
    Before b = before();
    mem_type_ahead(keys.data(), static_cast<int>(keys.size()));
    for (int32_t k = mem_take_typed_key(); k >= 0; k = mem_take_typed_key()) dispatch_event(InputEvent{EVENT_KEY, k});
    count(b, static_cast<long long>(keys.size()), t);
}

void report(const char *what, const Tally &t) {
    double n = t.keys > 0 ? static_cast<double>(t.keys) : 1.0;
    std::printf("%-28s %6lld keys %9.2f us/key  drawn/key %6.1f  moves/key %5.2f  lines laid out/key %6.2f  "
                "chars walked/key %9.0f\n",
                what, t.keys, t.seconds * 1e6 / n, static_cast<double>(t.chars_drawn) / n,
                static_cast<double>(t.moves) / n, static_cast<double>(t.lines_measured) / n,
                static_cast<double>(t.chars_walked) / n);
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

// The same text with each line's characters arriving together, as when
// pasted; the Enters between the lines are typed alone and not counted.
void paste_text(Tally *typed) {
    Tally ignored;
    key(u'o', &ignored);
    std::vector<int32_t> line;
    for (int i = 0; i < CHARACTERS; i++) {
        if (i > 0 && i % LINE_LENGTH == 0) {
            keys_ahead(line, typed);
            line.clear();
            key(13, &ignored);
        }
        line.push_back(u'a' + i % 26);
    }
    keys_ahead(line, typed);
    key(27, &ignored);
}

void walk_down(Tally *alone, Tally *ahead) {
    for (int i = 0; i < 1000; i++) key(u'j', alone);
    for (int i = 0; i < 10; i++) keys_ahead(std::vector<int32_t>(100, u'j'), ahead);
}

// The file of the text above the file reading benchmarks: one line of
// 50,000,000 characters, ten letters six times and "abcdefg " over and over.
Buffer *long_line_buffer() {
    return buffer_of_lines(1, [](int64_t) {
        const std::u16string unit = u"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefg ";
        std::u16string text;
        text.reserve(50000000 + unit.size());
        while (text.size() < 50000000) text += unit;
        text.resize(50000000);
        return text;
    });
}

void long_line(Window *w) {
    Buffer *b = long_line_buffer();
    detach_buffer(w);
    show_buffer(w, b);
    Tally shown;
    Before start = before();
    keep_cursor_visible(w);
    redraw_screen();
    compute_cursor(w);
    place_cursor(w);
    count(start, 1, &shown);
    std::printf("one line of 50,000,000 characters:\n");
    report("first screen", shown);
    struct Step {
        const char *what;
        int32_t key;
    } steps[] = {{"$", u'$'}, {"A", u'A'}, {"x typed", u'x'}, {"y typed", u'y'}, {"z typed", u'z'}, {"Escape", 27}};
    for (const Step &s : steps) {
        Tally t;
        key(s.key, &t);
        report(s.what, t);
    }
}

} // namespace

int main() {
    Window *w = open_screen_on(ROWS, COLUMNS, big_buffer());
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

    Tally pasted;
    paste_text(&pasted);
    report("characters typed ahead", pasted);

    Tally down_alone, down_ahead;
    walk_down(&down_alone, &down_ahead);
    report("j typed alone", down_alone);
    report("j typed ahead", down_ahead);

    long_line(w);
    return 0;
}
