// Insert and replace modes.
#pragma once

#include <cstdint>

// The caller has opened the change group.  With from_line_start, Backspace
// may erase back to the start of the line.
void insert_begin(bool from_line_start);
// 'r' replaces one character, anything else many; opens the change group.
void replace_begin(int32_t key);
void replace_end();
