// Marks and line utilities.
#pragma once

struct Window;

void set_context_mark(Window *window);
// Splits text in place at any character of delimiters.  Answers the word
// count and, through words, a null-terminated array of pointers into text
// (allocated with alloc_mem; null when there are no words or memory ran out).
int split_words(char16_t *text, const char16_t *delimiters, char16_t ***words);
