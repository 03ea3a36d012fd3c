// Start-up, the command line and the main loop.
#pragma once

struct ScreenDriver;
struct Window;

// The message-state flags word and its bits.
extern unsigned message_state;
constexpr unsigned MS_UPDATE = 1;
constexpr unsigned MS_SCROLL = 2;
constexpr unsigned MS_REPORT = 4;
constexpr unsigned MS_FILEINFO = 8;
constexpr unsigned MS_PATTERN_ERRORS = 0x20;
constexpr unsigned MS_NO_MATCH = 0x40;
// Every kind of message: the state once start-up is over.
constexpr unsigned MS_ALL = 0xffff;

// Console set-up, driver set-up and start-up, without the loop: what the main
// loop and the test harness share.
Window *editor_start(int argc, char16_t **argv);
// Never returns.
[[noreturn]] void editor_main(int argc, char16_t **argv);
Window *startup(ScreenDriver *driver, int argc, char16_t **argv);
// Every setting, mode, queue, buffer of text and remembered pattern as a
// fresh editor has them; what a window or buffer held is the caller's to
// free before.
void reset_editor_state();
[[noreturn]] void usage();
// Prints what --help or --version asks for and ends the program with status
// 0; returns when the command line asks neither.
void answer_info_request(int argc, char16_t **argv);
