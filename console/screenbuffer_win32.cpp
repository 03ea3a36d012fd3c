// The editor's own screen buffer on the Windows console, the Windows form of
// a terminal's alternate screen.  The user's buffer is never drawn in: one
// taller than its window would put the status row out of sight, blank the
// user's scrollback and leave their prompt far below; one just the window's
// size (Windows Terminal, Wine) would keep the file's text on their screen
// and their cursor on its last row.  A buffer of our own, the window's size,
// is shown instead while the editor runs, and the user's comes back as it was
// at exit, around shell escapes and for a fatal report, in the window size
// the user has made meanwhile.
#include "console/screenbuffer_win32.h"

#include "console/console.h"
#include "console/screenshape.h"

#define SCREEN_FATAL(message) ApiFatal("win32", __LINE__, message)

namespace {

struct ScreenBuffers {
    HANDLE user;      // the buffer the user had
    HANDLE own;       // made at the first take and kept for the rest of the run
    bool own_in_use;  // between screen_take and screen_give_back
    WORD user_colour; // the user's attribute when the editor took the screen
};

ScreenBuffers screens;

void read_info(HANDLE buffer, CONSOLE_SCREEN_BUFFER_INFO *info) {
    if (!GetConsoleScreenBufferInfo(buffer, info)) SCREEN_FATAL("GetConsoleScreenBufferInfo");
}

void set_window(HANDLE buffer, int columns, int rows) {
    SMALL_RECT window = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    if (!SetConsoleWindowInfo(buffer, TRUE, &window)) SCREEN_FATAL("SetConsoleWindowInfo");
}

int smallest(int a, int b, int c) {
    int m = a < b ? a : b;
    return m < c ? m : c;
}

// The window must lie inside the buffer at every step: first it shrinks to
// what the old and the new size both hold, then the buffer takes its new
// size, then the window opens to all of it.
void fit_own(int columns, int rows) {
    ConsoleShape target = shape_fitted(columns, rows);
    CONSOLE_SCREEN_BUFFER_INFO now;
    read_info(screens.own, &now);
    ConsoleShape shape = screen_shape(now);
    if (screen_action(shape, true) == SCREEN_KEEP && shape.buffer_columns == target.buffer_columns &&
        shape.buffer_rows == target.buffer_rows)
        return;
    set_window(screens.own, smallest(target.buffer_columns, shape.buffer_columns, shape_window_columns(shape)),
               smallest(target.buffer_rows, shape.buffer_rows, shape_window_rows(shape)));
    COORD size = {static_cast<SHORT>(target.buffer_columns), static_cast<SHORT>(target.buffer_rows)};
    if (!SetConsoleScreenBufferSize(screens.own, size)) SCREEN_FATAL("SetConsoleScreenBufferSize");
    set_window(screens.own, target.buffer_columns, target.buffer_rows);
}

void make_own(WORD colour) {
    if (!screens.own) {
        HANDLE own = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (own == INVALID_HANDLE_VALUE) SCREEN_FATAL("CreateConsoleScreenBuffer");
        screens.own = own;
    }
    if (!SetConsoleTextAttribute(screens.own, colour)) SCREEN_FATAL("SetConsoleTextAttribute");
}

void show(HANDLE buffer) {
    if (!SetConsoleActiveScreenBuffer(buffer)) SCREEN_FATAL("SetConsoleActiveScreenBuffer");
}

// The console window takes the size of the buffer it shows: the user's gets
// the size the window has now, or the window would snap back to the size it
// had when the editor started.  Nothing here may report (a fatal report
// gives the screen back too): should a call fail, the window takes the
// user's old size as it would have.
void fit_user_window() {
    CONSOLE_SCREEN_BUFFER_INFO own, user;
    if (!GetConsoleScreenBufferInfo(screens.own, &own) || !GetConsoleScreenBufferInfo(screens.user, &user)) return;
    ConsoleShape now = screen_shape(own), was = screen_shape(user);
    ConsoleShape back = shape_given_back(was, user.dwCursorPosition.Y, user.dwCursorPosition.X,
                                         shape_window_columns(now), shape_window_rows(now));
    if (back.buffer_columns != was.buffer_columns || back.buffer_rows != was.buffer_rows) {
        COORD size = {static_cast<SHORT>(back.buffer_columns), static_cast<SHORT>(back.buffer_rows)};
        if (!SetConsoleScreenBufferSize(screens.user, size)) return;
    }
    if (back.left == was.left && back.top == was.top && back.right == was.right && back.bottom == was.bottom) return;
    SMALL_RECT window = {static_cast<SHORT>(back.left), static_cast<SHORT>(back.top), static_cast<SHORT>(back.right),
                         static_cast<SHORT>(back.bottom)};
    SetConsoleWindowInfo(screens.user, TRUE, &window);
}

} // namespace

ConsoleShape screen_shape(const CONSOLE_SCREEN_BUFFER_INFO &info) {
    const SMALL_RECT &w = info.srWindow;
    return ConsoleShape{info.dwSize.X, info.dwSize.Y, w.Left, w.Top, w.Right, w.Bottom};
}

// The user's buffer, whatever its shape, is left for one of our own.
HANDLE screen_take(HANDLE user) {
    screens.user = user;
    CONSOLE_SCREEN_BUFFER_INFO info;
    read_info(user, &info);
    screens.user_colour = info.wAttributes;
    HANDLE drawn = user;
    screen_follow(&drawn, &info);
    return drawn;
}

void screen_give_back() {
    if (!screens.own_in_use) return;
    fit_user_window();
    // Nothing is left to be done when this fails: the report that may follow
    // is better written where the user can read it than lost.
    SetConsoleActiveScreenBuffer(screens.user);
    screens.own_in_use = false;
}

bool screen_follow(HANDLE *drawn, CONSOLE_SCREEN_BUFFER_INFO *info) {
    read_info(*drawn, info);
    ConsoleShape shape = screen_shape(*info);
    ScreenAction action = screen_action(shape, *drawn == screens.own);
    if (action == SCREEN_KEEP) return false;
    // The editor's colours begin as the user's.
    if (action == SCREEN_TAKE_OWN) make_own(info->wAttributes);
    fit_own(shape_window_columns(shape), shape_window_rows(shape));
    if (*drawn != screens.own) {
        show(screens.own);
        screens.own_in_use = true;
        *drawn = screens.own;
    }
    read_info(*drawn, info);
    return true;
}

WORD screen_user_colour() { return screens.user_colour; }
