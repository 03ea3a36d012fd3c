// Writing a file by replacing it whole: the new text goes to a new file
// beside the old one and takes its name only once it is complete and on the
// disk, so that a failure at any point leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Whether a new file can take the place of the one at path without changing
// what it is: a regular file of the user's own, writable, with one name and
// nothing else a new file would not get (or no file there yet).
bool file_replaceable(const char16_t *path);
// Creates a new file beside path exclusively, readable by its owner alone
// until it has path's permission bits (for a new name, what a new file
// gets); null when it cannot be made so.  *temp gets its name (owned).
// *refused tells a failure that a write in place would not meet (no new
// file allowed in the folder, a group that cannot be given, a name too long
// for the suffix, every candidate name taken) from one that it would (no
// space left).
FILE *file_create_beside(const char16_t *path, char16_t **temp, bool *refused = nullptr);
// Puts what the stream has written on the disk; a terminal, a pipe or a
// device of characters, which no disk holds, has nothing to wait for.
bool file_sync(FILE *stream);
// Gives temp the name path, the file there before going.
bool file_rename_over(const char16_t *temp, const char16_t *path);
// Gives temp the name path only while nothing has it: false when it cannot,
// *taken then telling that something already holds the name.
bool file_rename_new(const char16_t *temp, const char16_t *path, bool *taken);

// How much of path is its folder, the last separator included.
size_t path_folder_length(const char16_t *path);
// The name of the nth candidate beside path, whose folder is the first
// folder_length characters: ".name.qomP-N~", P being this process's number,
// so that one left by a crash is known for a dead process's (owned; null
// when memory ran out).
char16_t *beside_name(const char16_t *path, size_t folder_length, uint32_t n);
