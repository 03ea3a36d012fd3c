// Tags: jumping to the definition of an identifier.
#pragma once

struct Window;

bool tag_lookup(Window *window, const char16_t *identifier, bool force, bool may_split);
void tag_word_under_cursor();
