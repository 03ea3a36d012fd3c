// Private files on Windows.  A new file in the home or temporary directory
// takes that directory's access rights, which already keep other users out;
// CREATE_NEW refuses any name that is taken, a link's included.
#include <windows.h>

#include "files/fileerror.h"
#include "files/private.h"
#include "files/stream_win32.h"
#include "files/sysname_win32.h"

namespace {

uint64_t joined(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

} // namespace

FILE *file_create_private(const char16_t *path, bool *taken) {
    *taken = false;
    HANDLE h = CreateFileW(system_name(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (!*taken) file_error_note();
        return nullptr;
    }
    FILE *stream = stream_over(h, true);
    if (!stream) DeleteFileW(system_name(path).c_str());
    return stream;
}

// The link itself, not what it leads to; a folder is no copy.
bool file_identity(const char16_t *path, FileIdentity *id) {
    HANDLE h = CreateFileW(system_name(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info) &&
              (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    CloseHandle(h);
    if (!ok) return false;
    id->device = info.dwVolumeSerialNumber;
    id->number = joined(info.nFileIndexHigh, info.nFileIndexLow);
    id->size = joined(info.nFileSizeHigh, info.nFileSizeLow);
    id->modified =
        static_cast<int64_t>(joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    return true;
}

bool file_holds(const char16_t *path, const FileIdentity &id) {
    FileIdentity now;
    return file_identity(path, &now) && now.device == id.device && now.number == id.number && now.size == id.size &&
           now.modified == id.modified;
}
