// What the screen update puts in the console's cells, and how little it
// sends to get there.
#include "tests/unit/window_fixture.h"

#include <set>

#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"

namespace {

// Draws buffers on a small screen and checks both the cells that result and the calls it took to
// get there. Each test's window uses a copy of the console driver whose output functions first
// record the call in traffic and then pass it on, so the picture stays real while the cost is
// counted. A test usually calls draw, or shows a buffer and calls redraw_screen, then quiet to
// forget that first drawing, and only then makes the change it measures. Loops over cases mostly
// call close_screen and SetUp between rounds to begin with a new screen.
constexpr int ROWS = 10; // nine text rows and the status row
constexpr int COLUMNS = 20;
constexpr int STATUS = ROWS - 1;

// The console driver with every call that reaches the console noted, and a
// band scroll that can be told to refuse.
struct Traffic {
    // A set, so a row touched by several calls appears once, while sends counts the calls
    // themselves. Band scrolls add to neither, and clear_all adds to sends without naming a row.
    std::set<int> rows; // rows written, cleared or moved to
    int sends = 0;
    int flushes = 0;
    int scrolls = 0;
    // Refuses a band that stops short of the screen's last row; one that reaches it still goes
    // through.
    bool refuse_without_status = false;
    bool refuse_all = false;
};

// The driver's slots hold plain functions, which cannot carry a test's state, so the record is
// shared here and SetUp resets it.
Traffic traffic;
ScreenDriver counting;

void note(int row) {
    traffic.rows.insert(row);
    traffic.sends++;
}

// Like the other wrappers, it hands on d, the counting copy, and not console_driver, so the
// console's function works with the driver the window uses.
void counting_write_text(ScreenDriver *d, int row, int col, const char16_t *text) {
    note(row);
    console_driver.write_text(d, row, col, text);
}
void counting_write_char(ScreenDriver *d, int row, int col, char16_t ch) {
    note(row);
    console_driver.write_char(d, row, col, ch);
}
void counting_clear_to_eol(ScreenDriver *d, int row, int col) {
    note(row);
    console_driver.clear_to_eol(d, row, col);
}
void counting_move_cursor(ScreenDriver *d, int row, int col) {
    note(row);
    console_driver.move_cursor(d, row, col);
}
void counting_clear_all(ScreenDriver *d) {
    traffic.sends++;
    console_driver.clear_all(d);
}
void counting_flush(ScreenDriver *d) {
    traffic.flushes++;
    console_driver.flush(d);
}
// The refusal comes before the count, so scrolls holds just the bands passed to the console.
// bottom is the band's last row, included: on ten rows a band ending at 8 is refused under
// refuse_without_status and one ending at 9 is not.
bool counting_scroll_band(ScreenDriver *d, int top, int bottom, int n) {
    if (traffic.refuse_all || (traffic.refuse_without_status && bottom < d->rows - 1)) return false;
    traffic.scrolls++;
    return console_driver.scroll_band(d, top, bottom, n);
}

class Screen : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(ROWS, COLUMNS);
        traffic = Traffic{};
        // The copy comes first, so a slot not replaced below keeps the console's own function.
        // Copying again on each SetUp also restores a slot that a test has set to null.
        counting = console_driver;
        counting.write_text = counting_write_text;
        counting.write_char = counting_write_char;
        counting.clear_to_eol = counting_clear_to_eol;
        counting.move_cursor = counting_move_cursor;
        counting.clear_all = counting_clear_all;
        counting.flush = counting_flush;
        counting.scroll_band = counting_scroll_band;
        window->driver = &counting;
    }
    // A fresh screen showing the lines, drawn from a cleared console.
    void draw(const std::vector<std::u16string> &lines) {
        show(make_buffer(lines));
        redraw_screen();
        quiet();
    }
    // Forgets what was counted but keeps the refusals, which are settings a test makes before its
    // first drawing.
    void quiet() {
        bool refuse_without_status = traffic.refuse_without_status, refuse_all = traffic.refuse_all;
        traffic = Traffic{};
        traffic.refuse_without_status = refuse_without_status;
        traffic.refuse_all = refuse_all;
    }
    // Reads what reached the console, not the picture the program wants to show, so an update that
    // was never sent is seen as missing.
    char16_t cell(int r, int c) const { return mem_screen->cells[r][c]; }
    uint16_t attr(int r, int c) const { return mem_screen->attrs[r][c]; }
};

std::u16string xs(int n) { return std::u16string(static_cast<size_t>(n), u'x'); }
std::string xs8(int n) { return std::string(static_cast<size_t>(n), 'x'); }

TEST_F(Screen, RowsBelowTheLastLineShowTilde) {
    draw({u"one", u"two"});
    EXPECT_EQ(row(0), "one");
    EXPECT_EQ(row(1), "two");
    for (int r = 2; r < STATUS; r++) EXPECT_EQ(row(r), "~") << r;
    // bottom is the first line not shown in full; with every line on the screen that is the
    // buffer's tail.
    EXPECT_EQ(window->bottom, window->buffer->tail);
}

TEST_F(Screen, LineThatDoesNotFitShowsAtRowsAndIsTheBottom) {
    struct Case {
        const char *what;
        std::vector<std::u16string> lines;
        int first_at_row; // first "@" row, or -1 when everything fits
        uint32_t bottom;  // line number of bottom, 0 for the tail
        std::string row8; // the last text row
    } cases[] = {
        {"a line needing ten rows below a short one", {u"a", xs(200)}, 1, 2, "@"},
        {"one row too many", {u"a", xs(161)}, 1, 2, "@"},
        {"exactly the rows that remain", {u"a", xs(160), u"b"}, -1, 3, xs8(20)},
        {"the top line itself, the cursor below it", {xs(181), u"b"}, 0, 1, "@"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(make_buffer(c.lines));
        // A window shows the rows of a line too tall for it only around its
        // own cursor; this one's cursor is on the last line.
        set_cursor(window, line_prev(window->buffer->tail), 0);
        redraw_screen();
        quiet();
        Buffer *b = window->buffer;
        EXPECT_EQ(window->bottom, c.bottom ? line_at(b, c.bottom) : b->tail);
        if (c.first_at_row > 0) {
            EXPECT_EQ(row(0), "a");
        }
        for (int r = c.first_at_row < 0 ? STATUS : c.first_at_row; r < STATUS; r++) EXPECT_EQ(row(r), "@") << r;
        EXPECT_EQ(row(8), c.row8);
        close_screen();
        SetUp();
    }
}

// The number takes eight columns, leaving 12 of the 20 for text. Of the 30 y's 12 go beside the
// number and the other 18 start at column 0 of the next row. An empty line still gets its number.
TEST_F(Screen, NumberMarginOnTheFirstRowOnly) {
    param_store(P_NUMBER, 1);
    draw({u"abc", std::u16string(30, u'y'), u""});
    EXPECT_EQ(row(0), "     1  abc");
    EXPECT_EQ(row(1), "     2  " + std::string(12, 'y'));
    EXPECT_EQ(row(2), std::string(18, 'y'));
    EXPECT_EQ(cell(2, 0), u'y');
    EXPECT_EQ(row(3), "     3");
    EXPECT_EQ(row(4), "~");
}

// With 18 characters the "$" goes in column 18. With 19 it would land in column 19, the last, so
// it moves to the next row, just as it does when 20 characters fill the row.
TEST_F(Screen, ListModeDollarNeverInTheLastColumn) {
    struct Case {
        std::u16string line;
        std::string row0, row1;
    } cases[] = {
        {xs(18), xs8(18) + "$", "~"}, {xs(19), xs8(19), "$"}, {xs(20), xs8(20), "$"}, {u"", "$", "~"},
        {u"a\tb", "a^Ib$", "~"},
    };
    param_store(P_LIST, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row0);
        draw({c.line});
        EXPECT_EQ(row(0), c.row0);
        EXPECT_EQ(row(1), c.row1);
        EXPECT_NE(cell(0, COLUMNS - 1), u'$');
        close_screen();
        SetUp();
        // Set again after SetUp so that every case is drawn in list mode, whatever the new screen
        // starts with.
        param_store(P_LIST, 1);
    }
}

// A control character's caret and letter, or a wide character's two
// columns, never straddle the row's end.
TEST_F(Screen, FormThatDoesNotFitMovesWholeToTheNextRow) {
    struct Case {
        const char *what;
        std::u16string line;
        std::string row0, row1;
    } cases[] = {
        {"control character at the last column", xs(19) + u"\x01", xs8(19), "^A"},
        {"control character ending in the last column", xs(18) + u"\x01", xs8(18) + "^A", "~"},
        {"wide character at the last column", xs(19) + u"\u4e2d", xs8(19), "\u4e2d"},
        {"wide character ending in the last column", xs(18) + u"\u4e2d", xs8(18) + "\u4e2d", "~"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        draw({c.line});
        EXPECT_EQ(row(0), c.row0);
        EXPECT_EQ(row(1), c.row1);
        if (c.row1 != "~") {
            // The 19 x's end at column 18. Column 19 is too narrow for a form of two columns, so
            // it stays blank and the form starts the next row.
            EXPECT_EQ(cell(0, COLUMNS - 1), u' ');
            EXPECT_NE(cell(1, 0), u' ');
        }
    }
    // The wide character's second column belongs to it on the console.
    draw({xs(19) + u"\u4e2d"});
    EXPECT_EQ(cell(1, 0), u'\u4e2d');
    // The second column holds a filler in the cells, which row() leaves out of its text; that is
    // why the row above compares equal to the one character.
    EXPECT_EQ(cell(1, 1), WIDE_FILLER);
}

TEST_F(Screen, StatusRowColourFollowsReadOnly) {
    constexpr int STATUS_COLOUR = 0x1e, RO_COLOUR = 0x4f;
    struct Case {
        const char *what;
        bool param, flag;
        int colour;
    } cases[] = {
        {"writable", false, false, STATUS_COLOUR},
        {"buffer read-only", false, true, RO_COLOUR},
        {"readonly parameter", true, false, RO_COLOUR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        param_store(P_STATUSCOLOR, STATUS_COLOUR);
        param_store(P_ROSCOLOR, RO_COLOUR);
        param_store(P_READONLY, c.param);
        draw({u"text"});
        // The flag belongs to the buffer, which draw has just made, so it can be set only now. The
        // message that follows draws the status row again and picks up the colour.
        if (c.flag) window->buffer->flags |= BUF_READONLY;
        show_message(window, u"hello");
        EXPECT_EQ(status(), "hello");
        for (int col = 0; col < COLUMNS - 1; col++) EXPECT_EQ(attr(STATUS, col), c.colour) << col;
        EXPECT_EQ(attr(0, 0), param_value(P_COLOR));
        close_screen();
        SetUp();
    }
}

// Of the 26 letters 19 are shown, a to s, in columns 0 to 18.
TEST_F(Screen, LongMessageLeavesTheLastColumnAlone) {
    draw({u"text"});
    show_message(window, u"%s", u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(status(), "abcdefghijklmnopqrs");
    EXPECT_EQ(cell(STATUS, COLUMNS - 1), u' ');
}

TEST_F(Screen, UnchangedRedrawSendsOnlyTheFlush) {
    for (bool readonly : {false, true}) {
        SCOPED_TRACE(readonly ? "read-only" : "writable");
        draw({u"one", u"two\tx", xs(25)});
        if (readonly) window->buffer->flags |= BUF_READONLY;
        show_message(window, u"message");
        // The message itself is sent to the console, so the count has to start after it.
        quiet();
        long long drawn = mem_screen->chars_drawn;
        redraw_window(window);
        redraw_all();
        EXPECT_EQ(traffic.sends, 0);
        // One flush for each of the two redraws, even though neither had anything to send.
        EXPECT_EQ(traffic.flushes, 2);
        EXPECT_EQ(mem_screen->chars_drawn, drawn);
    }
}

TEST_F(Screen, ChangedLineSendsOnlyItsRow) {
    draw({u"one", u"two", u"three"});
    // The text is changed in place with nothing told to the display, so the redraw has to find the
    // difference by itself. The new text is shorter, so the old third letter must also be cleared
    // from the row.
    wstr_copy(line_at(window->buffer, 2)->text, u"TW");
    redraw_window(window);
    EXPECT_EQ(traffic.rows, std::set<int>{1});
    EXPECT_EQ(row(1), "TW");
}

TEST_F(Screen, NothingReachesTheConsoleUntilUpdatesAreOn) {
    message_state = MS_ALL & ~MS_UPDATE;
    show(make_buffer({u"alpha", u"beta"}));
    show_message(window, u"quiet");
    redraw_all();
    EXPECT_EQ(traffic.sends, 0);
    EXPECT_EQ(traffic.flushes, 0);
    for (int r = 0; r <= STATUS; r++) EXPECT_EQ(row(r), "") << r;
    message_state = MS_ALL;
    update_rows(window->driver, 0, ROWS);
    EXPECT_EQ(row(0), "alpha");
    EXPECT_EQ(row(1), "beta");
    EXPECT_EQ(row(2), "~");
    EXPECT_EQ(status(), "quiet");
}

std::vector<std::string> numbers(int from) {
    std::vector<std::string> v;
    for (int i = 0; i < STATUS; i++) v.push_back(std::to_string(from + i));
    return v;
}

TEST_F(Screen, BandScrollSendsOnlyTheUncoveredRows) {
    show(numbered_buffer(50));
    show_message(window, u"status");
    redraw_screen();
    quiet();
    // The console moves rows 3 to 8 up to 0 to 5, and only the three rows uncovered at the bottom
    // are written. The top line is then 4.
    scroll_forward_lines(window, 3);
    redraw_window(window);
    EXPECT_EQ(traffic.scrolls, 1);
    EXPECT_EQ(traffic.rows, (std::set<int>{6, 7, 8}));
    for (int r = 0; r < STATUS; r++) EXPECT_EQ(row(r), numbers(4)[static_cast<size_t>(r)]) << r;
    quiet();
    // Going back two lines uncovers rows 0 and 1 instead, and the top line becomes 2.
    scroll_back_lines(window, 2);
    redraw_window(window);
    EXPECT_EQ(traffic.rows, (std::set<int>{0, 1}));
    for (int r = 0; r < STATUS; r++) EXPECT_EQ(row(r), numbers(2)[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(status(), "status");
}

// The rows that scroll into view hold, in the actual picture, whatever was
// moved out at the other end; with identical lines that is the very text
// wanted, so only forgetting those rows gets them drawn.
TEST_F(Screen, UncoveredRowsAreDrawnEvenWhenTheirTextRepeats) {
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction > 0 ? "forward" : "back");
        show(make_buffer(std::vector<std::u16string>(40, u"same")));
        // Starting in the middle leaves room to scroll three lines either way.
        window->top = line_at(window->buffer, 20);
        redraw_screen();
        if (direction > 0)
            scroll_forward_lines(window, 3);
        else
            scroll_back_lines(window, 3);
        redraw_window(window);
        for (int r = 0; r < STATUS; r++) EXPECT_EQ(row(r), "same") << r;
        close_screen();
        SetUp();
    }
}

// However the driver answers, the screen ends up right, status row included.
TEST_F(Screen, RefusedOrMissingBandScrollStillShowsTheRightRows) {
    struct Case {
        const char *what;
        bool refuse_without_status, refuse_all, no_slot, scroll_off;
        int scrolls;
    } cases[] = {
        {"band refused without the status row", true, false, false, false, 1},
        {"every band refused", false, true, false, false, 0},
        {"no band scroll", false, false, true, false, 0},
        {"scrolling switched off", false, false, false, true, 0},
    };
    for (const Case &c : cases) {
        for (int direction : {1, -1}) {
            SCOPED_TRACE(std::string(c.what) + (direction > 0 ? ", forward" : ", back"));
            // Set in every round, because SetUp at the end of the last one cleared both.
            traffic.refuse_without_status = c.refuse_without_status;
            traffic.refuse_all = c.refuse_all;
            if (c.no_slot) counting.scroll_band = nullptr;
            show(numbered_buffer(50));
            window->top = line_at(window->buffer, 20);
            show_message(window, u"status");
            redraw_screen();
            quiet();
            if (c.scroll_off) message_state &= ~MS_SCROLL;
            if (direction > 0)
                scroll_forward_lines(window, 3);
            else
                scroll_back_lines(window, 3);
            redraw_window(window);
            std::vector<std::string> want = numbers(direction > 0 ? 23 : 17);
            for (int r = 0; r < STATUS; r++) EXPECT_EQ(row(r), want[static_cast<size_t>(r)]) << r;
            EXPECT_EQ(status(), "status");
            EXPECT_EQ(traffic.scrolls, c.scrolls);
            close_screen();
            SetUp();
        }
    }
}

TEST_F(Screen, ScrollingOneWindowLeavesTheOtherAlone) {
    show(numbered_buffer(50));
    Window *lower = split_window(window);
    ASSERT_NE(lower, nullptr);
    show(make_buffer({u"lower one", u"lower two"}), lower);
    redraw_screen();
    quiet();
    scroll_forward_lines(window, 1);
    redraw_window(window);
    EXPECT_EQ(row(0), "2");
    EXPECT_EQ(row(3), "5");
    EXPECT_EQ(row(lower->first_row), "lower one");
    EXPECT_EQ(row(lower->first_row + 1), "lower two");
    // traffic.rows knows nothing of rows moved by a band scroll, so the checks of the lower
    // window's text above are what show that the band stopped short of it.
    for (int r : traffic.rows) EXPECT_LT(r, lower->first_row);
}

} // namespace
