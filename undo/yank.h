// Yank buffers, put and execute.
#pragma once

#include <cstdint>

#include "text/model.h"

struct Window;

constexpr int32_t YANK_EMPTY = 0;
constexpr int32_t YANK_CHARS = 1;
constexpr int32_t YANK_LINES = 2;

struct YankBuffer {
    int32_t type;
    char16_t *first_text; // owned
    char16_t *last_text;  // owned, or null
    Line *lines;          // owned chain, or null
};

// One for each name from ' ' to 'Z'; letters are folded to upper case.
constexpr int YANK_BUFFER_COUNT = 59;
extern YankBuffer yank_buffers[YANK_BUFFER_COUNT];

YankBuffer *yank_lookup(char16_t name);
void yank_clear(YankBuffer *buffer);
// Every buffer empty, nothing being executed.
void reset_yank_state();
void yank_shift_numbered();
bool yank_store(Buffer *source, Position start, Position end, bool characterwise, char16_t name);
bool yank_store_text(char16_t name, const char16_t *text, bool as_line);
void yank_put(Window *window, Position pos, bool before, char16_t name);
void yank_execute(Window *window, char16_t name, bool as_keys);
// Buffers executed as keys since the last key typed; the dispatcher resets it.
extern int32_t executions_since_key;
constexpr int32_t MAX_EXECUTIONS_WITHOUT_KEY = 10000;
// Copies of the lines from first up to, not including, stop; null when
// memory ran out.  A stoppable copy that the user stops gives the lines
// copied so far (null for none), for a put to keep as :g and :s keep what
// they did.
Line *copy_lines(Line *first, Line *stop, bool stoppable);
char16_t *copy_chars(Position from, Position to);
