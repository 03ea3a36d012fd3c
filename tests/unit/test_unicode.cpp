// Display forms and widths of characters.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/unicode.h"
#include "core/startup.h"
#include "params/params.h"

namespace {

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
    EXPECT_EQ(form_of(1, 0, &width), u"\x01");
    EXPECT_EQ(form_of(127, 0, &width), u"\x7f");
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

} // namespace
