// Searching.
#pragma once

struct Window;

bool search_command(Window *window, const char16_t *pattern, char16_t direction);
