// Insert and replace modes.
#pragma once

#include <cstdint>

#include "text/growstring.h"
#include "text/model.h"

// The keys accepted since the mode was entered, as they are to be typed
// again; shared by both modes and stored in the '<' buffer when one ends.
extern GrowString insert_record;
// Backspace never erases before this on its line.
extern Position insert_start;

// The caller has opened the change group.  With from_line_start, Backspace
// may erase back to the start of the line.
void insert_begin(bool from_line_start);
// 'r' replaces one character, anything else many; opens the change group.
void replace_begin(int32_t key);
void replace_end();
