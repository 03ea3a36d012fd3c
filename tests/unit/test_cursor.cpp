// Where the cursor shows, and how the window follows it.
#include "tests/unit/window_fixture.h"

#include "display/cursor.h"
#include "display/screen.h"
#include "text/marks.h"

namespace {

// Checks where a buffer position falls on the screen and how the window's top line changes to keep
// the cursor in view. Tests store a position with set_cursor, let the cursor code work on it, then
// read the window's fields or the cells of the in-memory console. The first fixture has narrow
// rows, so that lines wrap early; the second has wide ones and a buffer whose lines hold their own
// numbers, so a row's text tells which line it shows. Mode and parameters are global and must be
// set before the computation that depends on them.
constexpr int ROWS = 10; // nine text rows and the status row
constexpr int COLUMNS = 20;

class Cursor : public WindowTest {
  protected:
    void SetUp() override { open_screen(ROWS, COLUMNS); }
    // Computes the cursor but draws nothing; a test that reads cells has to call redraw_window as
    // well.
    void place(Buffer *b, uint32_t line, int32_t index) {
        show(b);
        set_cursor(window, line_at(b, line), index);
        compute_cursor(window);
    }
    char16_t cell(int r, int c) const { return mem_screen->cells[r][c]; }
};

TEST_F(Cursor, RowAndColumnCountWrappedLinesAbove) {
    std::u16string long45(45, u'x');
    struct Case {
        uint32_t line;
        int32_t index;
        int row, col, vcol, rows;
    } cases[] = {
        {1, 0, 0, 0, 0, 1},   {2, 0, 1, 0, 0, 3}, {2, 25, 2, 5, 25, 3},
        {2, 44, 3, 4, 44, 3}, {3, 0, 4, 0, 0, 1}, {3, 1, 4, 1, 1, 1},
    };
    Buffer *b = make_buffer({u"a", long45, u"b"});
    show(b);
    for (const Case &c : cases) {
        set_cursor(window, line_at(b, c.line), c.index);
        compute_cursor(window);
        EXPECT_EQ(window->cursor_row, c.row) << c.line << ":" << c.index;
        EXPECT_EQ(window->cursor_col, c.col) << c.line << ":" << c.index;
        EXPECT_EQ(window->cursor_vcol, c.vcol) << c.line << ":" << c.index;
        EXPECT_EQ(window->cursor_rows, c.rows) << c.line << ":" << c.index;
        // compute_cursor clears the flag that set_cursor raised.
        EXPECT_EQ(window->moved, 0u);
    }
}

TEST_F(Cursor, TabCellDependsOnModeListAndTabs) {
    struct Case {
        const char *what;
        InputState state;
        bool list, tabs;
        int col;
    } cases[] = {
        {"normal mode rests on the last cell", STATE_NORMAL, false, true, 7},
        {"insert mode stays on the first cell", STATE_INSERT, false, true, 1},
        {"list shows ^I", STATE_NORMAL, true, true, 1},
        {"tabs off shows ^I", STATE_NORMAL, false, false, 1},
    };
    Buffer *b = make_buffer({u"a\tb"});
    show(b);
    for (const Case &c : cases) {
        input_state = c.state;
        param_store(P_LIST, c.list);
        param_store(P_TABS, c.tabs);
        // Index 1 is the tab. Expanded, it covers columns 1 to 7, so the cursor is on 7 in normal
        // mode and on 1 in insert mode.
        set_cursor(window, b->first, 1);
        compute_cursor(window);
        EXPECT_EQ(window->cursor_col, c.col) << c.what;
        EXPECT_EQ(window->cursor_vcol, c.col) << c.what;
        set_cursor(window, b->first, 2);
        compute_cursor(window);
        EXPECT_EQ(window->cursor_col, c.list || !c.tabs ? 3 : 8) << c.what << ", the character after";
    }
}

// The cursor must land on the cell where the character is drawn, margin
// included, whatever the tabstop.
TEST_F(Cursor, NumberMarginIsInTheColumnButNotInTheDisplayColumn) {
    param_store(P_NUMBER, 1);
    // A tabstop of 3 shows that tabs are measured from the start of the text. The x is at display
    // column 3 and screen column 11; measured from the screen edge, the tab would end at column 9.
    // With 8 both ways agree, as the margin is 8 wide.
    for (int tabstop : {8, 3}) {
        param_store(P_TABSTOP, tabstop);
        Buffer *b = make_buffer({u"\tx"});
        place(b, 1, 1);
        redraw_window(window);
        EXPECT_EQ(window->cursor_vcol, tabstop) << tabstop;
        EXPECT_EQ(window->cursor_col, 8 + tabstop) << tabstop;
        EXPECT_EQ(cell(0, window->cursor_col), u'x') << tabstop;
        detach_buffer(window);
    }
}

TEST_F(Cursor, FormsThatMoveToTheNextRowTakeTheCursorWithThem) {
    // After 19 columns one cell is left, too few for a wide character or a ^A form. Both go whole
    // to the next row, which puts the z on column 2. With 20 characters the row is full, and the
    // insert position after them wraps to column 0.
    std::u16string x19(19, u'x'), x20(20, u'x');
    struct Case {
        const char *what;
        std::u16string text;
        InputState state;
        int32_t index;
        int row, col;
    } cases[] = {
        {"wide character after 19 columns", x19 + u"一z", STATE_NORMAL, 19, 1, 0},
        {"the character after it", x19 + u"一z", STATE_NORMAL, 20, 1, 2},
        {"control form after 19 columns", x19 + u"\x01z", STATE_NORMAL, 20, 1, 2},
        {"end of a full row in insert mode", x20, STATE_INSERT, 20, 1, 0},
    };
    for (const Case &c : cases) {
        input_state = c.state;
        Buffer *b = make_buffer({c.text, u"next"});
        place(b, 1, c.index);
        EXPECT_EQ(window->cursor_row, c.row) << c.what;
        EXPECT_EQ(window->cursor_col, c.col) << c.what;
        detach_buffer(window);
    }
}

TEST_F(Cursor, CursorRowIsHeldAtTheLastTextRow) {
    Buffer *b = make_buffer({u"a", std::u16string(300, u'x')});
    place(b, 2, 299);
    // Counted in full, index 299 would be on row 1 + 299 / 20 = 15; the last text row is 8.
    EXPECT_EQ(window->cursor_row, ROWS - 2);
}

TEST_F(Cursor, WantedColumnIsTakenOnceWhenAsked) {
    Buffer *b = make_buffer({u"ab\tcd"});
    place(b, 1, 3);
    EXPECT_EQ(window->want_col, 0);
    // The wanted column changes only on request: it was still 0 after place. The request takes
    // column 8, where the c stands after the tab, and is then cleared.
    window->set_want_col = 1;
    compute_cursor(window);
    EXPECT_EQ(window->want_col, 8);
    EXPECT_EQ(window->set_want_col, 0u);
    set_cursor(window, b->first, 0);
    compute_cursor_column(window);
    EXPECT_EQ(window->want_col, 8);
    EXPECT_EQ(window->cursor_col, 0);
    // compute_cursor_column updates the column but, unlike compute_cursor, leaves the moved flag
    // set.
    EXPECT_EQ(window->moved, 1u);
}

// Wide enough for the file information on the status row.
constexpr int WIDE_COLUMNS = 60;

class Scrolling : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(ROWS, WIDE_COLUMNS);
        b = numbered_buffer(50);
        show(b);
    }
    // Shows the window from line `top` with the cursor there.
    void view_from(uint32_t top) {
        window->top = line_at(b, top);
        set_cursor(window, window->top, 0);
        // File information left by an earlier case would make a plain scroll look like a jump, so
        // the message is emptied before the status row is built.
        gs_clear(&window->message);
        build_status_row(window);
        redraw_window(window);
    }
    // keep_cursor_visible comes first because it may change the top line, from which
    // compute_cursor counts the row.
    void go(uint32_t line) {
        set_cursor(window, line_at(b, line), 0);
        keep_cursor_visible(window);
        compute_cursor(window);
    }
    // Tells a jump from a scroll: in these tests only a jump puts the file information on the
    // status row.
    bool file_info_shown() const { return status().find("line") != std::string::npos; }
    Buffer *b = nullptr;
};

TEST_F(Scrolling, ScrollOrJumpByDistanceAndJumpscroll) {
    struct Case {
        const char *what;
        int jumpscroll;
        uint32_t top, line;
        uint32_t new_top;
        bool jumped;
    } cases[] = {
        {"inside the window", 1, 1, 9, 1, false},
        {"one below", 1, 1, 10, 2, false},
        {"one below, jumpscroll off", 0, 1, 10, 2, false},
        {"one below, jumpscroll on", 2, 1, 10, 6, true},
        {"half a window below", 1, 1, 13, 5, false},
        {"more than half below", 1, 1, 14, 10, true},
        {"one above", 1, 20, 19, 19, false},
        {"one above, jumpscroll on", 2, 20, 19, 15, true},
        {"half a window above", 1, 20, 16, 16, false},
        {"more than half above", 1, 20, 15, 11, true},
        {"inside, jumpscroll on", 2, 20, 28, 20, false},
        {"near the start", 1, 30, 2, 1, true},
        {"to the last line", 1, 1, 50, 46, true},
    };
    for (const Case &c : cases) {
        param_store(P_JUMPSCROLL, c.jumpscroll);
        view_from(c.top);
        go(c.line);
        EXPECT_EQ(line_number(window->top), c.new_top) << c.what;
        EXPECT_EQ(file_info_shown(), c.jumped) << c.what;
        int shown = static_cast<int>(c.line - c.new_top);
        EXPECT_EQ(row(shown), std::to_string(c.line)) << c.what;
        EXPECT_EQ(window->cursor_row, shown) << c.what;
    }
}

// The rows that stay in view move with the screen instead of being sent
// again: a mark put straight into the console moves with them.
TEST_F(Scrolling, ScrollingMovesTheScreenRows) {
    view_from(1);
    // Column 5 is clear of the line's text. The mark is only in the console, not in the buffer, so
    // a row sent again would lose it.
    mem_screen->cells[3][5] = u'#';
    go(10);
    EXPECT_EQ(row(2), "4    #");
    EXPECT_EQ(row(8), "10");

    view_from(20);
    mem_screen->cells[3][5] = u'#';
    go(18);
    EXPECT_EQ(row(5), "23   #");
    EXPECT_EQ(row(0), "18");
}

TEST_F(Scrolling, EmptyBufferShowsItsLineAtTheTop) {
    Buffer *empty = make_buffer({u""});
    show(empty);
    // Starts from a missing top and an index beyond the empty line; keep_cursor_visible has to
    // repair both.
    window->top = nullptr;
    set_cursor(window, empty->first, 4);
    keep_cursor_visible(window);
    EXPECT_EQ(window->top, empty->first);
    EXPECT_EQ(window->cursor->line, empty->first);
    EXPECT_EQ(window->cursor->index, 0);
    EXPECT_EQ(window->moved, 1u);
}

TEST_F(Scrolling, LineTallerThanTheWindowBecomesTheTop) {
    Buffer *tall = make_buffer({u"1", u"2", std::u16string(WIDE_COLUMNS * ROWS, u'x'), u"4"});
    show(tall);
    redraw_window(window);
    set_cursor(window, line_at(tall, 3), 0);
    keep_cursor_visible(window);
    EXPECT_EQ(window->top, line_at(tall, 3));
    EXPECT_EQ(row(0), std::string(WIDE_COLUMNS, 'x'));
    EXPECT_EQ(window->cursor_row, 0);
}

TEST_F(Scrolling, RecentreGivesTheLineThatManyRowsAbove) {
    Buffer *wrapped =
        make_buffer({u"1", u"2", std::u16string(WIDE_COLUMNS + 10, u'w'), u"4", u"5", u"6", u"7", u"8", u"9"});
    show(wrapped);
    struct Case {
        uint32_t line;
        int above;
        uint32_t top;
    } cases[] = {{5, 0, 5}, {5, 1, 4}, {5, 3, 3}, {5, 4, 2}, {5, 20, 1}, {1, 4, 1}, {9, 4, 5}};
    for (const Case &c : cases) {
        recentre(window, line_at(wrapped, c.line), c.above);
        EXPECT_EQ(line_number(window->top), c.top) << c.line << " " << c.above;
    }
    // Rows above are limited to what leaves the line itself in the window.
    recentre(window, line_at(wrapped, 9), 100);
    EXPECT_EQ(line_number(window->top), 2u);
}

TEST_F(Scrolling, TopMovesStopAtTheBufferEnds) {
    Buffer *five = make_buffer({u"1", std::u16string(WIDE_COLUMNS + 10, u'w'), u"3", u"4", u"5"});
    show(five);
    struct Case {
        const char *what;
        uint32_t from;
        int n;
        bool forward;
        uint32_t to;
        int rows;
    } cases[] = {
        {"back at the first line", 1, 3, false, 1, 0}, {"back over a wrapped line", 3, 1, false, 2, 2},
        {"back past the start", 3, 5, false, 1, 3},    {"forward over a wrapped line", 2, 1, true, 3, 2},
        {"forward past the end", 1, 10, true, 5, 5},   {"forward at the last line", 5, 2, true, 5, 0},
    };
    for (const Case &c : cases) {
        window->top = line_at(five, c.from);
        window->moved = 0;
        int rows = c.forward ? top_forward(window, c.n) : top_back(window, c.n);
        EXPECT_EQ(line_number(window->top), c.to) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(window->moved, 1u) << c.what;
    }
}

TEST_F(Scrolling, ScrollLinesMoveTheScreenWithTheView) {
    view_from(10);
    mem_screen->cells[5][5] = u'#';
    scroll_forward_lines(window, 2);
    redraw_window(window);
    EXPECT_EQ(row(0), "12");
    EXPECT_EQ(row(3), "15   #");
    EXPECT_EQ(row(8), "20");

    mem_screen->cells[3][6] = u'%';
    scroll_back_lines(window, 3);
    redraw_window(window);
    EXPECT_EQ(row(0), "9");
    EXPECT_EQ(row(6), "15   #%");
}

} // namespace
