// Messages, the status row, the command line and the paged display.
#pragma once

#include <cstdint>

#include "text/growstring.h"

struct Window;

using DisplaySource = const char16_t *(*)();

void show_status_row(Window *window);
void show_message_list(Window *window, const char16_t *format, const FormatArg *args, uint32_t count);
void show_error_list(Window *window, const char16_t *format, const FormatArg *args, uint32_t count);

// The message, composed by the formatter (text/growstring.h).
template <typename... Args>
void show_message(Window *window, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    show_message_list(window, format.text, list.items, list.count);
}
// The same after the alert.
template <typename... Args>
void show_error(Window *window, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    show_error_list(window, format.text, list.items, list.count);
}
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
// What a key did to the command line: made it complete, left it open, or
// erased it whole, prompt and all.
enum CmdlineAnswer {
    CMDLINE_COMPLETE = 0,
    CMDLINE_EDITING = 1,
    CMDLINE_CANCELLED = 2,
};
CmdlineAnswer cmdline_edit(Window *window, int32_t key);
const char16_t *cmdline_text();
// The cells a row of limit cells shows of the open command line, and the
// column the cursor waits in.  A line wider than the row shows its end,
// with a mark in place of the prompt while its start is out of sight; a
// character is shown whole or not at all.
int cmdline_view(char16_t *cells, int limit, int *cursor);

void display_start(Window *window, DisplaySource source, uint32_t band_width, bool list);
int display_page(Window *window);
// The page being shown again, from where it began, at the screen's new size.
void display_redraw(Window *window);
