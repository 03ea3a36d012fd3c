// Bytes of the system's texts to UTF-16 and back, and code page numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/locale.h"
#include "console/platform.h"
#include "console/unicode.h"

namespace {

constexpr int32_t UTF8 = 65001;

TEST(Locale, InvalidBytesRoundTrip) {
    struct Case {
        const char *what;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"plain ASCII", "abc", u"abc"},
        {"stray continuation byte", "a\x80z", u"a\xDC80z"},
        {"bytes FF FE", "\xff\xfe", u"\xDCFF\xDCFE"},
        {"cut-off character at the end", "ok\xe2\x82", u"ok\xDCE2\xDC82"},
        {"encoded surrogate", "\xed\xa0\x80", u"\xDCED\xDCA0\xDC80"},
        {"overlong slash", "\xc0\xaf", u"\xDCC0\xDCAF"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"valid and invalid mixed", "\xc3\xa9\xe9", u"\u00e9\xDCE9"},
        {"four-byte character", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"four-byte character before an invalid byte", "\xf0\x9f\x98\x80\x80", u"\U0001F600\xDC80"},
    };
    for (const Case &c : cases) {
        std::u16string text = to_utf16(c.bytes, UTF8);
        EXPECT_EQ(text, c.text) << c.what;
        std::string back;
        EXPECT_TRUE(from_utf16_exact(text, &back, UTF8)) << c.what;
        EXPECT_EQ(back, c.bytes) << c.what;
    }
    EXPECT_EQ(to_utf16("\xf0\x9f\x98\x80", UTF8).size(), 2u);
}

TEST(Locale, UnencodableCharacters) {
    std::string out;
    EXPECT_FALSE(from_utf16_exact(u"a\xD800z", &out, UTF8)); // a lone high half
    EXPECT_EQ(out, "a?z");
    EXPECT_FALSE(from_utf16_exact(u"\u20ac", &out, 28591)); // no euro in Latin-1
    EXPECT_EQ(out, "?");
    EXPECT_EQ(from_utf16(u"x\u00e9\xDC81y", 28591), "x\xe9\x81y");
}

TEST(Locale, OtherCharacterSets) {
    struct Case {
        int32_t codepage;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {28591, "caf\xe9", u"caf\u00e9"}, {28605, "\xa4", u"\u20ac"},   // ISO-8859-15's euro
        {20866, "\xc1", u"\u0430"},                                     // KOI8-R
        {1252, "\x80", u"\u20ac"},        {20127, "a\x80", u"a\xDC80"}, // not ASCII: kept as its escape
        {932, "\x82\xa0", u"\u3042"},                                   // Shift-JIS, two bytes
        {932, "\x82", u"\xDC82"},                                       // cut off
    };
    for (const Case &c : cases) {
        EXPECT_EQ(to_utf16(c.bytes, c.codepage), c.text) << c.codepage;
        EXPECT_EQ(from_utf16(c.text, c.codepage), c.bytes) << c.codepage;
    }
}

TEST(Locale, CodePageNumbers) {
    struct Case {
        const char *charset;
        int32_t codepage;
    };
    const Case cases[] = {
        {"UTF-8", 65001},      {"utf8", 65001},        {"ANSI_X3.4-1968", 20127}, {"ASCII", 20127},
        {"ISO-8859-1", 28591}, {"ISO-8859-15", 28605}, {"iso88592", 28592},       {"KOI8-R", 20866},
        {"CP1252", 1252},      {"WINDOWS-1251", 1251}, {"IBM850", 850},           {"EUC-JP", 20932},
        {"GB18030", 54936},    {"BIG5", 950},          {"no such set", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(codepage_of_charset(c.charset), c.codepage) << c.charset;
    EXPECT_EQ(charset_of_codepage(28591), "ISO-8859-1");
    EXPECT_EQ(charset_of_codepage(1250), "CP1250");
    EXPECT_EQ(charset_of_codepage(65001), "UTF-8");
    EXPECT_TRUE(platform_valid_codepage(0));
    EXPECT_TRUE(platform_valid_codepage(1252));
    EXPECT_TRUE(platform_valid_codepage(28595));
    EXPECT_FALSE(platform_valid_codepage(12345));
}

TEST(Locale, EnvironmentValuesKeepTheirBytes) {
    setenv("QOM_TEST_VALUE", "a\xff\xc3\xa9", 1);
    char16_t value[16];
    ASSERT_EQ(platform_getenv(u"QOM_TEST_VALUE", value, 16), 3u);
    EXPECT_EQ(std::u16string(value), u"a\xDCFF\u00e9");
    EXPECT_EQ(platform_getenv(u"QOM_TEST_VALUE", value, 3), 0u); // no room for the terminator
    unsetenv("QOM_TEST_VALUE");
    EXPECT_EQ(platform_getenv(u"QOM_TEST_VALUE", value, 16), 0u);
}

TEST(Locale, WidthsFromTheCLibrary) {
    ProbeBufferInit();
    struct Case {
        char16_t c;
        int width;
    };
    const Case cases[] = {
        {u'a', 1}, {0x00E9, 1}, {0x4E2D, 2}, {0xFF21, 2}, {0x0301, 0}, {0x200B, 0}, {0xD83D, 0}, {0xDCFF, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(ProbeWidth(c.c), c.width) << std::hex << static_cast<int>(c.c);
}

} // namespace
