// Messages, the status row, the command line and the paged display.
#pragma once

#include <cstdint>

struct Window;

using DisplaySource = const char16_t *(*)();

void show_status_row(Window *window);
void show_message(Window *window, const char16_t *format, ...);
void show_error(Window *window, const char16_t *format, ...);
void alert(Window *window);
void show_file_info(Window *window);
// The file information after the view jumped, unless a message shown since
// the last key is still there to be read.
void show_moved_view_info(Window *window);
// A key was typed: the messages shown before it have been seen.
void message_key_typed();
void forget_window_message(const Window *window);
// No message kept, no command line typed, no display paged.
void reset_message_state();
void reset_cmdline_state();
void reset_pager_state();
void status_cursor(Window *window, bool clear);

void cmdline_start(Window *window, char16_t prompt);
// 0 complete, 1 continue, 2 cancelled.
int cmdline_edit(Window *window, int32_t key);
const char16_t *cmdline_text();

void display_start(Window *window, DisplaySource source, uint32_t band_width, bool list);
int display_page(Window *window);
