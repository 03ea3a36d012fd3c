// Files that hold the user's text outside the file being edited: preserve
// copies and the temporary files of filters.  Each is made anew under a
// name nothing else holds and only ever reached through the stream that
// made it, so that nobody can steer the text elsewhere by planting a file or
// a link at the name, before or after it was chosen.
#pragma once

#include <cstdint>
#include <cstdio>

// Which file a name stands for, to tell later whether the name still holds
// the file the editor put there.  A file number alone would not do: one
// freed is soon given to the next new file, which may be someone else's.
struct FileIdentity {
    uint64_t device;
    uint64_t number;
    uint64_t size;
    int64_t modified; // in the system's own fine units
};

// Creates path exclusively, for its owner alone, open for reading and
// writing.  Null when it cannot; *taken then tells that something already
// has the name (a file, a directory, a link whether it leads anywhere or
// not), which the caller answers by trying another name.
FILE *file_create_private(const char16_t *path, bool *taken);
// Of the name itself, not of what a link there leads to.
bool file_identity(const char16_t *path, FileIdentity *id);
// Whether the name still holds a regular file of that identity.
bool file_holds(const char16_t *path, const FileIdentity &id);
