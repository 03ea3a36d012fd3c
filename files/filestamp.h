// Which file a name stands for, and what it was like: what a write compares
// to tell the buffer's own file from another one, and a file another program
// changed from the one the buffer read.
#pragma once

#include "text/model.h"

// What is on the disk under the path now (known is set; present is clear
// when nothing is there).
FileStamp file_stamp(const char16_t *path);
// Whether two stamps of files that are there tell of different contents or
// of different files.
bool file_stamps_differ(const FileStamp *a, const FileStamp *b);
// Whether the two names stand for one file, as the system tells names and
// files apart.  Names of files that are not there are compared as names.
bool file_same(const char16_t *a, const char16_t *b);
