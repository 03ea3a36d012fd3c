// Puts console input records in front of a program that it runs in the same
// console, for what the keys of a terminal cannot give under Wine: codes
// typed on the numeric pad with Alt held, AltGr characters, a mouse that
// never stops moving, and a Ctrl-C that comes as a key (from a terminal,
// Wine makes it the interrupt signal too).
//
//   qom_keyfeed.exe token ... -- program argument ...
//
//   text:abc       each character going down and up (as a typed character)
//   pad:0          the numeric pad's digit going down and up, Num Lock on
//   alt:0233       Alt held while the pad types the digits; Alt goes up
//                  without a character
//   altchar:0233:233  the same, the console putting the character 233
//                  (decimal) in the record of Alt going up
//   altgr:51:64    AltGr held with the virtual key 0x51 giving the character 64
//   enter, escape  those keys
//   ctrlc          Ctrl+C going down and up, as a key (the console's
//                  processed input is off while the editor reads keys)
//   wait:NAME      the records after it are put in only once a file NAME
//                  exists in the current directory (made by the test when
//                  the screen shows that the program is ready for them)
//   mouse          from the start, the mouse moves every 10 ms and the focus
//                  comes and goes, for as long as the program runs
//   vtinput        the console input asks for escape sequences for the keys
//                  while the program starts; it must find the same input mode
//                  again when the program has ended (else status 124)
//
// The program's exit status is the helper's.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

HANDLE input;
// The records put in at the start, then those of each wait: token once its
// file is there.
struct Batch {
    std::wstring file; // empty for the first
    std::vector<INPUT_RECORD> records;
};
std::vector<Batch> batches(1);

void key(bool down, WORD vk, wchar_t ch, DWORD state) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    batches.back().records.push_back(r);
}

void press(WORD vk, wchar_t ch, DWORD state) {
    key(true, vk, ch, state);
    key(false, vk, ch, state);
}

void alt_code(const wchar_t *digits, wchar_t composed) {
    DWORD held = LEFT_ALT_PRESSED | NUMLOCK_ON;
    key(true, VK_MENU, 0, held);
    for (const wchar_t *d = digits; *d >= L'0' && *d <= L'9'; d++)
        press(static_cast<WORD>(VK_NUMPAD0 + (*d - L'0')), 0, held);
    key(false, VK_MENU, composed, NUMLOCK_ON);
}

bool starts(const wchar_t *arg, const wchar_t *prefix, const wchar_t **rest) {
    size_t n = wcslen(prefix);
    if (wcsncmp(arg, prefix, n) != 0) return false;
    *rest = arg + n;
    return true;
}

bool add_token(const wchar_t *arg, bool *mouse, bool *vt_input) {
    const wchar_t *rest;
    if (starts(arg, L"text:", &rest)) {
        for (; *rest; rest++) press(VK_PACKET, *rest, NUMLOCK_ON);
    } else if (starts(arg, L"pad:", &rest)) {
        press(static_cast<WORD>(VK_NUMPAD0 + (*rest - L'0')), *rest, NUMLOCK_ON);
    } else if (starts(arg, L"altchar:", &rest)) {
        const wchar_t *colon = wcschr(rest, L':');
        if (colon == nullptr) return false;
        alt_code(rest, static_cast<wchar_t>(wcstoul(colon + 1, nullptr, 10)));
    } else if (starts(arg, L"alt:", &rest)) {
        alt_code(rest, 0);
    } else if (starts(arg, L"altgr:", &rest)) {
        wchar_t *end;
        WORD vk = static_cast<WORD>(wcstoul(rest, &end, 16));
        if (*end != L':') return false;
        DWORD held = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED | NUMLOCK_ON;
        key(true, VK_CONTROL, 0, held);
        key(true, VK_MENU, 0, held | ENHANCED_KEY);
        press(vk, static_cast<wchar_t>(wcstoul(end + 1, nullptr, 10)), held);
        key(false, VK_MENU, 0, LEFT_CTRL_PRESSED | NUMLOCK_ON | ENHANCED_KEY);
        key(false, VK_CONTROL, 0, NUMLOCK_ON);
    } else if (wcscmp(arg, L"enter") == 0) {
        press(VK_RETURN, L'\r', NUMLOCK_ON);
    } else if (wcscmp(arg, L"escape") == 0) {
        press(VK_ESCAPE, 27, NUMLOCK_ON);
    } else if (wcscmp(arg, L"ctrlc") == 0) {
        key(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED | NUMLOCK_ON);
        press('C', 3, LEFT_CTRL_PRESSED | NUMLOCK_ON);
        key(false, VK_CONTROL, 0, NUMLOCK_ON);
    } else if (starts(arg, L"wait:", &rest)) {
        if (*rest == 0) return false;
        batches.push_back(Batch{rest, {}});
    } else if (wcscmp(arg, L"mouse") == 0) {
        *mouse = true;
    } else if (wcscmp(arg, L"vtinput") == 0) {
        *vt_input = true;
    } else {
        return false;
    }
    return true;
}

volatile LONG running = 1;

DWORD WINAPI move_mouse(void *) {
    for (SHORT step = 0; running; step++) {
        INPUT_RECORD r{};
        if (step % 8 == 7) {
            r.EventType = FOCUS_EVENT;
            r.Event.FocusEvent.bSetFocus = (step / 8) % 2;
        } else {
            r.EventType = MOUSE_EVENT;
            r.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(step % 80), static_cast<SHORT>(step % 20)};
            r.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
        }
        DWORD done;
        WriteConsoleInputW(input, &r, 1, &done);
        Sleep(10);
    }
    return 0;
}

bool put_in(const std::vector<INPUT_RECORD> &records) {
    DWORD done;
    return records.empty() || WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &done);
}

DWORD WINAPI feed_later(void *) {
    for (size_t b = 1; b < batches.size() && running; b++) {
        while (running && GetFileAttributesW(batches[b].file.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(50);
        if (running) put_in(batches[b].records);
    }
    return 0;
}

// A Ctrl-C typed in the terminal is an event for every process on the
// console, this one too: it must not end here before the program it runs,
// whose status is the one the test reads.  A handler, unlike ignoring the
// event, is not inherited.
BOOL WINAPI leave_events_to_the_program(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

} // namespace

int wmain(int argc, wchar_t **argv) {
    bool mouse = false, vt_input = false;
    int i = 1;
    for (; i < argc && wcscmp(argv[i], L"--") != 0; i++) {
        if (!add_token(argv[i], &mouse, &vt_input)) {
            fwprintf(stderr, L"keyfeed: bad token %ls\n", argv[i]);
            return 120;
        }
    }
    if (i + 1 >= argc) {
        fwprintf(stderr, L"keyfeed: no program after --\n");
        return 120;
    }
    std::wstring command;
    for (int j = i + 1; j < argc; j++) command += (j > i + 1 ? L" \"" : L"\"") + std::wstring(argv[j]) + L"\"";

    SetConsoleCtrlHandler(leave_events_to_the_program, TRUE);
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return 121;
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return 121;
    if (vt_input) {
        mode |= ENABLE_VIRTUAL_TERMINAL_INPUT;
        if (!SetConsoleMode(input, mode)) return 121;
    }
    if (!put_in(batches[0].records)) return 122;
    HANDLE mover = mouse ? CreateThread(nullptr, 0, move_mouse, nullptr, 0, nullptr) : nullptr;
    HANDLE feeder = batches.size() > 1 ? CreateThread(nullptr, 0, feed_later, nullptr, 0, nullptr) : nullptr;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return 123;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    InterlockedExchange(&running, 0);
    if (mover != nullptr) WaitForSingleObject(mover, INFINITE);
    if (feeder != nullptr) WaitForSingleObject(feeder, INFINITE);
    DWORD after = 0;
    if (vt_input && (!GetConsoleMode(input, &after) || after != mode)) {
        fwprintf(stderr, L"keyfeed: input mode %#lx before, %#lx after\n", mode, after);
        return 124;
    }
    return static_cast<int>(status);
}
