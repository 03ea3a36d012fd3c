// Leftovers on Windows: a process is there while it can be opened and has
// not ended; its creation time tells a number used again from the writer.
#include <windows.h>

#include <string>

#include "files/leftovers.h"
#include "files/sysname_win32.h"

namespace {

// File times count 100 ns; a process created this long after the file last
// changed cannot be its writer (the clock may have been set since).
constexpr int64_t START_MARGIN = 60LL * 10000000;

int64_t joined(const FILETIME &t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

} // namespace

uint32_t own_process_id() { return GetCurrentProcessId(); }

// A process of another user's that cannot be opened may be the writer.
bool writer_may_live(uint32_t pid, int64_t modified) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    FILETIME created, ended, kernel, user;
    bool lives = true;
    if (GetExitCodeProcess(h, &code) && code != STILL_ACTIVE)
        lives = false;
    else if (GetProcessTimes(h, &created, &ended, &kernel, &user))
        lives = joined(created) <= modified + START_MARGIN;
    CloseHandle(h);
    return lives;
}

void remove_leftovers_in(const char16_t *folder) {
    std::u16string pattern = std::u16string(folder) + u"*";
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(system_name(pattern.c_str()).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const char16_t *name = reinterpret_cast<const char16_t *>(found.cFileName);
        uint32_t pid = leftover_writer(name);
        if (pid == 0 || writer_may_live(pid, joined(found.ftLastWriteTime))) continue;
        std::u16string path = std::u16string(folder) + name;
        DeleteFileW(system_name(path.c_str()).c_str());
    } while (FindNextFileW(h, &found));
    FindClose(h);
}
