// A program planted under a name that the editor must not start by mistake
// (cmd.exe in the folder of the file edited, C:\Program.exe before a shell's
// path with spaces), or given as the shell to show what the editor hands
// it.  Each run adds its command line, as the system gave it, to the file
// of its own path with ".ran" added, and prints "planted" to its output, so
// that a run shows both in the folder and in the buffer.
//
//   copy plant.exe to the name to watch, then look for NAME.exe.ran
#include <windows.h>

namespace {

constexpr DWORD PATH_ROOM = 32768;
wchar_t path[PATH_ROOM + 8];

void write_all(HANDLE file, const void *data, DWORD size) {
    DWORD done;
    WriteFile(file, data, size, &done, nullptr);
}

} // namespace

int wmain() {
    DWORD n = GetModuleFileNameW(nullptr, path, PATH_ROOM);
    if (n == 0 || n >= PATH_ROOM) return 91;
    const wchar_t suffix[] = L".ran";
    for (DWORD i = 0; i < sizeof suffix / sizeof suffix[0]; i++) path[n + i] = suffix[i];
    HANDLE record = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) return 92;
    // The command line in UTF-8, one line a run.
    const wchar_t *line = GetCommandLineW();
    int length = lstrlenW(line);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line, length, nullptr, 0, nullptr, nullptr);
    char *text = static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes) + 2));
    if (!text) return 93;
    WideCharToMultiByte(CP_UTF8, 0, line, length, text, bytes, nullptr, nullptr);
    text[bytes] = '\r';
    text[bytes + 1] = '\n';
    write_all(record, text, static_cast<DWORD>(bytes) + 2);
    CloseHandle(record);
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), "planted\r\n", 9);
    return 0;
}
