// What single keys cost on one long line, at three lengths each.  "(" from
// the end of a line of words, none or all of them starting with a capital
// (the sentence starts by default): the time grows with the length.  Y@@ on
// a line in a window of 3 columns, the yanked line run as keys: x's that
// delete a copy's characters one by one, or a's that append a's to it; and
// the line alone in its buffer, of a's or of words, run on itself.  A key
// brings the long line's measure up to date from its change on and draws
// only the rows in view, so that these times too grow with the length (what
// is left above that is the moving of the line's tail for each character).
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_setup.h"
#include "core/input.h"
#include "display/cursor.h"
#include "display/layout.h"
#include "display/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

Window *window_on(int columns, const std::u16string &text, int lines) {
    Window *w = open_screen_on(24, columns, buffer_of_lines(lines, [&](int64_t) { return text; }));
    keep_cursor_visible(w);
    redraw_screen();
    return w;
}

// Characters walked by the measures of lines since the last call: what the
// layout costs, apart from the text's own changes.
long long walked_since() {
    static LayoutCounts last = {0, 0};
    long long n = layout_counts.chars - last.chars;
    last = layout_counts;
    return n;
}

double keys_ms(const char16_t *keys) {
    auto t0 = Clock::now();
    for (const char16_t *k = keys; *k; ++k) dispatch_event(InputEvent{EVENT_KEY, *k});
    return std::chrono::duration<double>(Clock::now() - t0).count() * 1e3;
}

std::u16string words(int length, bool capital) {
    std::u16string s;
    while (static_cast<int>(s.size()) < length) s += capital ? u"Word " : u"word ";
    s.resize(static_cast<size_t>(length));
    return s;
}

void sentence_back(int length, bool capital) {
    window_on(80, words(length, capital), 1);
    keys_ms(u"$");
    double ms = keys_ms(u"(");
    std::printf("( on %7d characters of %s words  %9.2f ms\n", length, capital ? "capital" : "small", ms);
    close_all_windows();
}

void yank_and_run(int length, char16_t fill) {
    Window *w = window_on(3, std::u16string(static_cast<size_t>(length), fill), 3);
    double yank = keys_ms(u"Y");
    // The line's x's delete the third line's characters one by one.
    set_cursor(w, line_next(line_next(w->buffer->first)), 0);
    walked_since();
    double run = keys_ms(u"@@");
    long long walked = walked_since();
    keys_ms(u"\x1b");
    std::printf("Y / @@ on %6d %c's, 3 columns      %9.2f ms / %9.2f ms, %10lld walked\n", length,
                static_cast<char>(fill), yank, run, walked);
    close_all_windows();
}

// The line alone, yanked with its line end and run as keys with the cursor
// on its first character: a's go in after it, words are motions, changes
// and text typed in, and the line end ends the line there.
void run_itself(int length, bool words_line) {
    std::u16string text = words_line ? std::u16string() : std::u16string(static_cast<size_t>(length), u'a');
    while (words_line && static_cast<int>(text.size()) < length) text += u"word xyz Ab. ";
    text.resize(static_cast<size_t>(length));
    window_on(3, text, 1);
    walked_since();
    double ms = keys_ms(u"Y@@");
    long long walked = walked_since();
    keys_ms(u"\x1b");
    std::printf("Y@@ on a line of %6d %s, alone, 3 columns  %9.2f ms, %10lld walked\n", length,
                words_line ? "words" : "a's  ", ms, walked);
    close_all_windows();
}

} // namespace

int main() {
    for (bool capital : {false, true})
        for (int length : {6300, 12600, 25200}) sentence_back(length, capital);
    for (char16_t fill : {u'x', u'a'})
        for (int length : {5500, 11000, 22000}) yank_and_run(length, fill);
    for (bool words_line : {false, true})
        for (int length : {5500, 11000, 22000}) run_itself(length, words_line);
    return 0;
}
