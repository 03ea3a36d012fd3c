// The screen buffer the editor draws in on the Windows console, and the
// user's own buffer given back, as the alternate screen is on a terminal.
#pragma once

#include <windows.h>

#include "console/screenshape.h"

// From ConsoleInit on: answers the buffer to draw in and makes it the one
// shown.  That is a buffer of the editor's own, the size of the window,
// when the user's buffer is larger than its window (or once the editor has
// had to make one); otherwise the user's buffer itself, drawn in as it is.
HANDLE screen_take(HANDLE user);
// The user's buffer shown again, as they left it (ConsoleExit, a filter
// running, a fatal report).  Safe on any thread: it only switches buffers.
void screen_give_back();
// Shows the editor's own buffer again after a filter, when it has one.
void screen_show_own();
// Makes the buffer drawn in fit the console's window again, taking one of
// our own if the user's buffer no longer fits.  True when the buffer had to
// change (what was drawn in it is gone); *drawn becomes the buffer to draw
// in.  The shape then read is left in *info.
bool screen_follow(HANDLE *drawn, CONSOLE_SCREEN_BUFFER_INFO *info);
// The attribute the user's buffer had when the editor last took the screen.
WORD screen_user_colour();
// The size and the window of a buffer, as the console reported them.
ConsoleShape screen_shape(const CONSOLE_SCREEN_BUFFER_INFO &info);
