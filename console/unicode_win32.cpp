// Measuring characters on the console itself: each one is written into a
// hidden screen buffer of our own and the cursor tells how far it went.
#include "console/unicode.h"

#include "console/console.h"
#include "console/handle_win32.h"

#define UNICODE_FATAL(message) ApiFatal("unicode", __LINE__, message)

namespace {

HANDLE probe = INVALID_HANDLE_VALUE;

} // namespace

void ProbeBufferInit() {
    if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    probe = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (probe == INVALID_HANDLE_VALUE) UNICODE_FATAL("CreateConsoleScreenBuffer");
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(probe, &info)) UNICODE_FATAL("GetConsoleScreenBufferInfo");
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done;
    if (!FillConsoleOutputCharacterW(probe, L' ', cells, COORD{0, 0}, &done))
        UNICODE_FATAL("FillConsoleOutputCharacter");
}

int ProbeWidth(char16_t c) {
    if (!SetConsoleCursorPosition(probe, COORD{0, 0})) UNICODE_FATAL("SetConsoleCursorPosition");
    wchar_t ch = static_cast<wchar_t>(c);
    DWORD done;
    if (!WriteConsoleW(probe, &ch, 1, &done, nullptr)) UNICODE_FATAL("WriteConsole");
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(probe, &info)) UNICODE_FATAL("GetConsoleScreenBufferInfo");
    return info.dwCursorPosition.X;
}
