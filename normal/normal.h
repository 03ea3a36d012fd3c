// Normal mode: the command tables, counts, buffer names and pending
// operators, and the motion groups the tables call.
#pragma once

#include <cstdint>

#include "text/keyfifo.h"
#include "text/model.h"

struct Window;

constexpr uint32_t NC_MOTION = 2;
constexpr uint32_t NC_LINEWISE = 4;
constexpr uint32_t NC_INCLUSIVE = 8;
constexpr uint32_t NC_ARGUMENT = 16;

constexpr int32_t MOTION_EXCLUSIVE = 1;
constexpr int32_t MOTION_INCLUSIVE = 2;
constexpr int32_t MOTION_LINEWISE = 3;

using NormalHandler = int (*)(int32_t key, int32_t argument);

struct NormalCommand {
    NormalHandler handler;
    uint32_t flags;
};

// Normal-mode state.
// The count typed before the command, 0 when none was.
extern int32_t command_count;
extern int32_t operator_count;
extern int32_t pending_operator;
extern Position operator_start;
extern int32_t command_key;
extern int32_t awaiting_argument;
extern int32_t name_given;
extern char16_t given_name;
extern char16_t yank_name;
extern int32_t motion_type;
// What '.' types again: the keys of the last change's command, and with
// repeat_state 0 (a change that ended in insert or replace mode) or 1 (r)
// the keys typed there after them, then for 0 an Escape; 2 for neither.
extern KeyFifo repeat_text;
extern int32_t repeat_state;
// The '.' record becomes the keys of text, one per code unit.
void repeat_as(int32_t state, const char16_t *text);
// A command's argument character after it: its code units, none for 0.
void repeat_add_char(int32_t argument);

int normal_command(int32_t key);
// The command's count, 1 when none was typed.
int32_t count_or_one();
// No command begun, nothing to repeat, no character to find again.
void reset_normal_state();
void reset_find_state();
// The table entry of a key: the extended keys count only while "extendedkey"
// is on; a key without an entry has a null handler and no flags.
NormalCommand lookup_command(int32_t key);

// The handler groups of the tables.  Motions answer non-zero when they moved.
int motion_basic(int32_t key, int32_t argument);
int word_motion(int32_t key, int32_t argument);
int char_search_motion(int32_t key, int32_t argument);
int window_line_motion(int32_t key, int32_t argument);
int page_command(int32_t key, int32_t argument);
int scroll_command(int32_t key, int32_t argument);
int z_command(int32_t key, int32_t argument);
int command_misc(int32_t key, int32_t argument);
int delete_char_command(int32_t key, int32_t argument);
int tilde_command(int32_t key, int32_t argument);
int insert_command(int32_t key, int32_t argument);
int not_a_command(int32_t key, int32_t argument);

// Motion primitives on a window.
bool cursor_up(Window *window, int32_t n);
bool cursor_down(Window *window, int32_t n);
bool cursor_left(Window *window);
bool cursor_right(Window *window, bool onto_end);
bool line_start(Window *window, bool first_nonblank);
void to_column(Window *window, int32_t column);
// The same, where the line's end is a place too (insert and replace mode):
// a column at or past the end of the last character is the end.
void to_column_onto_end(Window *window, int32_t column);
// The cursor of the current window to line n (all ones: the last line).
void goto_line(int32_t n);
void keep_cursor_in_window(Window *window);
