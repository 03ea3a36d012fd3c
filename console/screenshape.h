// What the Windows console layer decides about the screen it draws on, kept
// apart from the console calls so that the decisions can be tried anywhere.
//
// A console has a screen buffer, often far taller than the window that shows
// part of it (a current Windows console opens with 9001 rows behind a window
// of 30), and just the window's size in Windows Terminal, in every other host
// of a pseudo console and in Wine's.  The editor draws in a buffer of its own,
// exactly the size of the window, whatever the user's is: the user's buffer
// is never drawn in, so that their screen, scrollback and cursor come back as
// they were.
#pragma once

#include <cstdint>

// A screen buffer's size and the part of it the window shows, its edges
// inclusive, as the console reports them.
struct ConsoleShape {
    int buffer_columns;
    int buffer_rows;
    int left;
    int top;
    int right;
    int bottom;
};

int shape_window_columns(const ConsoleShape &shape);
int shape_window_rows(const ConsoleShape &shape);

// The rows and columns the editor draws on: the window's, its last row left
// free as on every Windows console, never below 0.
void shape_measure(const ConsoleShape &shape, int *rows, int *columns);

enum ScreenAction {
    SCREEN_KEEP,     // the editor's own buffer is the window's size
    SCREEN_FIT_OWN,  // the editor's own buffer is made the window's size again
    SCREEN_TAKE_OWN, // the user's buffer is shown: draw in one of our own
};

// What the buffer drawn in needs, given its shape and whether it is the
// editor's own.  Asked at start, after a shell escape, on a size event and
// on every key wait, since a window made smaller sends no event.  The
// user's buffer, of any shape, always calls for the editor's own.
ScreenAction screen_action(const ConsoleShape &drawn_in, bool own);

// The shape the editor's own buffer takes to fit a window of that many
// columns and rows: no larger than the window, and shown from its origin.
ConsoleShape shape_fitted(int columns, int rows);

// The shape the user's buffer is given back in when the console window now
// has that many columns and rows (the user may have resized it while the
// editor's buffer was shown): its window takes that size, so that the
// console window stays as the user made it, and stays where it was in the
// buffer as far as it can while the user's cursor (row, column) remains in
// view.  The buffer grows to hold a larger window and never shrinks, which
// would cut rows of the user's off.
ConsoleShape shape_given_back(const ConsoleShape &user, int cursor_row, int cursor_column, int columns, int rows);

// How long a key wait may sleep before it looks at the window again: the
// whole remaining time-out when that is short, never past it.  timeout_ms 0
// means no limit; waited_ms is the time gone since the wait began.  -1 once
// the time-out has passed.
constexpr int32_t SCREEN_POLL_MS = 250;
int32_t key_wait_slice(int32_t timeout_ms, uint64_t waited_ms);
