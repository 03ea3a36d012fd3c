// Names for the wide file calls: the system tells the full form, which a
// name past the old limit takes in the "\\?\" form.
#include "files/sysname_win32.h"

#include <windows.h>

#include "files/longname.h"
#include "text/model.h"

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

std::wstring system_name(const char16_t *path) {
    std::u16string_view given(path, wstr_len(path));
    if (name_goes_as_given(given)) return std::wstring(given.begin(), given.end());
    std::wstring full = full_name(path);
    std::u16string form =
        long_name_form(given, std::u16string_view(reinterpret_cast<const char16_t *>(full.data()), full.size()));
    return std::wstring(form.begin(), form.end());
}
