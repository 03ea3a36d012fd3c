// Searching and tags.
#pragma once

struct Window;

bool search_command(Window *window, const char16_t *pattern, char16_t direction);
bool tag_lookup(Window *window, const char16_t *tag, bool at_startup);
