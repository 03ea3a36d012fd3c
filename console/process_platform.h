// The platform's half of temporary names and filters, for the shared code
// beside it in console/.
#pragma once

#include <cstdio>

struct GrowString;

// Appends the directory temporary and preserve files go in, ending in its
// separator; appends nothing when the current directory is meant.
bool home_directory(GrowString *dir);
// Appends the directory private files go in when the home directory takes
// none, ending in its separator; false when there is none.
bool fallback_directory(GrowString *dir);
// What follows the directory part of a file name.
const char16_t *last_component(const char16_t *path);
// Runs the command through the system's command interpreter with the file
// input, from its start, as its standard input and the file output as its
// standard output and error, and waits for it to end.  Both are open for
// reading and writing.  False when the command could not be started.
bool spawn_filter(const char16_t *command, FILE *input, FILE *output);
// Removes the running filter's temporary files, which hold the buffer's
// text, for an end of the editor that cannot wait for the filter.
void filter_remove_temporaries();
// What the editor ends each line with in a filter's input: the platform's
// own text line end, so that the command sees no stray carriage returns.
extern const char16_t filter_line_end[];
// Whether the console is out of the editor's hands, given back for a shell
// command or the prompt after it; a child that runs is marked apart.
bool console_lent();
// Redraws the screen the editor kept while a child ran, once the terminal
// was given back for a stop and taken again; the command goes on after.
void screen_taken_again();
