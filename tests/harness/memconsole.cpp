#include "tests/harness/memconsole.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#ifndef _WIN32
#include "console/posix.h"
#endif
#include "console/unicode.h"
#include "params/params.h"

int console_rows = 0;
int console_columns = 0;

namespace {

MemScreen static_screen;
char16_t out_buffer[256];
int out_count = 0;
std::vector<int32_t> typed_ahead;
size_t typed_taken = 0;
// Counts down to the Ctrl-C a test chose (mem_interrupt_at_look); 0 for none.
int looks_to_chosen_interrupt = 0;

// The screen the console last told the editor of: its rows but the last,
// which the editor leaves alone, and its columns.  A real console clips
// what is drawn outside it after a change the editor was not told of;
// drawing outside what the editor was told is the editor's fault.
int told_height = 0;
int told_width = 0;

uint16_t blank_attribute() { return static_cast<uint16_t>(param_value(P_COLOR)); }

// A write outside the screen would scroll a real one or land nowhere: the
// test ends there, with what was drawn where, rather than the harness
// clipping it and the screen looking right.
void outside(const char *what, int row, int col) {
    MemScreen *s = mem_screen;
    if (row >= 0 && col >= 0 && row < told_height && col < told_width) return;
    std::fprintf(stderr, "\nscreen fault: %s at row %d, column %d of a %dx%d console (the editor's screen %dx%d)\n",
                 what, row + 1, col + 1, s->width, s->height, told_width, told_height);
    for (int r = 0; r < s->height; r++) std::fprintf(stderr, "  %d|%s\n", r + 1, mem_row(s, r).c_str());
    std::abort();
}

// A control character sent as text would be obeyed by a terminal (an
// escape sequence from a file retitles its window or makes it type a reply):
// every one reaches the screen in a display form.  The line feed that a
// shell escape sends before it gives the console back is the editor's own.
bool obeyed_by_terminals(char16_t ch) { return (ch < 0x20 && ch != u'\n') || (ch >= 0x7F && ch < 0xA0); }

void put_cell(MemScreen *s, char16_t ch) {
    if (obeyed_by_terminals(ch)) {
        std::fprintf(stderr, "\nscreen fault: the control character %d written at row %d, column %d\n", ch,
                     s->cursor_row + 1, s->cursor_col + 1);
        std::abort();
    }
    int w = ch < 0x80 ? 1 : ProbeWidth(ch);
    if (w < 1) w = 1;
    if (s->cursor_col + w > s->width) {
        // The terminal wraps to the next row, but from the last one it
        // would scroll the screen.
        if (s->cursor_row + 1 >= told_height) outside("a character past the last column", s->cursor_row + 1, 0);
        s->cursor_col = 0;
        s->cursor_row++;
    }
    outside("a character", s->cursor_row, s->cursor_col);
    if (s->cursor_row >= s->height || s->cursor_col + w > s->width) return; // a size the editor was not told of
    for (int i = 0; i < w; i++) {
        s->cells[s->cursor_row][s->cursor_col + i] = i == 0 ? ch : WIDE_FILLER;
        s->attrs[s->cursor_row][s->cursor_col + i] = s->attribute;
    }
    s->cursor_col += w;
}

// The count runs on across row ends and stops at the bottom. Cells take the colour parameter, not
// the screen's current attribute.
void blank(MemScreen *s, int row, int col, int count) {
    for (; count > 0 && row < s->height; count--) {
        s->cells[row][col] = u' ';
        s->attrs[row][col] = blank_attribute();
        if (++col == s->width) {
            col = 0;
            row++;
        }
    }
}

// Once MEM_TEXT_MAX units are stored, further ones are dropped.
void append(char16_t *text, int *length, char16_t ch) {
    if (*length < MEM_TEXT_MAX) text[(*length)++] = ch;
}

// Rows top..bottom move so that top lands on top + n; the rows left behind blank.
void move_band(MemScreen *s, int top, int bottom, int n) {
    ConsoleFlush();
    s->band_scrolls++;
    outside("the top of a scrolled band", top, 0);
    outside("the bottom of a scrolled band", bottom, 0);
    if (bottom >= s->height) bottom = s->height - 1;
    int height = bottom - top + 1;
    if (n == 0 || height <= 0) return;
    if (n >= height || -n >= height) {
        blank(s, top, 0, height * s->width);
        return;
    }
    if (n > 0) {
        for (int r = bottom; r >= top + n; r--)
            for (int c = 0; c < s->width; c++) s->cells[r][c] = s->cells[r - n][c], s->attrs[r][c] = s->attrs[r - n][c];
        blank(s, top, 0, n * s->width);
    } else {
        for (int r = top; r <= bottom + n; r++)
            for (int c = 0; c < s->width; c++) s->cells[r][c] = s->cells[r - n][c], s->attrs[r][c] = s->attrs[r - n][c];
        blank(s, bottom + n + 1, 0, -n * s->width);
    }
}

} // namespace

MemScreen *mem_screen = &static_screen;

void mem_type_ahead(const int32_t *keys, int count) { typed_ahead.insert(typed_ahead.end(), keys, keys + count); }

int32_t mem_take_typed_key() {
    if (typed_taken == typed_ahead.size()) {
        typed_ahead.clear();
        typed_taken = 0;
        return -1;
    }
    return typed_ahead[typed_taken++];
}

void mem_screen_reset(MemScreen *s, int height, int width) {
    mem_interrupt_after(-1);
    typed_ahead.clear();
    typed_taken = 0;
    looks_to_chosen_interrupt = 0;
    if (height > MEM_MAX_ROWS) height = MEM_MAX_ROWS;
    if (width > MEM_MAX_COLUMNS) width = MEM_MAX_COLUMNS;
    *s = MemScreen{};
    s->height = height;
    s->width = width;
    // A fresh console: the editor learns its size as it starts.
    told_height = height - 1;
    told_width = width;
    s->attribute = 0x07;
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) s->cells[r][c] = u' ', s->attrs[r][c] = 0x07;
}

std::string mem_utf8(const char16_t *text, int length) {
    std::string out;
    for (int i = 0; i < length; i++) {
        uint32_t cp = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length) cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string mem_row(const MemScreen *s, int row) {
    char16_t text[MEM_MAX_COLUMNS];
    int n = 0;
    for (int c = 0; c < s->width; c++)
        if (s->cells[row][c] != WIDE_FILLER) text[n++] = s->cells[row][c];
    while (n > 0 && text[n - 1] == u' ') n--;
    return mem_utf8(text, n);
}

void ConsoleInit() {
    // A screen sized beforehand keeps its size. The reset must precede setting active, which it
    // clears.
    if (mem_screen->height == 0) mem_screen_reset(mem_screen, 25, 80);
    ConsoleGetSize();
    mem_screen->active = true;
}

void ConsoleExit() {
    // This flushes, so it must come before active is cleared; otherwise pending screen text would
    // be captured as shell output.
    ConsoleResetAttribute();
    mem_screen->active = false;
}

// The user's screen is stdout, which is not kept as a screen.
void ConsoleBeginRow() {}

// Laid out as the Windows console is, its last row free, which the
// scenarios' screens are written for; a console of one row is all row.
void ConsoleGetSize() {
    console_rows = mem_screen->height > 1 ? mem_screen->height - 1 : mem_screen->height;
    console_columns = mem_screen->width;
    told_height = console_rows;
    told_width = mem_screen->width;
}

void ConsoleRawMode() {}
void ConsoleCookedMode() {}

#ifndef _WIN32
// No key typed here raises a signal.
void terminal_signal_keys(bool) {}
bool terminal_suspend() { return false; }
#endif

// Scenarios type their keys through the dispatcher; a key never arrives here.
int32_t ConsoleGetKey(int32_t) { return -1; }

bool ConsoleKeyWaiting() { return typed_taken < typed_ahead.size(); }

// A Ctrl-C among the keys still queued is seen after a fixed number of
// looks, not by the clock, so that a scenario's outcome never depends on the
// speed of the machine; the command has done part of its work by then.
namespace {
constexpr int LOOKS_BEFORE_SEEN = 1000;
int looks_at_interrupt = 0;
} // namespace

void mem_interrupt_at_look(int looks) { looks_to_chosen_interrupt = looks; }

namespace {
bool stop_set = false;
std::chrono::steady_clock::time_point stop_at;
} // namespace

void mem_interrupt_after(double seconds) {
    stop_set = seconds >= 0;
    if (stop_set)
        stop_at = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(seconds));
}

bool mem_interrupt_due() { return stop_set && std::chrono::steady_clock::now() >= stop_at; }

bool ConsoleInterruptPending() {
    if (looks_to_chosen_interrupt > 0 && --looks_to_chosen_interrupt == 0) return true;
    if (mem_interrupt_due()) return true;
    for (size_t i = typed_taken; i < typed_ahead.size(); i++) {
        if (typed_ahead[i] != 3) continue;
        if (++looks_at_interrupt < LOOKS_BEFORE_SEEN) return false;
        looks_at_interrupt = 0;
        typed_ahead.erase(typed_ahead.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

int32_t ConsolePutc(char16_t ch, ConsoleHandle handle) {
    // Fillers are not drawn: put_cell writes its own after a wide character.
    if (ch == WIDE_FILLER) return ch;
    if (handle == CONSOLE_ERROR) {
        append(mem_screen->stderr_text, &mem_screen->stderr_length, ch);
        return ch;
    }
    if (out_count == 256) ConsoleFlush();
    out_buffer[out_count++] = ch;
    return ch;
}

// While the editor holds the console its output lands in the cells; after it
// has given the console back, output is what the shell would show.
void ConsoleFlush() {
    // An empty flush does not count as a write.
    if (out_count == 0) return;
    MemScreen *s = mem_screen;
    for (int i = 0; i < out_count; i++) {
        if (s->active) {
            put_cell(s, out_buffer[i]);
            s->chars_drawn++;
        } else
            append(s->stdout_text, &s->stdout_length, out_buffer[i]);
    }
    s->writes++;
    out_count = 0;
}

void ConsoleGoto(int row, int column) {
    ConsoleFlush();
    mem_screen->cursor_moves++;
    mem_screen->cursor_row = row;
    mem_screen->cursor_col = column;
}

void ConsoleClear() {
    ConsoleFlush();
    mem_screen->clears++;
    blank(mem_screen, 0, 0, mem_screen->height * mem_screen->width);
}

void ConsoleClearEol() {
    ConsoleFlush();
    MemScreen *s = mem_screen;
    s->clears++;
    outside("a clear to the end of the row", s->cursor_row, s->cursor_col);
    if (s->cursor_row < s->height && s->cursor_col < s->width)
        blank(s, s->cursor_row, s->cursor_col, s->width - s->cursor_col);
}

void ConsoleScrollUp(int top, int bottom, int n) { move_band(mem_screen, top, bottom, -n); }
void ConsoleScrollDown(int top, int bottom, int n) { move_band(mem_screen, top, bottom, n); }

void ConsoleSetAttribute(uint16_t attribute) {
    ConsoleFlush();
    mem_screen->attribute = attribute;
}

void ConsoleResetAttribute() { ConsoleSetAttribute(0x07); }
void ConsoleBeep() { mem_screen->beeps++; }
void ConsoleSuspend() {}
uint16_t ConsoleStartAttribute() { return 0x07; }

void ApiFatal(const char *module, int line, const char *message) {
    std::fprintf(stderr, "\nFILE:%s  LINE:%d  API Error Code:0\n%s", module, line, message);
    std::exit(1);
}
