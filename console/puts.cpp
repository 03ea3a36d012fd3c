// Strings go out a character at a time, so every console (the terminal, the
// Windows console, the test harness) buffers and places them in ConsolePutc.
#include "console/console.h"

int32_t ConsolePuts(const char16_t *text, ConsoleHandle handle) {
    int32_t n = 0;
    for (; text[n]; n++) ConsolePutc(text[n], handle);
    return n;
}
