// Gives the console the shape a current Windows console opens with, a tall
// buffer behind a smaller window, writes some lines of its own, then runs
// the command line that follows and waits for it, ending with its exit
// status.  The end-to-end scripts run the editor through it under Wine.
//
//   tall_console.exe WIDTH HEIGHT WINDOW_ROWS LINES REPORT program [arguments ...]
//
// The lines read "earlier output N", one a row; HEIGHT may be WINDOW_ROWS,
// as in Windows Terminal and Wine.  Once the program has ended the whole
// buffer, its cursor and its colours are compared with what they were
// before it ran: the console may repaint the buffer on a terminal in ways
// that hide it, so the buffer itself is read back.  The file REPORT gets
//
//   unchanged            or what differs, a line each
//   window COLSxROWS     the size of the buffer's window now
//   shown N              how often the buffer was shown while the program
//                        ran (around a shell escape), its start and end
//                        left out
//   rows                 and then the buffer's rows, blanks cut off the
//                        end, up to the last that holds anything
//
// With TALL_CONSOLE_SHRINK=N and TALL_CONSOLE_SIGNAL naming a file, the
// window of whatever buffer is shown is made N rows high once that file
// exists, as a user makes the console window smaller: no event tells.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

int fail(const wchar_t *what) {
    DWORD code = GetLastError();
    wchar_t report[200];
    int n = wsprintfW(report, L"tall_console: %ls failed (%lu)\r\n", what, static_cast<unsigned long>(code));
    DWORD done;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), report, static_cast<DWORD>(n), &done, nullptr);
    return 90;
}

// What follows the first count words of the command line, as typed.
const wchar_t *after_words(const wchar_t *line, int count) {
    bool quoted = false;
    while (*line == L' ' || *line == L'\t') line++;
    for (int words = 0; words < count && *line;) {
        if (*line == L'"') quoted = !quoted;
        line++;
        if (!quoted && (*line == L' ' || *line == L'\t' || *line == 0)) {
            words++;
            while (*line == L' ' || *line == L'\t') line++;
        }
    }
    return line;
}

struct Snapshot {
    std::vector<wchar_t> chars;
    std::vector<WORD> colours;
    CONSOLE_SCREEN_BUFFER_INFO info;
};

bool take(HANDLE out, Snapshot *shot) {
    if (!GetConsoleScreenBufferInfo(out, &shot->info)) return false;
    DWORD cells = static_cast<DWORD>(shot->info.dwSize.X) * static_cast<DWORD>(shot->info.dwSize.Y);
    shot->chars.assign(cells, 0);
    shot->colours.assign(cells, 0);
    DWORD done;
    return ReadConsoleOutputCharacterW(out, shot->chars.data(), cells, COORD{0, 0}, &done) &&
           ReadConsoleOutputAttribute(out, shot->colours.data(), cells, COORD{0, 0}, &done);
}

// What differs between the two pictures, in words, or "unchanged".
void compare(const Snapshot &before, const Snapshot &after, FILE *report) {
    const CONSOLE_SCREEN_BUFFER_INFO &a = before.info, &b = after.info;
    bool same = true;
    if (a.dwSize.X != b.dwSize.X || a.dwSize.Y != b.dwSize.Y) {
        fprintf(report, "size %dx%d became %dx%d\n", a.dwSize.X, a.dwSize.Y, b.dwSize.X, b.dwSize.Y);
        same = false;
    }
    if (a.dwCursorPosition.X != b.dwCursorPosition.X || a.dwCursorPosition.Y != b.dwCursorPosition.Y) {
        fprintf(report, "cursor %d,%d became %d,%d\n", a.dwCursorPosition.Y, a.dwCursorPosition.X, b.dwCursorPosition.Y,
                b.dwCursorPosition.X);
        same = false;
    }
    if (a.wAttributes != b.wAttributes) {
        fprintf(report, "attribute %x became %x\n", a.wAttributes, b.wAttributes);
        same = false;
    }
    int width = a.dwSize.X, shown = 0;
    for (size_t i = 0; same && i < before.chars.size() && shown < 5; i++) {
        if (before.chars[i] == after.chars[i] && before.colours[i] == after.colours[i]) continue;
        int row = static_cast<int>(i) / width;
        fprintf(report, "row %d changed at column %d\n", row, static_cast<int>(i) % width);
        i = static_cast<size_t>(row + 1) * width - 1;
        shown++;
    }
    if (same && shown == 0) fprintf(report, "unchanged\n");
}

// The window and the rows of the buffer, as the report ends.
void describe(const Snapshot &shot, int shown, FILE *report) {
    const CONSOLE_SCREEN_BUFFER_INFO &info = shot.info;
    fprintf(report, "window %dx%d\n", info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1);
    fprintf(report, "shown %d\n", shown);
    fprintf(report, "rows\n");
    int width = info.dwSize.X, rows = info.dwSize.Y, last = rows - 1;
    auto blank_from = [&](int row) {
        int end = width;
        while (end > 0 && shot.chars[static_cast<size_t>(row) * width + end - 1] == L' ') end--;
        return end;
    };
    while (last >= 0 && blank_from(last) == 0) last--;
    for (int row = 0; row <= last; row++) {
        for (int column = 0; column < blank_from(row); column++) {
            char utf8[8];
            int n = WideCharToMultiByte(CP_UTF8, 0, &shot.chars[static_cast<size_t>(row) * width + column], 1, utf8,
                                        sizeof utf8, nullptr, nullptr);
            fwrite(utf8, 1, static_cast<size_t>(n > 0 ? n : 0), report);
        }
        fputc('\n', report);
    }
}

// The first row of the buffer shown now, the whole of it.
bool shown_first_row(std::vector<wchar_t> *row) {
    HANDLE shown = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (shown == INVALID_HANDLE_VALUE) return false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    DWORD done = 0;
    bool read = GetConsoleScreenBufferInfo(shown, &info);
    if (read) {
        row->assign(static_cast<size_t>(info.dwSize.X), 0);
        read = ReadConsoleOutputCharacterW(shown, row->data(), static_cast<DWORD>(info.dwSize.X), COORD{0, 0}, &done);
    }
    CloseHandle(shown);
    return read;
}

// Waits for the program, making the shown window smaller once when asked,
// and counts how often the buffer whose first row is given was shown and
// then left again after the program first left it: neither the start nor
// the end of the program, whose moments the wait may miss, counts.  A
// buffer is told by its first row, which the lines written before the
// program ran fill and nothing scrolls away.
int wait_for(HANDLE child, const std::vector<wchar_t> &first_row) {
    wchar_t rows_text[16], signal[MAX_PATH];
    bool shrink = GetEnvironmentVariableW(L"TALL_CONSOLE_SHRINK", rows_text, 16) > 0 &&
                  GetEnvironmentVariableW(L"TALL_CONSOLE_SIGNAL", signal, MAX_PATH) > 0;
    int left = 0; // times the buffer was left for another
    bool was_shown = true;
    std::vector<wchar_t> row;
    while (WaitForSingleObject(child, 10) == WAIT_TIMEOUT) {
        if (shown_first_row(&row)) {
            bool now_shown = row == first_row;
            if (was_shown && !now_shown) left++;
            was_shown = now_shown;
        }
        if (!shrink || GetFileAttributesW(signal) == INVALID_FILE_ATTRIBUTES) continue;
        shrink = false;
        HANDLE shown_buffer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (shown_buffer == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(shown_buffer, &info)) continue;
        SMALL_RECT window = info.srWindow;
        window.Bottom = static_cast<SHORT>(window.Top + _wtoi(rows_text) - 1);
        if (!SetConsoleWindowInfo(shown_buffer, TRUE, &window)) fail(L"SetConsoleWindowInfo on the shown buffer");
        CloseHandle(shown_buffer);
    }
    return left > 1 ? left - 1 : 0;
}

} // namespace

extern "C" int wmain(int argc, wchar_t **argv) {
    if (argc < 7) return 2;
    SHORT width = static_cast<SHORT>(_wtoi(argv[1]));
    SHORT height = static_cast<SHORT>(_wtoi(argv[2]));
    SHORT window_rows = static_cast<SHORT>(_wtoi(argv[3]));
    int lines = _wtoi(argv[4]);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);

    if (!SetConsoleScreenBufferSize(out, COORD{width, height})) return fail(L"SetConsoleScreenBufferSize");
    SMALL_RECT window = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(window_rows - 1)};
    if (!SetConsoleWindowInfo(out, TRUE, &window)) return fail(L"SetConsoleWindowInfo");
    for (int i = 1; i <= lines; i++) {
        wchar_t text[40];
        int n = wsprintfW(text, L"earlier output %d\r\n", i);
        DWORD done;
        if (!WriteConsoleW(out, text, static_cast<DWORD>(n), &done, nullptr)) return fail(L"WriteConsoleW");
    }

    Snapshot before, after;
    if (!take(out, &before)) return fail(L"reading the buffer");
    wchar_t *command = _wcsdup(after_words(GetCommandLineW(), 6));
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION child;
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child))
        return fail(L"CreateProcessW");
    CloseHandle(child.hThread);
    std::vector<wchar_t> first_row(before.chars.begin(), before.chars.begin() + width);
    int shown = wait_for(child.hProcess, first_row);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    if (!take(out, &after)) return fail(L"reading the buffer again");
    FILE *report = _wfopen(argv[5], L"wb");
    if (!report) return fail(L"opening the report");
    compare(before, after, report);
    describe(after, shown, report);
    fclose(report);
    return static_cast<int>(status);
}
