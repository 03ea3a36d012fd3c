// Yank buffers, put and execute.
#pragma once

#include <cstdint>

struct Line;

// Keeps a text in the yank buffer of that name, as one whole line.
void yank_store_text(char16_t name, const char16_t *text, bool as_line);
