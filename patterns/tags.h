// Tags: jumping to the definition of an identifier listed in a tags file.
#pragma once

struct Window;

// The answers of search_tags_file.
enum TagSearch { TAG_FOUND = 0, TAG_NO_FILE = 1, TAG_NOT_FOUND = 2, TAG_FORMAT_ERROR = 3 };

// Looks the identifier up in one tags file.  On TAG_FOUND, file_name and
// pattern point into a static line buffer, valid until the next search.
int search_tags_file(const char16_t *identifier, const char16_t *tags_file, char16_t **file_name, char16_t **pattern);

// Edits the file that defines the identifier (in the window already showing
// it, in a new window when may_split allows, else in window) and goes to the
// definition.  force lets a modified buffer go.  True when the tag was found.
bool tag_lookup(Window *window, const char16_t *identifier, bool force, bool may_split);
// ^]: the tag named by the word from the cursor on.
void tag_word_under_cursor();
