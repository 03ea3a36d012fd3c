// Change records and undo.
#pragma once

#include <cstdint>

struct Line;
struct Window;

enum ChangeType { CHANGE_LINES = 0, CHANGE_TEXT = 1, CHANGE_INSERT = 2, CHANGE_CURSOR = 3 };

struct ChangeRecord {
    ChangeRecord *next; // the older record
    int32_t type;
    uint32_t line_number;
    int32_t start;
    int32_t length;
    int32_t added;
    Line *removed;      // CHANGE_LINES: owned chain
    char16_t *old_text; // CHANGE_TEXT: owned
    uint32_t cursor_line;
    int32_t cursor_index;
    bool no_lines; // CHANGE_CURSOR: whether the buffer held no lines then
};

// Lines put in minus lines taken out since the last begin_command.
extern int32_t lines_delta;

bool begin_command(Window *window);
void end_command(Window *window);
void record_cursor(Window *window);
void replace_text(Window *window, Line *line, int32_t start, int32_t count, const char16_t *text);
void replace_lines(Window *window, Line *first, int32_t count, Line *chain);
void replbuffer(Window *window, Line *chain);
void undo(Window *window);
void free_changes(ChangeRecord *list);
void report_lines(Window *window);
bool edit_changed(Window *window, intptr_t value, bool report);
