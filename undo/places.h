// Where the cursors, tops and marks of a buffer stood before an undo, kept
// by line number, for an undo that is taken back to put them back.
#pragma once

#include <cstdint>

#include "text/model.h"

// One window on the buffer: its cursor, its view and the column it keeps.
struct WindowPlace {
    Window *window;
    uint32_t cursor_line;
    int32_t cursor_index;
    uint32_t top;
    uint32_t bottom;
    int32_t skip_rows;
    int32_t want_col;
    uint32_t set_want_col;
};

// What follows the lines of a buffer, as it stood before an undo.  Taking a
// stopped undo back makes the text what it was, but not the rest: lines
// taken out lose their marks, and cursors and tops on them move to the
// lines that take their place.
struct UndoPlaces {
    WindowPlace *windows;
    int32_t count;
    Mark marks[BUFFER_MARKS];
    uint32_t mark_lines[BUFFER_MARKS];
    uint32_t context_set;
    int32_t context_index;
    uint32_t context_line;
    uint32_t modified;
    bool no_lines;
};

// False, with the message shown, when there is no memory to note the
// windows in.
bool note_places(Window *window, UndoPlaces *places);
// Only onto the same text, line for line, as when they were noted.
void restore_places(Buffer *buffer, const UndoPlaces &places);
void free_places(UndoPlaces *places);
