// An in-memory console: a grid of cells the editor draws into, read back by
// the tests.  Its storage can live in memory shared with a parent process,
// so that a scenario run in a child leaves its screen for the parent to read.
#pragma once

#include <cstdint>
#include <string>

constexpr int MEM_MAX_ROWS = 256;
constexpr int MEM_MAX_COLUMNS = 512;
constexpr int MEM_TEXT_MAX = 65536;

struct MemScreen {
    int height; // the console's rows, the last of which the editor leaves alone
    int width;
    char16_t cells[MEM_MAX_ROWS][MEM_MAX_COLUMNS]; // 0xFFFF: second column of a wide character
    uint16_t attrs[MEM_MAX_ROWS][MEM_MAX_COLUMNS];
    int cursor_row;
    int cursor_col;
    uint16_t attribute;
    int beeps;
    int writes; // writes to the screen, one per flush
    bool active;
    int stdout_length; // what was written to the output after the console was given back
    char16_t stdout_text[MEM_TEXT_MAX];
    int stderr_length;
    char16_t stderr_text[MEM_TEXT_MAX];
    // Traffic counts for measuring output: characters drawn into the cells,
    // and the cursor moves, clears and band scrolls a terminal would be sent.
    long long chars_drawn;
    long long cursor_moves;
    long long clears;
    long long band_scrolls;
};

// Keys typed ahead.  The harness queues them and hands them to the
// dispatcher one by one; the console only answers whether any are still
// queued (ConsoleKeyWaiting), and ConsoleGetKey never takes one, so that a
// key typed ahead is handled exactly as the same key typed alone.
void mem_type_ahead(const int32_t *keys, int count);
// The next key queued, or -1 when none is.
int32_t mem_take_typed_key();
// A Ctrl-C that the editor finds at its n-th look for one from now (1 for
// the next), whatever is typed ahead, so that a test stops a long command
// at the step it chooses; 0 takes it away.
void mem_interrupt_at_look(int looks);

// A stop by the clock: once this many seconds have passed, every look for
// an interrupt finds one, until the stop is called off (a negative time) or
// the screen is reset.  A benchmark's Ctrl-C at a known moment, and a fuzz
// input's time running out.
void mem_interrupt_after(double seconds);
// Whether that time has come.
bool mem_interrupt_due();

// Where the console draws; points at a static screen unless a test moves it.
extern MemScreen *mem_screen;
void mem_screen_reset(MemScreen *screen, int height, int width);
// A screen row as UTF-8, wide-character fillers left out, trailing blanks cut.
std::string mem_row(const MemScreen *screen, int row);
std::string mem_utf8(const char16_t *text, int length);
