// Temporary files of the editor's own that a crash may leave behind: the new
// file that is to replace one (".name.qomP-N~" beside it) and a preserve copy
// before it takes its name (the same form, in the home or the temporary
// directory).  Each name carries the number of the process that made it, so
// that a later start knows one whose writer has ended, and no such file is
// ever taken for a preserve copy.
#pragma once

#include <cstdint>

// This process's number, as the names carry it.
uint32_t own_process_id();
// The writer's number in such a name (a last component); 0 for a name that
// is none of these.
uint32_t leftover_writer(const char16_t *name);
// Whether the process numbered pid may be the one that last changed a file
// at modified (in the units of FileIdentity, files/private.h): it is there,
// and it did not start after that.  A number used again by a later process
// is no writer; where it cannot be told, the writer may live.
bool writer_may_live(uint32_t pid, int64_t modified);
// Removes from the folder (ending in its separator; empty for the current
// directory) every such file of the user's own whose writer has ended.
void remove_leftovers_in(const char16_t *folder);
// The sweep at start-up: the home and the temporary directories, and the
// folders of the files named.
void remove_leftovers(char16_t *const *files, int32_t count);
