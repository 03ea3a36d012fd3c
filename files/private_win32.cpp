// Private files on Windows.  A new file in the home or temporary directory
// takes that directory's access rights, which already keep other users out;
// CREATE_NEW refuses any name that is taken, a link's included.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "files/fileerror.h"
#include "files/private.h"
#include "files/sysname_win32.h"

namespace {

bool identity_of(HANDLE h, FileIdentity *id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    id->device = info.dwVolumeSerialNumber;
    id->number = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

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
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    FILE *stream = fd >= 0 ? _fdopen(fd, "w+b") : nullptr;
    if (!stream) {
        file_error_note();
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
        DeleteFileW(system_name(path).c_str());
    }
    return stream;
}

bool file_identity(FILE *stream, FileIdentity *id) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return h != INVALID_HANDLE_VALUE && identity_of(h, id);
}

bool file_holds(const char16_t *path, const FileIdentity &id) {
    HANDLE h = CreateFileW(system_name(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FileIdentity now;
    bool same = identity_of(h, &now) && now.device == id.device && now.number == id.number;
    CloseHandle(h);
    return same;
}
