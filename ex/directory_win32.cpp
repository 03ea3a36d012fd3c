// The current directory on Windows.
#include <windows.h>

#include "ex/parse.h"

namespace {

wchar_t reason[256];

} // namespace

const char16_t *change_directory(const char16_t *path) {
    if (SetCurrentDirectoryW(reinterpret_cast<const wchar_t *>(path))) return nullptr;
    DWORD code = GetLastError();
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                             sizeof reason / sizeof reason[0], nullptr);
    // The system's texts end with a line break, which the status row must not get.
    while (n > 0 && (reason[n - 1] == L'\r' || reason[n - 1] == L'\n' || reason[n - 1] == L' ')) --n;
    reason[n] = 0;
    return n > 0 ? reinterpret_cast<const char16_t *>(reason) : u"Can't change directory";
}

size_t current_directory(char16_t *buf, size_t size) {
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(size), reinterpret_cast<wchar_t *>(buf));
    return n < size ? n : 0;
}
