// Replacing a file whole on Windows.  A file with a second name, a link
// (reparse point) or an attribute a new file would not have (hidden,
// system, compressed, encrypted, read-only) is written in place.
#include <windows.h>

#include <io.h>

#include "files/fileerror.h"
#include "files/replacement.h"
#include "files/stream_win32.h"
#include "files/sysname_win32.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

constexpr uint32_t CANDIDATES = 100;
constexpr DWORD PLAIN_ATTRIBUTES = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool single_name(const char16_t *path) {
    HANDLE h = CreateFileW(system_name(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool one = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks == 1;
    CloseHandle(h);
    return one;
}

HANDLE create_exclusive(const char16_t *path, char16_t **temp, bool *refused) {
    size_t folder = path_folder_length(path);
    for (uint32_t n = 1; n <= CANDIDATES; n++) {
        char16_t *name = beside_name(path, folder, n);
        if (!name) return INVALID_HANDLE_VALUE;
        HANDLE h = CreateFileW(system_name(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *temp = name;
            return h;
        }
        DWORD error = GetLastError();
        bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!taken) {
            file_error_note();
            *refused = error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE;
        }
        free_mem(name);
        if (!taken) return INVALID_HANDLE_VALUE;
    }
    *refused = true;
    return INVALID_HANDLE_VALUE;
}

} // namespace

size_t path_folder_length(const char16_t *path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; i++)
        if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':') length = i + 1;
    return length;
}

bool file_replaceable(const char16_t *path) {
    DWORD attributes = GetFileAttributesW(system_name(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    return (attributes & ~PLAIN_ATTRIBUTES) == 0 && single_name(path);
}

FILE *file_create_beside(const char16_t *path, char16_t **temp, bool *refused) {
    bool unused;
    if (!refused) refused = &unused;
    *refused = false;
    *temp = nullptr;
    HANDLE h = create_exclusive(path, temp, refused);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    FILE *stream = stream_over(h, false);
    if (!stream) {
        file_delete(*temp);
        free_mem(*temp);
        *temp = nullptr;
    }
    return stream;
}

bool file_sync(FILE *stream) {
    HANDLE h =
        std::fflush(stream) == 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))) : INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE && (GetFileType(h) != FILE_TYPE_DISK || FlushFileBuffers(h))) return true;
    file_error_note();
    return false;
}

// The new file takes the old one's attributes (archive, not indexed) with
// its name.
bool file_rename_over(const char16_t *temp, const char16_t *path) {
    DWORD attributes = GetFileAttributesW(system_name(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(system_name(temp).c_str(), attributes);
    if (MoveFileExW(system_name(temp).c_str(), system_name(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    file_error_note();
    return false;
}

bool file_rename_new(const char16_t *temp, const char16_t *path, bool *taken) {
    *taken = false;
    if (MoveFileExW(system_name(temp).c_str(), system_name(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = GetLastError();
    *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    if (!*taken) file_error_note();
    return false;
}
