// The Windows console: raw key events in, wide characters, cursor moves,
// clears, scrolls and colours out.  Every failing console call ends the
// program with a report; there is nothing sensible to fall back to.
//
// Standard output redirected to a file or a pipe: the user's screen is then
// the console's active screen buffer (CONOUT$), and what the editor writes
// after ConsoleExit (the usage text) goes to the redirected output in UTF-8.
// Only when there is no console at all does ConsoleInit fail.
//
// The editor draws in a buffer of its own the size of the console window,
// never in the user's (console/screenbuffer_win32.cpp).
#include "console/console.h"

#include <atomic>

#include "console/fatalreport.h"
#include "console/handle_win32.h"
#include "console/keyevent.h"
#include "console/screenbuffer_win32.h"
#include "console/screenshape.h"
#include "params/params.h"

#define WIN32_FATAL(message) ApiFatal("win32", __LINE__, message)

int console_rows;
int console_columns;

namespace {

constexpr int OUTPUT_BUFFER_SIZE = 256;
// How often a command looks for a Ctrl-C: often enough to stop at once as
// the user sees it, seldom enough to cost the command nothing.
constexpr ULONGLONG INTERRUPT_LOOK_MS = 40;
constexpr int LOOK_RECORDS = 64;

struct ConsoleState {
    HANDLE output; // standard output, possibly a file
    HANDLE error;
    HANDLE input;  // standard input, or CONIN$ when that is redirected
    HANDLE user;   // the user's screen (CONOUT$ as first found), or the output
    HANDLE screen; // where the editor draws: its own buffer, the user's once given back
    DWORD saved_mode;
    CONSOLE_SCREEN_BUFFER_INFO info; // of the buffer drawn in, read by ConsoleGetSize
    // Before ConsoleInit, and between ConsoleExit and the next one; the
    // control handler's thread reads it too.
    std::atomic<bool> cooked{true};
    char16_t buffer[OUTPUT_BUFFER_SIZE];
    int count;
    int row;
    int column;
    char16_t pending_surrogate; // the high half of a pair sent to a file one unit at a time
    AltCode alt_code;           // digits typed on the numeric pad with Alt held
    KeyQueue early;             // keys read out by a look for Ctrl-C, given before the console's
    ULONGLONG next_look;        // no look for Ctrl-C before this tick
};

ConsoleState console;

static_assert(KEYEVENT_LEFT_ALT == LEFT_ALT_PRESSED && KEYEVENT_RIGHT_ALT == RIGHT_ALT_PRESSED);
static_assert(KEYEVENT_LEFT_CTRL == LEFT_CTRL_PRESSED && KEYEVENT_RIGHT_CTRL == RIGHT_CTRL_PRESSED);
static_assert(KEYEVENT_ENHANCED == ENHANCED_KEY && KEYEVENT_VK_ALT == VK_MENU);

KeyRecord key_record(const KEY_EVENT_RECORD &event) {
    return KeyRecord{event.bKeyDown != 0, event.wVirtualKeyCode, static_cast<char16_t>(event.uChar.UnicodeChar),
                     event.dwControlKeyState};
}

char16_t code_page_char(unsigned char byte, bool ansi) {
    wchar_t ch = 0;
    const char text = static_cast<char>(byte);
    if (MultiByteToWideChar(ansi ? CP_ACP : CP_OEMCP, 0, &text, 1, &ch, 1) != 1) return 0;
    return static_cast<char16_t>(ch);
}

// Beep sounds for the whole of its length before it returns; the editor goes
// on at once, and an alert while one sounds is not heard apart anyway.
LONG beep_sounding;

DWORD WINAPI sound_beep(void *) {
    Beep(600, 100);
    InterlockedExchange(&beep_sounding, 0);
    return 0;
}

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

// The buffer shown at the first start, by a handle of our own: on some
// consoles the standard output names whichever buffer is shown at the time,
// which would not bring the user's back once the editor's own is shown.
HANDLE screen_handle() {
    static HANDLE conout;
    return console_device(L"CONOUT$", &conout);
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

// Measures the buffer drawn in, making it fit the window first while the
// editor has the screen; true when that fitting lost what was drawn.
bool measure_screen() {
    bool lost = false;
    if (console.cooked)
        read_screen_info(&console.info);
    else
        lost = screen_follow(&console.screen, &console.info);
    shape_measure(screen_shape(console.info), &console_rows, &console_columns);
    return lost;
}

// Asked on every key wait: a window made smaller tells nothing, a larger
// one a size event that may come late, and either means a new picture.
bool screen_changed() {
    if (console.cooked) return false;
    int rows = console_rows, columns = console_columns;
    bool lost = measure_screen();
    return lost || rows != console_rows || columns != console_columns;
}

} // namespace

void ConsoleInit() {
    console.output = standard_handle(STD_OUTPUT_HANDLE);
    console.error = standard_handle(STD_ERROR_HANDLE);
    HANDLE input = standard_handle(STD_INPUT_HANDLE);
    console.input = input_handle(input);
    if (console.input == nullptr) console.input = input; // let GetConsoleMode report it
    if (!GetConsoleMode(console.input, &console.saved_mode)) WIN32_FATAL("GetConsoleMode");
    console.user = screen_handle();
    if (console.user == nullptr) console.user = console.output;
    console.screen = screen_take(console.user);
    ConsoleGetSize();
    ConsoleRawMode();
    console.cooked = false;
}

void ConsoleExit() {
    ConsoleResetAttribute();
    ConsoleCookedMode();
    console.cooked = true;
    screen_give_back();
    console.screen = console.user;
}

// Keys are read as records, so the Enter that ended the prompt after the
// last command was not echoed: the cursor may stand after that prompt.  A
// standard output that is no console keeps no rows to begin.
void ConsoleBeginRow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console.cooked || !GetConsoleScreenBufferInfo(console.output, &info) || info.dwCursorPosition.X == 0) return;
    ConsolePutc(u'\n', CONSOLE_OUTPUT);
    ConsoleFlush();
}

void ConsoleGetSize() { measure_screen(); }

uint16_t ConsoleStartAttribute() { return screen_user_colour(); }

void ConsoleRawMode() { set_input_mode(keyevent_raw_mode(console.saved_mode)); }

void ConsoleCookedMode() { set_input_mode(console.saved_mode); }

bool win32_console_lent() { return console.cooked; }

// Off again, the whole raw mode is put back: a child the user stopped may
// have left the console's input mode as it liked (echo and lines on).
void win32_console_signal_keys(bool on) {
    if (console.cooked) return;
    DWORD raw = keyevent_raw_mode(console.saved_mode);
    SetConsoleMode(console.input, on ? raw | ENABLE_PROCESSED_INPUT : raw);
}

// The output buffer may be half written by the main thread: it is left
// alone, and only the user's own screen is shown again.
void win32_console_release() {
    if (console.input) SetConsoleMode(console.input, console.saved_mode);
    screen_give_back();
}

namespace {

// Records that are no key (the mouse, focus) use up the wait, they do not
// begin it again.
int32_t read_key(int32_t timeout_ms) {
    ULONGLONG started = GetTickCount64();
    for (;;) {
        if (!console.cooked) win32_end_if_pending();
        // A size event, or none, is seen here: the window is measured each time round.
        if (screen_changed()) return CONSOLE_RESIZED;
        int32_t early = keyqueue_take(&console.early);
        if (early != -1) return early;
        int32_t slice = key_wait_slice(timeout_ms, GetTickCount64() - started);
        if (slice < 0) return -1;
        DWORD outcome = WaitForSingleObject(console.input, static_cast<DWORD>(slice));
        if (outcome == WAIT_FAILED) WIN32_FATAL("WaitForSingleObject");
        if (outcome == WAIT_TIMEOUT) continue;
        INPUT_RECORD record;
        DWORD n = 0;
        if (!ReadConsoleInputW(console.input, &record, 1, &n)) WIN32_FATAL("ReadConsoleInput");
        if (n == 0 || record.EventType != KEY_EVENT) continue;
        int32_t key = keyevent_key(&console.alt_code, key_record(record.Event.KeyEvent), code_page_char);
        if (key != -1) return key;
    }
}

// The records before a Ctrl-C are read out with it, their keys kept for
// after the command; a record that is no key is given as nothing going down.
bool look_for_ctrl_c() {
    INPUT_RECORD records[LOOK_RECORDS];
    DWORD n = 0;
    if (!PeekConsoleInputW(console.input, records, LOOK_RECORDS, &n)) WIN32_FATAL("PeekConsoleInput");
    KeyRecord keys[LOOK_RECORDS];
    for (DWORD i = 0; i < n; i++)
        keys[i] = records[i].EventType == KEY_EVENT ? key_record(records[i].Event.KeyEvent) : KeyRecord{};
    bool ctrl_c = false;
    int used =
        keyevent_look_for_ctrl_c(&console.alt_code, keys, static_cast<int>(n), &console.early, code_page_char, &ctrl_c);
    DWORD read = 0;
    if (used > 0 && !ReadConsoleInputW(console.input, records, static_cast<DWORD>(used), &read))
        WIN32_FATAL("ReadConsoleInput");
    return ctrl_c;
}

} // namespace

// A command that follows the key is asked about a Ctrl-C only once it has
// run a while: one typed after a quick command is a key like any other.
int32_t ConsoleGetKey(int32_t timeout_ms) {
    // Whatever is buffered must be on the screen while the user decides.
    ConsoleFlush();
    int32_t key = read_key(timeout_ms);
    console.next_look = GetTickCount64() + INTERRUPT_LOOK_MS;
    return key;
}

// A key waits when one was kept by a look for Ctrl-C, or when a pending
// event is one that ConsoleGetKey turns into a key; other events (key
// releases, the mouse, focus) are no key.  The pending events are tried on
// a copy of the Alt code, which only reading may change.
bool ConsoleKeyWaiting() {
    if (console.early.count > 0) return true;
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(console.input, &count)) WIN32_FATAL("GetNumberOfConsoleInputEvents");
    if (count == 0) return false;
    INPUT_RECORD records[32];
    DWORD n = 0;
    if (!PeekConsoleInputW(console.input, records, 32, &n)) WIN32_FATAL("PeekConsoleInput");
    AltCode alt = console.alt_code;
    for (DWORD i = 0; i < n; i++) {
        if (records[i].EventType != KEY_EVENT) continue;
        if (keyevent_key(&alt, key_record(records[i].Event.KeyEvent), code_page_char) != -1) return true;
    }
    return false;
}

// While a shell command or the prompt after it has the console, a Ctrl-C
// is the console's signal, not a key.
bool ConsoleInterruptPending() {
    if (win32_end_pending()) return true;
    ULONGLONG now = GetTickCount64();
    if (now < console.next_look) return false;
    console.next_look = now + INTERRUPT_LOOK_MS;
    return !console.cooked && look_for_ctrl_c();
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

void ConsoleResetAttribute() { ConsoleSetAttribute(screen_user_colour()); }

void ConsoleBeep() {
    if (InterlockedCompareExchange(&beep_sounding, 1, 0) != 0) return;
    if (!QueueUserWorkItem(sound_beep, nullptr, WT_EXECUTEDEFAULT)) InterlockedExchange(&beep_sounding, 0);
}

void ConsoleSuspend() {}

void ApiFatal(const char *module, int line, const char *message) {
    DWORD code = GetLastError();
    screen_give_back(); // the report goes where the user can read it
    char16_t report[1024];
    size_t n =
        fatal_report(report, sizeof report / sizeof report[0], module, line, static_cast<int32_t>(code), message);
    win32_write(error_handle(), report, n);
    ExitProcess(1);
    __builtin_unreachable();
}
