// Files by UTF-16 name on Windows: the names go to the wide calls, in the
// long form when they need it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "files/fileerror.h"
#include "files/sysname_win32.h"
#include "files/textfile.h"

namespace {

DWORD attributes_of(const char16_t *path) { return GetFileAttributesW(system_name(path).c_str()); }

// The C library's "w" asks the system to create the file anew, which it
// refuses for a hidden or system file.  An existing file is opened and
// emptied instead, which also keeps its attributes, links and rights; it is
// shared as the C library shares it.
FILE *open_emptied(const std::wstring &name, bool reading) {
    DWORD access = GENERIC_WRITE | (reading ? GENERIC_READ : 0);
    HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (!SetEndOfFile(h)) {
        file_error_note();
        CloseHandle(h);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (reading ? _O_RDWR : _O_WRONLY) | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *stream = _fdopen(fd, reading ? "w+b" : "wb");
    if (!stream) _close(fd);
    return stream;
}

} // namespace

bool file_exists(const char16_t *path) { return attributes_of(path) != INVALID_FILE_ATTRIBUTES; }

bool file_writable(const char16_t *path) {
    DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool file_is_directory(const char16_t *path) {
    DWORD attributes = attributes_of(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool file_names_take_quotes() { return false; }

bool file_delete(const char16_t *path) { return DeleteFileW(system_name(path).c_str()) != 0; }

FILE *file_open(const char16_t *path, const char *mode) {
    std::wstring name = system_name(path);
    FILE *stream = nullptr;
    bool plus = false;
    wchar_t wmode[8];
    size_t i = 0;
    for (; mode[i] && i + 1 < sizeof wmode / sizeof wmode[0]; i++) {
        wmode[i] = static_cast<wchar_t>(mode[i]);
        if (mode[i] == '+') plus = true;
    }
    wmode[i] = 0;
    if (mode[0] == 'w')
        stream = open_emptied(name, plus);
    else
        stream = _wfopen(name.c_str(), wmode);
    if (!stream) file_error_note();
    return stream;
}

// The sync at the end writes everything; Windows has no way to start it early.
void file_start_writeback(FILE *) {}

int64_t file_length(const char16_t *path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(system_name(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool file_cut_back(FILE *stream, int64_t length) { return _chsize_s(_fileno(stream), length) == 0; }
