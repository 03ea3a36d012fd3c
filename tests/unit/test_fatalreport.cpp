// The Windows console layer's fatal report, composed without a formatter.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/fatalreport.h"
#include "console/locale.h"

namespace {

std::string report(size_t room, const char *module, int32_t line, int32_t code, const char *message) {
    char16_t out[256];
    size_t n = fatal_report(out, room, module, line, code, message);
    EXPECT_LE(n, room);
    return from_utf16(std::u16string_view(out, n));
}

TEST(FatalReport, NamesTheModuleLineCodeAndCall) {
    EXPECT_EQ(report(256, "win32", 381, 6, "ScrollConsoleScreenBuffer"),
              "\nFILE:win32  LINE:381  API Error Code:6\nScrollConsoleScreenBuffer");
    EXPECT_EQ(report(256, "unicode", 0, -2147024891, "x"), "\nFILE:unicode  LINE:0  API Error Code:-2147024891\nx");
    EXPECT_EQ(report(256, "win32", 7, INT32_MIN, ""), "\nFILE:win32  LINE:7  API Error Code:-2147483648\n");
}

TEST(FatalReport, StaysInItsRoom) {
    EXPECT_EQ(report(12, "win32", 381, 6, "SetConsoleMode"), "\nFILE:win32 ");
    EXPECT_EQ(report(0, "win32", 381, 6, "SetConsoleMode"), "");
}

} // namespace
