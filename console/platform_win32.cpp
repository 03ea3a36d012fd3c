// The system services the editor core asks for, on Win32.
#include "console/platform.h"

#include "console/handle_win32.h"
#include "text/model.h"

namespace {

// Up to 256 UTF-16 units take at most 768 UTF-8 bytes.
constexpr size_t UTF8_CHUNK = 256;

bool write_file(HANDLE handle, const char *bytes, DWORD count) {
    while (count > 0) {
        DWORD done = 0;
        if (!WriteFile(handle, bytes, count, &done, nullptr) || done == 0) return false;
        bytes += done;
        count -= done;
    }
    return true;
}

bool write_utf8(HANDLE handle, const char16_t *text, size_t count) {
    char bytes[UTF8_CHUNK * 3];
    while (count > 0) {
        size_t part = count < UTF8_CHUNK ? count : UTF8_CHUNK;
        // Keep a surrogate pair in one piece so that it converts as one character.
        if (part < count && text[part - 1] >= 0xD800 && text[part - 1] < 0xDC00) part--;
        int n = WideCharToMultiByte(CP_UTF8, 0, win32_wide(text), static_cast<int>(part), bytes, sizeof bytes, nullptr,
                                    nullptr);
        if (n <= 0 || !write_file(handle, bytes, static_cast<DWORD>(n))) return false;
        text += part;
        count -= part;
    }
    return true;
}

DWORD clamp_size(size_t size) { return size > 32767 ? 32767 : static_cast<DWORD>(size); }

} // namespace

bool win32_is_console(HANDLE handle) {
    DWORD mode;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool win32_write(HANDLE handle, const char16_t *text, size_t count) {
    if (count == 0) return true;
    if (!win32_is_console(handle)) return write_utf8(handle, text, count);
    DWORD done = 0;
    return WriteConsoleW(handle, win32_wide(text), static_cast<DWORD>(count), &done, nullptr) != 0;
}

size_t platform_getenv(const char16_t *name, char16_t *buf, size_t size) {
    if (size == 0) return 0;
    DWORD limit = clamp_size(size);
    DWORD n = GetEnvironmentVariableW(win32_wide(name), win32_wide(buf), limit);
    // A value that does not fit is answered with the size it needs.
    if (n == 0 || n >= limit) {
        buf[0] = 0;
        return 0;
    }
    return n;
}

size_t platform_program_path(char16_t *buf, size_t size) {
    if (size == 0) return 0;
    DWORD limit = clamp_size(size);
    DWORD n = GetModuleFileNameW(nullptr, win32_wide(buf), limit);
    // A truncated path fills the whole buffer.
    if (n == 0 || n >= limit) {
        buf[0] = 0;
        return 0;
    }
    return n;
}

int32_t platform_console_codepage() { return static_cast<int32_t>(GetConsoleCP()); }

// 0 is no page of its own: it stands for the system's ANSI code page.
bool platform_valid_codepage(int32_t codepage) {
    return codepage == 0 || (codepage > 0 && IsValidCodePage(static_cast<UINT>(codepage)) != 0);
}

void platform_sleep(int32_t milliseconds) { Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0); }

void platform_exit(int status) {
    ExitProcess(static_cast<UINT>(status));
    __builtin_unreachable();
}

// A SHELL variable here is some other program's (a POSIX layer's), whose
// shell does not take "/C": without ComSpec there is no shell.
const char16_t *const platform_shell_variables[] = {u"ComSpec", nullptr};

void platform_write_error(const char16_t *text) { win32_write(GetStdHandle(STD_ERROR_HANDLE), text, wstr_len(text)); }
