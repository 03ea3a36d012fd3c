// Files by UTF-16 name on Windows: the names go to the wide calls unchanged.
#include <windows.h>

#include <cwchar>

#include "files/fileerror.h"
#include "files/textfile.h"

namespace {

const wchar_t *wide(const char16_t *path) { return reinterpret_cast<const wchar_t *>(path); }

} // namespace

bool file_exists(const char16_t *path) { return GetFileAttributesW(wide(path)) != INVALID_FILE_ATTRIBUTES; }

bool file_writable(const char16_t *path) {
    DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool file_delete(const char16_t *path) { return DeleteFileW(wide(path)) != 0; }

FILE *file_open(const char16_t *path, const char *mode) {
    wchar_t wmode[8];
    size_t i = 0;
    for (; mode[i] && i + 1 < sizeof wmode / sizeof wmode[0]; i++) wmode[i] = static_cast<wchar_t>(mode[i]);
    wmode[i] = 0;
    FILE *stream = _wfopen(wide(path), wmode);
    if (!stream) file_error_note();
    return stream;
}

// The sync at the end writes everything; Windows has no way to start it early.
void file_start_writeback(FILE *) {}
