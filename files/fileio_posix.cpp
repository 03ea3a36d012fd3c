// Files by UTF-16 name on POSIX: names go to the locale's bytes without
// loss, and write permission is judged from the mode bits and access(2).
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/locale.h"
#include "files/fileerror.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

std::string native_name(const char16_t *path) { return from_utf16(std::u16string_view(path, wstr_len(path))); }

} // namespace

bool file_exists(const char16_t *path) {
    struct stat st;
    return stat(native_name(path).c_str(), &st) == 0;
}

// A file with no write bit at all is read-only even for the superuser, as
// the read-only attribute is on Windows.
bool file_writable(const char16_t *path) {
    std::string name = native_name(path);
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return true;
    if (S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return access(name.c_str(), W_OK) == 0;
}

bool file_is_directory(const char16_t *path) {
    struct stat st;
    return stat(native_name(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_names_take_quotes() { return true; }

bool file_delete(const char16_t *path) { return unlink(native_name(path).c_str()) == 0; }

// A directory opens as a stream here, unlike on Windows; it is no text file.
FILE *file_open(const char16_t *path, const char *mode) {
    FILE *stream = fopen(native_name(path).c_str(), mode);
    struct stat st;
    if (stream && fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(stream);
        errno = EISDIR;
        stream = nullptr;
    }
    if (!stream) file_error_note();
    return stream;
}

// Linux alone can start the writing of a file's pages without waiting.
void file_start_writeback(FILE *stream) {
#ifdef __linux__
    sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)stream;
#endif
}

int64_t file_length(const char16_t *path) {
    struct stat st;
    return stat(native_name(path).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool file_cut_back(FILE *stream, int64_t length) { return ftruncate(fileno(stream), static_cast<off_t>(length)) == 0; }
