// Marks that follow their lines, and the rows lines take in a window.
#include "tests/unit/window_fixture.h"

#include "display/screen.h"
#include "text/marks.h"

namespace {

class Marks : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(10, 20);
        b = numbered_buffer(5);
        show(b);
    }
    Position at(uint32_t n, int32_t index = 0) { return Position{line_at(b, n), index}; }
    // The line number a mark names, 0 when the mark is unset.
    uint32_t mark_line(char16_t name) {
        Position *p = find_mark(name, b);
        return p ? line_number(p->line) : 0;
    }
    Buffer *b = nullptr;
};

TEST_F(Marks, TenSlotsThenRefusalAndResettingMovesTheMark) {
    for (char16_t c = u'a'; c <= u'j'; ++c) EXPECT_TRUE(set_mark(c, b, at(1 + (c - u'a') % 5))) << char(c);
    EXPECT_FALSE(set_mark(u'k', b, at(1)));
    EXPECT_EQ(mark_line(u'k'), 0u);
    EXPECT_TRUE(set_mark(u'a', b, at(4, 1)));
    EXPECT_EQ(mark_line(u'a'), 4u);
    EXPECT_EQ(find_mark(u'a', b)->index, 1);
    EXPECT_EQ(mark_line(u'b'), 2u);
}

TEST_F(Marks, NamesMustBeLettersAndCaseMatters) {
    struct Case {
        char16_t name;
        bool accepted;
    } cases[] = {{u'1', false}, {u'\'', false}, {u'`', false}, {u' ', false},
                 {0, false},    {u'é', true},   {u'Z', true},  {u'z', true}};
    for (const Case &c : cases) EXPECT_EQ(set_mark(c.name, b, at(2)), c.accepted) << int(c.name);
    EXPECT_TRUE(set_mark(u'q', b, at(3)));
    EXPECT_EQ(mark_line(u'Q'), 0u);
    EXPECT_EQ(mark_line(u'q'), 3u);
}

TEST_F(Marks, MarkFollowsItsLineWhenLinesAreAddedAbove) {
    ASSERT_TRUE(set_mark(u'm', b, at(3, 0)));
    // A new line before line 1, linked as a change would leave it.
    Line *none = nullptr;
    ASSERT_TRUE(splice_lines(b, b->head, b->first, new_line(1), &none));
    Position *p = find_mark(u'm', b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->line->text), u"3");
    EXPECT_EQ(line_number(p->line), 4u);
}

TEST_F(Marks, DroppingALineFreesItsMarksForNewOnes) {
    for (char16_t c = u'a'; c <= u'j'; ++c) ASSERT_TRUE(set_mark(c, b, at(c == u'a' ? 2 : 1)));
    drop_marks(line_at(b, 2), b);
    EXPECT_EQ(mark_line(u'a'), 0u);
    EXPECT_EQ(mark_line(u'b'), 1u);
    EXPECT_TRUE(set_mark(u'k', b, at(5)));
    EXPECT_EQ(mark_line(u'k'), 5u);
}

TEST_F(Marks, ContextMarkAnswersBothQuotesUntilItsLineGoes) {
    EXPECT_EQ(find_mark(u'\'', b), nullptr);
    set_cursor(window, line_at(b, 2), 1);
    set_context_mark(window);
    set_cursor(window, line_at(b, 5), 0); // the jump itself
    EXPECT_EQ(mark_line(u'\''), 2u);
    EXPECT_EQ(mark_line(u'`'), 2u);
    EXPECT_EQ(find_mark(u'`', b)->index, 1);
    drop_marks(line_at(b, 3), b);
    EXPECT_EQ(mark_line(u'\''), 2u);
    drop_marks(line_at(b, 2), b);
    EXPECT_EQ(mark_line(u'\''), 0u);
}

TEST_F(Marks, ClearMarksForgetsNamedAndContextMarks) {
    ASSERT_TRUE(set_mark(u'a', b, at(1)));
    set_context_mark(window);
    clear_marks(b);
    EXPECT_EQ(find_mark(u'a', b), nullptr);
    EXPECT_EQ(find_mark(u'\'', b), nullptr);
    for (char16_t c = u'a'; c <= u'j'; ++c) EXPECT_TRUE(set_mark(c, b, at(1)));
}

class LineRows : public WindowTest {
  protected:
    void SetUp() override { open_screen(10, 20); }
};

// Each line is measured, then drawn with a line after it: the next line must
// start on the row the measure gives, or the cursor would be placed wrongly.
TEST_F(LineRows, MeasureMatchesTheDrawnRows) {
    std::u16string x19(19, u'x'), x20(20, u'x'), x21(21, u'x'), x40(40, u'x'), x41(41, u'x');
    struct Case {
        const char *what;
        std::u16string text;
        bool number, list;
        int rows;
    } cases[] = {
        {"empty", u"", false, false, 1},
        {"empty, number and list", u"", true, true, 1},
        {"exactly the columns", x20, false, false, 1},
        {"exactly the columns with number", x20, true, false, 2},
        {"exactly the columns with list", x20, false, true, 2},
        {"one short with list: the $ never takes the last column", x19, false, true, 2},
        {"one more than the columns", x21, false, false, 2},
        {"two rows full", x40, false, false, 2},
        {"two rows and one", x41, false, false, 3},
        {"three tabs", u"\t\t\t", false, false, 2},
        {"tab to column 16", u"ab\tcdef", false, false, 1},
        {"tabs shown as ^I in list mode", u"\t\t\t", false, true, 1},
        {"a control form moves to the next row whole", x19 + u"\x01" + x19, false, false, 3},
        {"a wide character moves to the next row whole", x19 + u"一" + x19, false, false, 3},
        {"number margin pushes the text on", std::u16string(12, u'y') + u"\t", true, false, 2},
    };
    for (const Case &c : cases) {
        param_store(P_NUMBER, c.number);
        param_store(P_LIST, c.list);
        Buffer *b = make_buffer({c.text, u"next"});
        show(b);
        EXPECT_EQ(line_rows(window, b->first), c.rows) << c.what;
        redraw_window(window);
        std::string expected = std::string(c.number ? "     2  " : "") + "next" + (c.list ? "$" : "");
        EXPECT_EQ(row(c.rows), expected) << c.what;
        detach_buffer(window);
    }
}

TEST_F(LineRows, RowsBetweenOrdersTheLinesAndStopsPastTwoScreens) {
    std::u16string wide(30, u'w');
    Buffer *b = make_buffer({u"a", wide, u"c", u"d"});
    show(b);
    Line *l1 = line_at(b, 1), *l3 = line_at(b, 3), *l4 = line_at(b, 4);
    EXPECT_EQ(rows_between(window, l3, l3), 0);
    EXPECT_EQ(rows_between(window, l1, l3), 3);
    EXPECT_EQ(rows_between(window, l3, l1), 3);
    EXPECT_EQ(rows_between(window, l1, b->tail), 5);
    EXPECT_EQ(rows_between(window, l4, l1), 4);

    Buffer *many = numbered_buffer(100);
    show(many);
    EXPECT_EQ(rows_between(window, many->first, last_line(many)), 20);
}

} // namespace
