// The console operations: the only way the editor reaches the screen and the
// keyboard.  Each platform (the Windows console, a POSIX terminal, the test
// harness's in-memory console) provides one implementation of all of them.
#pragma once

#include <cstdint>

enum ConsoleHandle { CONSOLE_OUTPUT = 0, CONSOLE_ERROR = 1 };

// Measured by ConsoleGetSize: the rows and columns the editor draws on.  A
// terminal gives it every row; on the Windows console they are the window's
// (not its buffer's), the last row left free.
extern int console_rows;
extern int console_columns;

void ConsoleInit();
void ConsoleExit();
// After ConsoleExit, before a command writes on the user's screen: starts a
// new row there unless the cursor stands at the start of one, so that the
// command's output does not follow what the last one left (the prompt after
// it).  A terminal echoes the Enter that ended that prompt; the Windows
// console, read as records, does not.
void ConsoleBeginRow();
void ConsoleGetSize();
void ConsoleRawMode();
void ConsoleCookedMode();
// Time-out in milliseconds, 0 meaning none; -1 when it passed,
// CONSOLE_RESIZED when the console's size changed (already measured again),
// CONSOLE_INTERRUPTED when the editor was asked to interrupt what it does
// (SIGINT on POSIX; Ctrl-C itself is a key).  A key typed inside a paste
// comes with CONSOLE_PASTED added: it is text, as the user pasted it.
int32_t ConsoleGetKey(int32_t timeout_ms);
constexpr int32_t CONSOLE_RESIZED = -2;
constexpr int32_t CONSOLE_INTERRUPTED = -3;
// A bit above every key and every character, below the sign.
constexpr int32_t CONSOLE_PASTED = 0x40000000;
// True when a key is already there for ConsoleGetKey to answer without
// waiting: typed ahead, pasted, or left from what the last read brought.
bool ConsoleKeyWaiting();
// Asked by a long command as it goes: true when the user asked it to stop
// (Ctrl-C typed, taken out of the keys so that it is not handled again,
// while the keys around it stay for later) or when the editor is to end
// (a hangup or termination, acted on at the next key wait, once the
// command has unwound).  Cheap enough to call on every step: a console
// that must ask the system does so only every few hundredths of a second.
bool ConsoleInterruptPending();
int32_t ConsolePutc(char16_t ch, ConsoleHandle handle);
int32_t ConsolePuts(const char16_t *text, ConsoleHandle handle);
void ConsoleFlush();
void ConsoleGoto(int row, int column);
void ConsoleClear();
void ConsoleClearEol();
void ConsoleScrollUp(int top, int bottom, int n);
void ConsoleScrollDown(int top, int bottom, int n);
void ConsoleSetAttribute(uint16_t attribute);
void ConsoleResetAttribute();
void ConsoleBeep();
// With the console given back (after ConsoleExit): lets the user have the
// terminal until they take the editor up again.  A POSIX terminal stops the
// job, as Ctrl-Z does for any program; the Windows console has no jobs, so
// there it returns at once.
void ConsoleSuspend();
// The attribute in force when the console was opened.
uint16_t ConsoleStartAttribute();
// Defaults of the colour parameters, from ConsoleStartAttribute.
void ConsoleInitColors();

// Fatal report of a failed console call; never returns.
[[noreturn]] void ApiFatal(const char *module, int line, const char *message);
