// File stamps on Windows: a file is its volume's serial number and its
// index there, so that two names of one file are one.
#include <windows.h>

#include "files/filestamp.h"

namespace {

const wchar_t *wide(const char16_t *path) { return reinterpret_cast<const wchar_t *>(path); }

int64_t join(DWORD high, DWORD low) { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }

// A file another program holds open without sharing still tells its size
// and time, though not which file it is.
void stamp_from_attributes(const char16_t *path, FileStamp *stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return;
    stamp->present = true;
    stamp->regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp->size = join(data.nFileSizeHigh, data.nFileSizeLow);
    stamp->modified = join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
}

} // namespace

FileStamp file_stamp(const char16_t *path) {
    FileStamp stamp = {};
    stamp.known = true;
    HANDLE h = CreateFileW(wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

bool file_same(const char16_t *a, const char16_t *b) {
    if (wstr_cmp(a, b) == 0) return true;
    FileStamp sa = file_stamp(a), sb = file_stamp(b);
    return sa.present && sb.present && (sa.volume != 0 || sa.index != 0) && sa.volume == sb.volume &&
           sa.index == sb.index;
}
