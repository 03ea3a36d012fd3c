// Display forms and widths of characters.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>

#include "console/unicode.h"
#include "core/startup.h"
#include "params/params.h"

namespace {

// Checks which text stands for a character on screen and how many cells it takes, at a given
// column and under the display parameters. form_of asks CharDisplay for both and copies exactly
// width units, so the form must be at least that long. The fixture runs the locale, parameter and
// UnicodeInit setup again before each test.
std::u16string form_of(char16_t c, int column, int *width) {
    const char16_t *form = nullptr;
    *width = CharDisplay(c, &form, column);
    return std::u16string(form, static_cast<size_t>(*width));
}

class Display : public ::testing::Test {
  protected:
    void SetUp() override {
        setlocale(LC_ALL, "C.UTF-8");
        reset_editor_state();
        UnicodeInit();
    }
};

TEST_F(Display, FixedForms) {
    struct Case {
        char16_t c;
        int column;
        std::u16string form;
    };
    const Case cases[] = {
        {u'a', 0, u"a"},     {1, 0, u"^A"},       {27, 0, u"^["}, {127, 0, u"^?"},        {9, 3, u"     "},
        {9, 8, u"        "}, {9, 0, u"        "}, {9, -1, u"^I"}, {0x200B, 0, u"\\200B"}, {0xD800, 0, u"\\D800"},
    };
    for (const Case &k : cases) {
        int width;
        EXPECT_EQ(form_of(k.c, k.column, &width), k.form) << static_cast<int>(k.c);
        EXPECT_EQ(width, static_cast<int>(k.form.size()));
    }
}

TEST_F(Display, WideCharacterTakesTwoCells) {
    int width;
    std::u16string form = form_of(0x4E2D, 0, &width);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(form, (std::u16string{0x4E2D, WIDE_FILLER}));
    EXPECT_EQ(CharDisplay(0x4E2D, nullptr, 0), 2);
}

TEST_F(Display, ParametersChangeForms) {
    int width;
    params[P_CCHARS].value = 1;
    EXPECT_EQ(form_of(1, 0, &width), u"\u263A");
    EXPECT_EQ(form_of(127, 0, &width), u"\u2302");
    params[P_CCHARS].value = 0;

    params[P_LIST].value = 1;
    EXPECT_EQ(form_of(9, 3, &width), u"^I");
    params[P_LIST].value = 0;
    params[P_TABS].value = 0;
    EXPECT_EQ(form_of(9, 3, &width), u"^I");
    params[P_TABS].value = 1;

    params[P_TABSTOP].value = 4;
    EXPECT_EQ(form_of(9, 5, &width), u"   ");
}

// With "cchars" a control character takes one column, as the glyph the
// Windows console shows for it, and is never sent as itself: a terminal
// would obey it.
TEST_F(Display, ControlCharactersShowAsGlyphs) {
    params[P_CCHARS].value = 1;
    const std::pair<char16_t, char16_t> glyphs[] = {
        {0, 0x2400},  {1, 0x263A},  {7, 0x2022},  {8, 0x25D8},  {10, 0x25D9},
        {13, 0x266A}, {14, 0x266B}, {27, 0x2190}, {31, 0x25BC}, {127, 0x2302},
    };
    for (const auto &[c, glyph] : glyphs) {
        int width;
        EXPECT_EQ(form_of(c, 0, &width), std::u16string(1, glyph)) << static_cast<int>(c);
    }
    params[P_LIST].value = 1;
    int width;
    EXPECT_EQ(form_of(9, 3, &width), u"\u25CB");
    params[P_LIST].value = 0;
    EXPECT_EQ(form_of(9, 3, &width), u"     ");
    for (int c = 0; c < 0xA0; c++) {
        if (c >= 0x20 && c < 0x7F) continue;
        std::u16string form = form_of(static_cast<char16_t>(c), -1, &width);
        for (char16_t cell : form) EXPECT_TRUE(cell >= 0x20 && cell != 0x7F && (cell < 0x80 || cell >= 0xA0)) << c;
        if (c < 0x80) {
            EXPECT_EQ(width, 1) << c;
        }
    }
    // The C1 controls, which some terminals obey too, keep their code.
    EXPECT_EQ(form_of(0x9B, 0, &width), u"\\009B");
}

} // namespace
