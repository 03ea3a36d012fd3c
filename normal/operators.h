// Operators, indent and shift, opening and joining lines.
#pragma once

#include <cstdint>

#include "text/model.h"

// The width, in characters of blanks, of the automatic indentation that
// open_line or open_line_above last gave; 0 with "autoindent" off.  Insert
// mode reads and lowers it.
extern int32_t new_line_indent;

// The widest indentation a shift makes: a larger "shiftwidth" gives this
// width, as a wider one would cost time and memory out of all measure for
// blanks nobody can use.  A line already wider is never widened further.
constexpr int32_t INDENT_LIMIT = 1 << 20;
// A width moved by a shift, never below 0.
int32_t indent_moved(int32_t width, int64_t by);
int32_t get_indent(const Line *line);
int32_t set_indent(Line *line, int32_t width);
void shift_lines(int32_t direction, Line *first, Line *last);
bool open_line(bool split);
bool open_line_above();
bool join_lines();
bool at_line_end(const Position *pos);
void shift_op(int32_t op, int32_t motion_key, int32_t argument, int32_t count, Position start, Position end);
void delete_op(int32_t motion_key, int32_t argument, int32_t count, Position start, Position end);
void change_op(int32_t motion_key, int32_t argument, int32_t count, Position start, Position end);
void yank_op(Position start, Position end);
