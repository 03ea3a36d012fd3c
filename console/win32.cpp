// The Windows console: raw key events in, wide characters, cursor moves,
// clears, scrolls and colours out.  Every failing console call ends the
// program with a report; there is nothing sensible to fall back to.
//
// Standard output redirected to a file or a pipe: the screen is then the
// console's active screen buffer (CONOUT$), and what the editor writes after
// ConsoleExit (the usage text) goes to the redirected output in UTF-8.  Only
// when there is no console at all does ConsoleInit fail.
#include "console/console.h"

#include <array>
#include <atomic>

#include "console/handle_win32.h"
#include "console/keys.h"
#include "params/params.h"

#define WIN32_FATAL(message) ApiFatal("win32", __LINE__, message)

int console_rows;
int console_columns;

namespace {

constexpr int OUTPUT_BUFFER_SIZE = 256;

struct ConsoleState {
    HANDLE output; // standard output, possibly a file
    HANDLE error;
    HANDLE input;  // standard input, or CONIN$ when that is redirected
    HANDLE screen; // where the editor draws: the output, or CONOUT$
    DWORD saved_mode;
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Before ConsoleInit, and between ConsoleExit and the next one; the
    // control handler's thread reads it too.
    std::atomic<bool> cooked{true};
    char16_t buffer[OUTPUT_BUFFER_SIZE];
    int count;
    int row;
    int column;
    char16_t pending_surrogate; // the high half of a pair sent to a file one unit at a time
};

ConsoleState console;

struct KeyEntry {
    int code;
    int32_t key;
};

constexpr KeyEntry SPECIAL_KEYS[] = {
    {0x08, 8},        {0x09, 9},      {0x0D, 13},     {0x1B, 27},   {0x20, 32},      {0x21, K_PGUP}, {0x22, K_PGDOWN},
    {0x23, K_END},    {0x24, K_HOME}, {0x25, K_LEFT}, {0x26, K_UP}, {0x27, K_RIGHT}, {0x28, K_DOWN}, {0x2D, K_INSERT},
    {0x2E, K_DELETE}, {0x2F, K_HELP}, {0x6A, u'*'},   {0x6B, u'+'}, {0x6D, u'-'},    {0x6E, u'.'},   {0x6F, u'/'},
};

constexpr std::array<int32_t, 160> make_key_table() {
    std::array<int32_t, 160> table{};
    for (int32_t &entry : table) entry = -1;
    for (const KeyEntry &special : SPECIAL_KEYS) table[special.code] = special.key;
    for (int digit = 0; digit < 10; digit++) table[0x60 + digit] = u'0' + digit;
    return table;
}

// Indexed by the virtual-key code; -1 takes the character of the key event.
constexpr std::array<int32_t, 160> KeyTable = make_key_table();
static_assert(KeyTable[0x26] == K_UP && KeyTable[0x2F] == K_HELP && KeyTable[0x0D] == 13);
static_assert(KeyTable[0x65] == u'5' && KeyTable[0x6E] == u'.' && KeyTable[0x6C] == -1);
static_assert(KeyTable[0x70] == -1 && KeyTable[0x41] == -1); // F1, and 'A' by its character

int32_t ConsoleTranslateKey(uint16_t virtual_key) { return virtual_key < KeyTable.size() ? KeyTable[virtual_key] : -1; }

HANDLE standard_handle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE) WIN32_FATAL("GetStdHandle");
    return handle;
}

// The console behind a redirected standard handle; opened once and kept.
HANDLE console_device(const wchar_t *name, HANDLE *kept) {
    if (*kept == nullptr) {
        HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        *kept = handle;
    }
    return *kept;
}

HANDLE screen_handle(HANDLE output) {
    static HANDLE conout;
    return win32_is_console(output) ? output : console_device(L"CONOUT$", &conout);
}

HANDLE input_handle(HANDLE input) {
    static HANDLE conin;
    return win32_is_console(input) ? input : console_device(L"CONIN$", &conin);
}

void read_screen_info(CONSOLE_SCREEN_BUFFER_INFO *info) {
    if (!GetConsoleScreenBufferInfo(console.screen, info)) WIN32_FATAL("GetConsoleScreenBufferInfo");
}

void set_input_mode(DWORD mode) {
    if (!SetConsoleMode(console.input, mode)) WIN32_FATAL("SetConsoleMode");
}

WORD blank_attribute() { return static_cast<WORD>(param_value(P_COLOR)); }

void fill_blanks(COORD from, DWORD cells) {
    DWORD done;
    if (!FillConsoleOutputCharacterW(console.screen, L' ', cells, from, &done))
        WIN32_FATAL("FillConsoleOutputCharacter");
    if (!FillConsoleOutputAttribute(console.screen, blank_attribute(), cells, from, &done))
        WIN32_FATAL("FillConsoleOutputAttribute");
}

// After ConsoleExit the editor no longer owns the screen: text then goes to
// the standard output, whatever it is.
bool write_output(const char16_t *text, int count) {
    if (console.screen == nullptr) return win32_write(GetStdHandle(STD_OUTPUT_HANDLE), text, count);
    if (console.cooked && console.output != console.screen) return win32_write(console.output, text, count);
    DWORD done;
    return WriteConsoleW(console.screen, win32_wide(text), static_cast<DWORD>(count), &done, nullptr) != 0;
}

HANDLE error_handle() { return console.error ? console.error : GetStdHandle(STD_ERROR_HANDLE); }

void write_error(char16_t ch) {
    HANDLE error = error_handle();
    if (ch >= 0xD800 && ch < 0xDC00 && !win32_is_console(error)) {
        console.pending_surrogate = ch;
        return;
    }
    char16_t pair[2] = {console.pending_surrogate, ch};
    bool paired = console.pending_surrogate != 0;
    console.pending_surrogate = 0;
    if (!win32_write(error, paired ? pair : pair + 1, paired ? 2 : 1)) WIN32_FATAL("WriteConsole() in ConsolePutc");
}

} // namespace

void ConsoleInit() {
    console.output = standard_handle(STD_OUTPUT_HANDLE);
    console.error = standard_handle(STD_ERROR_HANDLE);
    HANDLE input = standard_handle(STD_INPUT_HANDLE);
    console.input = input_handle(input);
    if (console.input == nullptr) console.input = input; // let GetConsoleMode report it
    if (!GetConsoleMode(console.input, &console.saved_mode)) WIN32_FATAL("GetConsoleMode");
    console.screen = screen_handle(console.output);
    if (console.screen == nullptr) console.screen = console.output;
    ConsoleGetSize();
    ConsoleRawMode();
    console.cooked = false;
}

void ConsoleExit() {
    ConsoleResetAttribute();
    ConsoleCookedMode();
    console.cooked = true;
}

void ConsoleGetSize() {
    read_screen_info(&console.info);
    console_rows = console.info.dwSize.Y - 1;
    console_columns = console.info.dwSize.X;
}

uint16_t ConsoleStartAttribute() { return console.info.wAttributes; }

void ConsoleRawMode() {
    DWORD mode =
        console.saved_mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    set_input_mode(mode | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
}

void ConsoleCookedMode() { set_input_mode(console.saved_mode); }

bool win32_console_lent() { return console.cooked; }

void win32_console_signal_keys(bool on) {
    DWORD mode;
    if (console.cooked || !GetConsoleMode(console.input, &mode)) return;
    mode = on ? mode | ENABLE_PROCESSED_INPUT : mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT);
    SetConsoleMode(console.input, mode);
}

// The output buffer may be half written by the main thread: it is left alone.
void win32_console_release() {
    if (console.input) SetConsoleMode(console.input, console.saved_mode);
}

int32_t ConsoleGetKey(int32_t timeout_ms) {
    // Whatever is buffered must be on the screen while the user decides.
    ConsoleFlush();
    DWORD wait = timeout_ms > 0 ? static_cast<DWORD>(timeout_ms) : INFINITE;
    for (;;) {
        DWORD outcome = WaitForSingleObject(console.input, wait);
        if (outcome == WAIT_FAILED) WIN32_FATAL("WaitForSingleObject");
        if (outcome == WAIT_TIMEOUT) return -1;
        INPUT_RECORD record;
        DWORD n = 0;
        if (!ReadConsoleInputW(console.input, &record, 1, &n)) WIN32_FATAL("ReadConsoleInput");
        if (n == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            int rows = console_rows, columns = console_columns;
            ConsoleGetSize();
            if (rows != console_rows || columns != console_columns) return CONSOLE_RESIZED;
            continue;
        }
        if (n == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        int32_t key = ConsoleTranslateKey(record.Event.KeyEvent.wVirtualKeyCode);
        if (key != -1) return key;
        if (record.Event.KeyEvent.uChar.UnicodeChar != 0)
            return static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
    }
}

// A key waits when a pending event is one that ConsoleGetKey turns into a
// key; other events (key releases, the mouse, focus) are no key.
bool ConsoleKeyWaiting() {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(console.input, &count)) WIN32_FATAL("GetNumberOfConsoleInputEvents");
    if (count == 0) return false;
    INPUT_RECORD records[32];
    DWORD n = 0;
    if (!PeekConsoleInputW(console.input, records, 32, &n)) WIN32_FATAL("PeekConsoleInput");
    for (DWORD i = 0; i < n; i++) {
        const KEY_EVENT_RECORD &key = records[i].Event.KeyEvent;
        if (records[i].EventType != KEY_EVENT || !key.bKeyDown) continue;
        if (ConsoleTranslateKey(key.wVirtualKeyCode) != -1 || key.uChar.UnicodeChar != 0) return true;
    }
    return false;
}

int32_t ConsolePutc(char16_t ch, ConsoleHandle handle) {
    if (ch == 0xFFFF) return 0xFFFF; // the extra columns of a wide character
    if (handle != CONSOLE_OUTPUT) {
        write_error(ch);
        return ch;
    }
    if (console.count == OUTPUT_BUFFER_SIZE) ConsoleFlush();
    console.buffer[console.count++] = ch;
    return ch;
}

void ConsoleFlush() {
    if (console.count == 0) return;
    if (!write_output(console.buffer, console.count)) WIN32_FATAL("WriteConsole() in ConsolePutc");
    console.count = 0;
}

void ConsoleGoto(int row, int column) {
    console.row = row;
    console.column = column;
    ConsoleFlush();
    CONSOLE_SCREEN_BUFFER_INFO now;
    read_screen_info(&now);
    if (now.dwCursorPosition.Y == row && now.dwCursorPosition.X == column) return;
    COORD target = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
    if (!SetConsoleCursorPosition(console.screen, target)) WIN32_FATAL("SetConsoleCursorPosition");
}

void ConsoleClear() {
    ConsoleFlush();
    DWORD cells = static_cast<DWORD>(console.info.dwSize.X) * static_cast<DWORD>(console.info.dwSize.Y);
    fill_blanks(COORD{0, 0}, cells);
}

void ConsoleClearEol() {
    ConsoleFlush();
    int cells = console_columns - console.column;
    if (cells < 0) cells = 0;
    fill_blanks(COORD{static_cast<SHORT>(console.column), static_cast<SHORT>(console.row)}, static_cast<DWORD>(cells));
}

// The band top..bottom moves down by n rows (up for a negative n); the rows
// it leaves are blanked.  The rows that move are named as the source, so the
// destination never lies above the screen, which some consoles refuse.
void ConsoleScrollDown(int top, int bottom, int n) {
    ConsoleFlush();
    if (n == 0 || bottom < top) return;
    SHORT right = static_cast<SHORT>(console_columns - 1);
    SMALL_RECT band = {0, static_cast<SHORT>(top), right, static_cast<SHORT>(bottom)};
    int height = bottom - top + 1;
    int k = n < 0 ? -n : n;
    if (k > height) k = height;
    SMALL_RECT source = band;
    COORD destination = {0, static_cast<SHORT>(top)};
    if (n > 0) {
        source.Bottom = static_cast<SHORT>(bottom - k);
        destination.Y = static_cast<SHORT>(top + k);
    } else {
        source.Top = static_cast<SHORT>(top + k);
    }
    CHAR_INFO fill;
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = blank_attribute();
    if (k == height) {
        // Nothing moves: the whole band is blanked.
        source = band;
        destination.Y = static_cast<SHORT>(bottom + 1 <= 0x7FFF ? bottom + 1 : 0x7FFF);
    }
    if (!ScrollConsoleScreenBufferW(console.screen, &source, &band, destination, &fill))
        WIN32_FATAL("ScrollConsoleScreenBuffer");
}

void ConsoleScrollUp(int top, int bottom, int n) { ConsoleScrollDown(top, bottom, -n); }

void ConsoleSetAttribute(uint16_t attribute) {
    ConsoleFlush();
    if (!SetConsoleTextAttribute(console.screen, attribute)) WIN32_FATAL("SetConsoleTextAttribute");
}

void ConsoleResetAttribute() { ConsoleSetAttribute(console.info.wAttributes); }

void ConsoleBeep() { Beep(600, 100); }

void ConsoleSuspend() {}

void ApiFatal(const char *module, int line, const char *message) {
    DWORD code = GetLastError();
    wchar_t report[1100]; // wsprintfW writes at most 1024 characters
    int n = wsprintfW(report, L"\nFILE:%hs  LINE:%d  API Error Code:%ld\n", module, line, static_cast<long>(code));
    if (n < 0) n = 0;
    int m = wsprintfW(report + n, L"%hs", message);
    if (m > 0) n += m;
    win32_write(error_handle(), reinterpret_cast<const char16_t *>(report), static_cast<size_t>(n));
    ExitProcess(1);
    __builtin_unreachable();
}
