// The screen buffer the editor draws in on the Windows console, and the
// user's own buffer given back, as the alternate screen is on a terminal.
#pragma once

#include <windows.h>

#include "console/screenshape.h"

// From ConsoleInit on: answers the buffer to draw in, the editor's own, the
// size of the user's window, and makes it the one shown.
HANDLE screen_take(HANDLE user);
// The user's buffer shown again as they left it, its window the size the
// console window has now (ConsoleExit, a fatal report, the end from the
// control handler).  Safe on any thread, and it reports nothing.
void screen_give_back();
// Makes the buffer drawn in fit the console's window again, taking one of
// our own in place of the user's.  True when the buffer had to change (what
// was drawn in it is gone); *drawn becomes the buffer to draw in.  The shape
// then read is left in *info.
bool screen_follow(HANDLE *drawn, CONSOLE_SCREEN_BUFFER_INFO *info);
// The attribute the user's buffer had when the editor last took the screen.
WORD screen_user_colour();
// The size and the window of a buffer, as the console reported them.
ConsoleShape screen_shape(const CONSOLE_SCREEN_BUFFER_INFO &info);
