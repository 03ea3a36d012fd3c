// File stamps on Windows: a file is its volume's serial number and its
// index there, so that two names of one file are one.
#include <windows.h>

#include "files/filestamp.h"
#include "files/sysname_win32.h"

namespace {

int64_t join(DWORD high, DWORD low) { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }

// A file another program holds open without sharing still tells its size
// and time, though not which file it is.
void stamp_from_attributes(const char16_t *path, FileStamp *stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(system_name(path).c_str(), GetFileExInfoStandard, &data)) return;
    stamp->present = true;
    stamp->regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp->size = join(data.nFileSizeHigh, data.nFileSizeLow);
    stamp->modified = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
}

} // namespace

FileStamp file_stamp(const char16_t *path) {
    FileStamp stamp = {};
    stamp.known = true;
    HANDLE h = CreateFileW(system_name(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        stamp_from_attributes(path, &stamp);
        return stamp;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h, &info)) {
        stamp.present = true;
        stamp.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileType(h) == FILE_TYPE_DISK;
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.index = static_cast<uint64_t>(join(info.nFileIndexHigh, info.nFileIndexLow));
        stamp.size = join(info.nFileSizeHigh, info.nFileSizeLow);
        stamp.modified = join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    }
    CloseHandle(h);
    if (!stamp.present) stamp_from_attributes(path, &stamp);
    return stamp;
}

// Names of files that are not there are one when the system's full names
// are, told apart as the file system tells them: letters in either case,
// "/" or "\", a relative name or the absolute one.
bool file_same(const char16_t *a, const char16_t *b) {
    if (wstr_cmp(a, b) == 0) return true;
    FileStamp sa = file_stamp(a), sb = file_stamp(b);
    if (sa.present && sb.present && (sa.volume != 0 || sa.index != 0))
        return sa.volume == sb.volume && sa.index == sb.index;
    if (sa.present != sb.present) return false;
    std::wstring fa = full_name(a), fb = full_name(b);
    return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(), static_cast<int>(fb.size()),
                                TRUE) == CSTR_EQUAL;
}
