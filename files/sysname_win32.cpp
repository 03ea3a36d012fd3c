// Long names in the "\\?\" form.  That form goes to the file system as it
// is, so it must be absolute, with backslashes and without "." or ".."
// parts: the system's own full-path rules make it so first.
#include "files/sysname_win32.h"

#include <windows.h>

#include "text/model.h"

namespace {

// Folders are held to 12 fewer characters than files (room for an 8.3 name).
constexpr size_t SHORT_ENOUGH = MAX_PATH - 12;

bool starts_with(const std::wstring &text, const wchar_t *prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

std::wstring full_name(const char16_t *path) {
    const wchar_t *name = reinterpret_cast<const wchar_t *>(path);
    DWORD need = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (need == 0) return name;
    std::wstring full(need, L'\0');
    DWORD got = GetFullPathNameW(name, need, full.data(), nullptr);
    if (got == 0 || got >= need) return name;
    full.resize(got);
    return full;
}

// A short name is given as typed, also a relative one whose full name is
// short: only names the old limit would refuse change form.
std::wstring system_name(const char16_t *path) {
    const wchar_t *name = reinterpret_cast<const wchar_t *>(path);
    std::wstring given(name, wstr_len(path));
    if (starts_with(given, L"\\\\?\\") || starts_with(given, L"\\\\.\\")) return given;
    bool absolute = given.size() >= 3 && given[1] == L':' && (given[2] == L'\\' || given[2] == L'/');
    if (absolute && given.size() < SHORT_ENOUGH) return given;
    std::wstring full = full_name(path);
    if (full.size() < SHORT_ENOUGH || starts_with(full, L"\\\\?\\") || starts_with(full, L"\\\\.\\")) return given;
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return given;
}
