// Writing text to a standard handle that may or may not be a console.
#pragma once

#include <windows.h>

#include <cstddef>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

inline const wchar_t *win32_wide(const char16_t *text) { return reinterpret_cast<const wchar_t *>(text); }
inline wchar_t *win32_wide(char16_t *text) { return reinterpret_cast<wchar_t *>(text); }

// True when the handle is a console (a screen buffer or the console input).
bool win32_is_console(HANDLE handle);
// A console gets the text as it is; a file or a pipe (standard output or
// error redirected) gets it in UTF-8, so that nothing written is lost.
// A surrogate pair must not be split between two calls.  False on failure.
bool win32_write(HANDLE handle, const char16_t *text, size_t count);

// Gives the console back from the control handler's thread: the input mode
// the editor found, nothing written, no report when it fails.
void win32_console_release();
// True between ConsoleExit and the next ConsoleInit: the console's input is
// then cooked, and Ctrl-C typed there is no key of the editor's.
bool win32_console_lent();
// Turns Ctrl-C into the console's signal (on) or back into a key (off)
// while the editor has the console, so that a child it waits for can be
// stopped.
void win32_console_signal_keys(bool on);
// True once an event that ends the editor (the console closed, the session
// ending) came while the editor had the console: a command stops for it.
bool win32_end_pending();
// On the main thread between two commands, while the editor has the
// console: preserves the buffers and ends the editor when such an event came.
void win32_end_if_pending();
