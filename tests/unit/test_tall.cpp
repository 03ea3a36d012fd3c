// A line taller than its window, with the cursor on it: the window shows the
// rows of the line around the cursor, and they follow the cursor.
#include "tests/unit/window_fixture.h"

#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"

namespace {

constexpr int ROWS = 5; // four text rows and the status row
constexpr int COLUMNS = 10;
constexpr int TEXT_ROWS = ROWS - 1;

// Ten rows of ten characters, each row beginning with its number: "row0-----".
std::u16string ten_rows() {
    std::u16string t;
    for (int r = 0; r < 10; r++) t += u"row" + std::u16string(1, static_cast<char16_t>(u'0' + r)) + u"------";
    return t;
}

std::string row_text(int r) { return "row" + std::to_string(r) + "------"; }

class TallLine : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(ROWS, COLUMNS);
        b = make_buffer({u"above", ten_rows(), u"below"});
        show(b);
        redraw_window(window);
    }
    void go(uint32_t line, int32_t index) {
        set_cursor(window, line_at(b, line), index);
        keep_cursor_visible(window);
        compute_cursor(window);
        place_cursor(window);
    }
    // The rows of the line the window shows, first to last, as "3-6".
    std::string rows_shown() const {
        std::string first = row(0), last = row(TEXT_ROWS - 1);
        if (first.size() < 4 || last.size() < 4 || first.compare(0, 3, "row") || last.compare(0, 3, "row"))
            return "[" + first + "]..[" + last + "]";
        return first.substr(3, 1) + "-" + last.substr(3, 1);
    }
    Buffer *b = nullptr;
};

// Each step starts where the one before left the window.
TEST_F(TallLine, TheCursorsRowStaysInViewAsItMovesThroughTheLine) {
    struct Step {
        const char *what;
        int32_t index;
        int jumpscroll;
        std::string shown;
        int cursor_row;
    } steps[] = {
        {"entering at its start shows its first rows", 0, 1, "0-3", 0},
        {"a move inside the window leaves it", 35, 1, "0-3", 3},
        {"one row past the bottom scrolls one row", 40, 1, "1-4", 3},
        {"and the next one more", 55, 1, "2-5", 3},
        {"back inside", 20, 1, "2-5", 0},
        {"one row above the top scrolls back one", 10, 1, "1-4", 0},
        {"far below: the slice ends with the line", 95, 1, "6-9", 3},
        {"far above: the start again", 0, 1, "0-3", 0},
        {"more than half a window away: the cursor in the middle", 70, 1, "5-8", 2},
        {"two rows below", 95, 1, "6-9", 3},
        {"with jumpscroll on even one row above centres", 55, 2, "3-6", 2},
    };
    for (const Step &s : steps) {
        param_store(P_JUMPSCROLL, s.jumpscroll);
        go(2, s.index);
        EXPECT_EQ(window->top, line_at(b, 2)) << s.what;
        EXPECT_EQ(rows_shown(), s.shown) << s.what;
        EXPECT_EQ(window->cursor_row, s.cursor_row) << s.what;
        EXPECT_EQ(window->cursor_col, s.index % COLUMNS) << s.what;
        EXPECT_EQ(mem_screen->cursor_row, s.cursor_row) << s.what;
    }
}

// The rows that stay in view move with the console's own: a mark put
// straight into the console moves up with them, so only the new row is sent.
TEST_F(TallLine, ScrollingTheSliceMovesTheScreenRows) {
    go(2, 0);
    mem_screen->cells[2][9] = u'#';
    go(2, 40);
    EXPECT_EQ(row(1), "row2-----#");
    EXPECT_EQ(row(3), row_text(4));
}

TEST_F(TallLine, InsertModeCursorAfterTheEndHasARowOfItsOwn) {
    input_state = STATE_INSERT;
    go(2, 100);
    EXPECT_EQ(row(0), row_text(7));
    EXPECT_EQ(row(2), row_text(9));
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(window->cursor_row, 3);
    EXPECT_EQ(window->cursor_col, 0);
}

TEST_F(TallLine, MovingInsideTheLineKeepsTheMessage) {
    go(2, 0);
    show_message(window, u"3 subs");
    go(2, 95);
    EXPECT_EQ(status(), "3 subs");
}

TEST_F(TallLine, LeavingTheLineShowsWholeLinesAgain) {
    go(2, 95);
    go(3, 0);
    EXPECT_EQ(row(0), "below");
    EXPECT_EQ(window->cursor_row, 0);
    go(1, 0);
    EXPECT_EQ(row(0), "above");
    EXPECT_EQ(row(1), "@");
}

// Only the window whose cursor is on the line shows its rows; another
// window with the line at its top and its cursor elsewhere shows "@".
TEST_F(TallLine, AWindowWhoseCursorIsElsewhereShowsAtRows) {
    go(2, 55);
    window->cursor->line = b->first; // as if its cursor had stayed above
    redraw_window(window);
    for (int r = 0; r < TEXT_ROWS; r++) EXPECT_EQ(row(r), "@") << r;
}

TEST_F(TallLine, NumberMarginOnlyOnTheLinesFirstRow) {
    param_store(P_NUMBER, 1);
    go(2, 0);
    EXPECT_EQ(row(0), "     2  ro");
    EXPECT_EQ(row(1), "w0------ro");
    go(2, 92);
    EXPECT_EQ(row(0), "w6------ro");
    EXPECT_EQ(row(TEXT_ROWS - 1), "w9------");
}

} // namespace
