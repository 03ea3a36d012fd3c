// Indentation at several tab stops and shift widths, shifting, opening lines
// with automatic indentation, and joining lines.
#include "tests/unit/window_fixture.h"

#include <string>
#include <vector>

#include "display/message.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "undo/undo.h"

namespace {

class Operators : public EditingTest {
  protected:
    // Each call opens a new screen, so a test that calls this in a loop ends each pass with
    // TearDown(). The cursor starts on the first character of the first line, and join_lines and
    // open_line work from there.
    Buffer *open(const std::vector<std::string> &lines) {
        open_screen(12, 40);
        Buffer *b = ascii_buffer(lines);
        show(b);
        set_cursor(window, b->first, 0);
        return b;
    }

    std::string message() { return ascii_of(gs_text(&window->message)); }
};

TEST_F(Operators, IndentIsMeasuredInColumnsAtTheTabStop) {
    struct Case {
        int32_t tabstop;
        const char *text;
        int32_t width;
    } cases[] = {
        {8, "", 0},       {8, "abc", 0},        {8, "    x", 4},        {8, "\tx", 8},   {8, "  \tx", 8},
        {8, "\t  x", 10}, {8, "       \tx", 8}, {8, "        \tx", 16}, {4, "\t\tx", 8}, {4, "   \t x", 5},
        {3, " \t\tx", 6}, {1, "\t\t x", 3},     {8, "    ", 4},         {8, "x\ty", 0},
    };
    Buffer *b = open({""});
    for (const Case &c : cases) {
        param_store(P_TABSTOP, c.tabstop);
        Line *l = b->first;
        replace_text(window, l, 0, 1000, u16(c.text).c_str());
        EXPECT_EQ(get_indent(l), c.width) << "ts=" << c.tabstop << " [" << c.text << "]";
    }
}

TEST_F(Operators, SetIndentWritesTabsThenSpacesAndKeepsTheText) {
    struct Case {
        int32_t tabstop;
        const char *before;
        int32_t width;
        const char *after;
    } cases[] = {
        {8, "x", 12, "\t    x"}, {8, " \t  x", 0, "x"},   {8, "    x", 8, "\tx"},
        {4, "x", 9, "\t\t x"},   {3, "\tx", 7, "\t\t x"}, {8, "", 3, "   "},
        {8, "   ", 16, "\t\t"},  {1, "x", 2, "\t\tx"},    {8, "  a b", -5, "a b"},
    };
    Buffer *b = open({""});
    for (const Case &c : cases) {
        param_store(P_TABSTOP, c.tabstop);
        Line *l = b->first;
        replace_text(window, l, 0, 1000, u16(c.before).c_str());
        int32_t n = set_indent(l, c.width);
        EXPECT_EQ(ascii_of(l->text), c.after) << "ts=" << c.tabstop << " width " << c.width;
        int32_t blanks = 0;
        while (l->text[blanks] == u'\t' || l->text[blanks] == u' ') ++blanks;
        EXPECT_EQ(n, blanks) << "ts=" << c.tabstop << " width " << c.width;
    }
}

TEST_F(Operators, ShiftingMovesByShiftwidthAndEmptiesBlankLines) {
    struct Case {
        int32_t tabstop, shiftwidth;
        char16_t op;
        const char *before, *after;
    } cases[] = {
        {8, 8, u'>', "    a", "\t    a"},
        {8, 8, u'<', "\ta", "a"},
        {8, 8, u'<', "   a", "a"},
        {8, 8, u'<', "\t\t  a", "\t  a"},
        {8, 4, u'>', "\ta", "\t    a"},
        {8, 4, u'>', "    a", "\ta"},
        {4, 2, u'>', "  a", "\ta"},
        {4, 2, u'<', "\t b", "   b"},
        {3, 4, u'>', "a", "\t a"},
        {4, 8, u'<', "\t\t\ta", "\ta"},
        {8, 8, u'>', "   \t ", ""},
        {8, 8, u'<', "", ""},
        {8, 8, u'>', "", ""},
    };
    for (const Case &c : cases) {
        Buffer *b = open({c.before, "next"});
        param_store(P_TABSTOP, c.tabstop);
        param_store(P_SHIFTWIDTH, c.shiftwidth);
        shift_lines(c.op, b->first, b->first);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{c.after, "next"}))
            << "ts=" << c.tabstop << " sw=" << c.shiftwidth << " " << static_cast<char>(c.op) << " [" << c.before
            << "]";
        TearDown();
    }
}

TEST_F(Operators, AShiftIsOneUndoAndReportsAboveTheReportSetting) {
    Buffer *b = open({"a", "b", "c", "d", "e", "f", "g"});
    Line *sixth = line_at(b, 6);
    shift_lines(u'>', b->first, sixth);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"\ta", "\tb", "\tc", "\td", "\te", "\tf", "g"}));
    EXPECT_EQ(message(), "6 lines >ed");
    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));

    gs_clear(&window->message);
    shift_lines(u'<', b->first, line_at(b, 5));
    EXPECT_EQ(message(), "");
    param_store(P_REPORT, 4);
    shift_lines(u'<', b->first, line_at(b, 5));
    EXPECT_EQ(message(), "5 lines <ed");
}

TEST_F(Operators, OpenLineCopiesTheIndentationOnlyWithAutoindent) {
    struct Case {
        bool autoindent;
        bool above;
        const char *text;
        std::vector<std::string> lines;
        int32_t indent;
    } cases[] = {
        {true, false, "\tabc", {"\tabc", "\t"}, 1}, {true, true, "  \t x", {"\t ", "  \t x"}, 2},
        {false, false, "\tabc", {"\tabc", ""}, 0},  {false, true, "    abc", {"", "    abc"}, 0},
        {true, false, "abc", {"abc", ""}, 0},
    };
    for (const Case &c : cases) {
        Buffer *b = open({c.text});
        param_store(P_AUTOINDENT, c.autoindent);
        ASSERT_TRUE(begin_command(window));
        ASSERT_TRUE(c.above ? open_line_above() : open_line(false));
        end_command(window);
        EXPECT_EQ(lines_of(b), c.lines) << c.text;
        EXPECT_EQ(new_line_indent, c.indent) << c.text;
        EXPECT_EQ(line_number(window->cursor->line), c.above ? 1u : 2u);
        EXPECT_EQ(window->cursor->index, c.indent);
        undo(window);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{c.text}));
        TearDown();
    }
}

TEST_F(Operators, SplittingALineMovesTheRestAfterTheIndentation) {
    Buffer *b = open({"one", "\tab cd", "three"});
    param_store(P_AUTOINDENT, 1);
    set_cursor(window, line_at(b, 2), 3);
    ASSERT_TRUE(begin_command(window));
    ASSERT_TRUE(open_line(true));
    end_command(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"one", "\tab", "\t cd", "three"}));
    EXPECT_EQ(line_number(window->cursor->line), 3u);
    EXPECT_EQ(window->cursor->index, 1);

    // At the very end of the last line the new line is the last one.
    set_cursor(window, line_at(b, 4), 5);
    param_store(P_AUTOINDENT, 0);
    ASSERT_TRUE(begin_command(window));
    ASSERT_TRUE(open_line(true));
    end_command(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"one", "\tab", "\t cd", "three", ""}));
    EXPECT_EQ(line_number(window->cursor->line), 5u);
}

TEST_F(Operators, JoinPutsOneSpaceBetweenNonEmptyPartsOnly) {
    struct Case {
        const char *first, *second, *joined;
        int32_t cursor;
    } cases[] = {
        {"abc", "   def", "abc def", 3},
        {"abc ", "def", "abc def", 4},
        {"", "def", "def", 0},
        {"abc", "", "abc", 2},
        {"abc", " \t ", "abc", 2},
        {"abc\t", "\tdef", "abc\tdef", 4},
        {"", "", "", 0},
        {"a", "b c", "a b c", 1},
    };
    for (const Case &c : cases) {
        Buffer *b = open({c.first, c.second, "rest"});
        ASSERT_TRUE(join_lines());
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{c.joined, "rest"}))
            << "[" << c.first << "] [" << c.second << "]";
        EXPECT_EQ(window->cursor->index, c.cursor) << "[" << c.first << "] [" << c.second << "]";
        undo(window);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{c.first, c.second, "rest"}));
        TearDown();
    }
}

TEST_F(Operators, JoinRefusesTheLastLineAndAnUneditableBuffer) {
    Buffer *b = open({"one", "two"});
    set_cursor(window, line_at(b, 2), 0);
    EXPECT_FALSE(join_lines());
    set_cursor(window, b->first, 0);
    b->flags |= BUF_NOEDIT;
    EXPECT_FALSE(join_lines());
    EXPECT_EQ(message(), "Edit not allowed!");
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"one", "two"}));
}

// A help buffer may not be edited: the operators that open a command of
// their own stop there, and the cursor stays on the text.
TEST_F(Operators, AnUneditableBufferRefusesShiftChangeAndDelete) {
    Buffer *b = open({"\tone", "two", "three"});
    b->flags |= BUF_NOEDIT;
    const std::vector<std::string> unchanged{"\tone", "two", "three"};
    Position first = {b->first, 1};
    Position third = {line_at(b, 3), 2};

    shift_op(u'>', u'j', 0, 2, first, third);
    EXPECT_EQ(lines_of(b), unchanged);
    EXPECT_EQ(message(), "Edit not allowed!");

    gs_clear(&window->message);
    motion_type = MOTION_INCLUSIVE;
    delete_op(u'`', u'a', 0, first, third);
    EXPECT_EQ(lines_of(b), unchanged);
    EXPECT_EQ(message(), "Edit not allowed!");

    gs_clear(&window->message);
    motion_type = MOTION_LINEWISE;
    change_op(u'_', 0, 0, first, third);
    EXPECT_EQ(lines_of(b), unchanged);
    EXPECT_EQ(message(), "Edit not allowed!");
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(b->nlevels, 0);
}

// The limit lies between the two kinds of request: 100 characters of UTF-16 take 200 bytes and are
// refused, while short pieces still succeed.
bool fail_long(size_t bytes) { return bytes > 150; }

// Text that cannot be kept in a yank buffer is not taken out of the file.
TEST_F(Operators, NothingIsDeletedOrChangedWhenTheYankCannotBeStored) {
    const std::string long_line(100, 'x');
    Buffer *b = open({long_line, "two"});
    const std::vector<std::string> unchanged{long_line, "two"};
    Position first = {b->first, 0};
    Position second = {line_at(b, 2), 0};
    yank_name = u'@';
    heap_should_fail = fail_long;
    motion_type = MOTION_LINEWISE;
    delete_op(u'j', 0, 0, first, second);
    EXPECT_EQ(message(), "Not enough memory to perform delete");
    change_op(u'j', 0, 0, first, second);
    EXPECT_EQ(message(), "Not enough memory to perform change");
    heap_should_fail = nullptr;
    EXPECT_EQ(lines_of(b), unchanged);
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(b->nlevels, 0);
}

TEST_F(Operators, AMissingLineIsAnInternalError) {
    // A buffer has to be shown even though no line of it is used, since the error text is read
    // from the window.
    open({"x"});
    EXPECT_EQ(get_indent(nullptr), 0);
    EXPECT_EQ(message(), "Internal error: get_indent(NULL)");
    EXPECT_EQ(set_indent(nullptr, 4), 0);
    EXPECT_EQ(message(), "Internal error: set_indent(0)");
}

} // namespace
