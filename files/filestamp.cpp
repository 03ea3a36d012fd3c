// Stamps compared; the system's side is in filestamp_posix.cpp and
// filestamp_win32.cpp.
#include "files/filestamp.h"

bool file_stamps_differ(const FileStamp *a, const FileStamp *b) {
    return a->volume != b->volume || a->index != b->index || a->size != b->size || a->modified != b->modified;
}
