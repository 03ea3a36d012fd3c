// Causes of file failures on Windows.  The C library's calls fail through
// the system's, which leave their code behind; the codes a user meets most
// are told in the same words as on POSIX, the rest in the system's.
#include <windows.h>

#include <cerrno>

#include "files/fileerror.h"

namespace {

DWORD noted = 0;
int noted_errno = 0;
wchar_t reason[256];

struct KnownCause {
    DWORD code;
    const char16_t *text;
};

const KnownCause KNOWN_CAUSES[] = {
    {ERROR_FILE_NOT_FOUND, u"No such file or directory"},
    {ERROR_PATH_NOT_FOUND, u"No such file or directory"},
    {ERROR_INVALID_DRIVE, u"No such file or directory"},
    {ERROR_BAD_NETPATH, u"No such file or directory"},
    {ERROR_ACCESS_DENIED, u"Permission denied"},
    {ERROR_SHARING_VIOLATION, u"Permission denied"},
    {ERROR_LOCK_VIOLATION, u"Permission denied"},
    {ERROR_WRITE_PROTECT, u"Read-only file system"},
    {ERROR_DISK_FULL, u"No space left on device"},
    {ERROR_HANDLE_DISK_FULL, u"No space left on device"},
    {ERROR_FILE_EXISTS, u"File exists"},
    {ERROR_ALREADY_EXISTS, u"File exists"},
};

const char16_t *errno_text(int e) {
    switch (e) {
    case ENOENT: return u"No such file or directory";
    case EACCES: return u"Permission denied";
    case ENOSPC: return u"No space left on device";
    case EFBIG: return u"File too large";
    case EISDIR: return u"Is a directory";
    default: return u"Input/output error";
    }
}

const char16_t *system_text(DWORD code) {
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                             sizeof reason / sizeof reason[0], nullptr);
    // The system's texts end with a full stop and a line break, which the
    // status row must not get.
    while (n > 0 &&
           (reason[n - 1] == L'\r' || reason[n - 1] == L'\n' || reason[n - 1] == L' ' || reason[n - 1] == L'.'))
        --n;
    reason[n] = 0;
    return n > 0 ? reinterpret_cast<const char16_t *>(reason) : nullptr;
}

} // namespace

void file_error_clear() {
    noted = 0;
    noted_errno = 0;
    SetLastError(0);
    errno = 0;
}

void file_error_note() {
    if (noted != 0 || noted_errno != 0) return;
    noted = GetLastError();
    if (noted == 0) noted_errno = errno != 0 ? errno : EIO;
}

const char16_t *file_error_reason() {
    if (noted == 0) return noted_errno != 0 ? errno_text(noted_errno) : nullptr;
    for (const KnownCause &cause : KNOWN_CAUSES)
        if (cause.code == noted) return cause.text;
    return system_text(noted);
}
