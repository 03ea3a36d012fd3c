// The paged display: listings fill the screen band by band, wait between
// pages, and give the editing screen back at the end.
#include "tests/unit/window_fixture.h"

#include "display/message.h"
#include "display/resize.h"
#include "display/screen.h"

namespace {

// Feeds generated lines to the paged display and compares the cells it leaves on an in-memory
// screen. display_start pulls text through next_listed until that returns null, and key() sends
// the presses that turn or end a page. The listing and its read position are shared by all the
// tests, so a test fills listing and resets listed before it starts a display.
constexpr int ROWS = 25; // the whole screen: 24 listing rows and the prompt row
constexpr int COLUMNS = 80;
constexpr int PROMPT = ROWS - 1;

std::vector<std::u16string> listing;
size_t listed = 0;

// The result points into listing, so the vector must stay unchanged while the display still reads
// from it.
const char16_t *next_listed() { return listed < listing.size() ? listing[listed++].c_str() : nullptr; }

// Lines "<prefix>1", "<prefix>2", ...
void list_numbered(int n, const std::string &prefix = "line ") {
    listing.clear();
    listed = 0;
    for (int i = 1; i <= n; i++) listing.push_back(u16(prefix + std::to_string(i)));
}

class Pager : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(ROWS, COLUMNS);
        show(make_buffer({u"first", u"second"}));
        redraw_screen();
    }
    void key(int32_t k) { dispatch_event(InputEvent{EVENT_KEY, k}); }
    // The terminal now has this many rows for the editor, and columns.
    void resize(int rows, int columns) {
        mem_screen->height = rows + 1;
        mem_screen->width = columns;
        screen_resized();
    }
    // The cells of one band of a row, trailing blanks cut.
    std::string band(int r, int start, int width) const {
        std::string s = row(r) + std::string(static_cast<size_t>(start + width), ' ');
        s = s.substr(static_cast<size_t>(start), static_cast<size_t>(width));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void expect_editing_screen() {
        EXPECT_EQ(input_state, STATE_NORMAL);
        EXPECT_EQ(row(0), "first");
        EXPECT_EQ(row(1), "second");
        for (int r = 2; r < PROMPT; r++) EXPECT_EQ(row(r), "~") << r;
    }
};

TEST_F(Pager, ThirtyLinesTakeTwoPagesThenTheScreenComesBack) {
    list_numbered(30);
    display_start(window, next_listed, COLUMNS, false);
    EXPECT_EQ(input_state, STATE_DISPLAY);
    for (int r = 0; r < PROMPT; r++) EXPECT_EQ(row(r), "line " + std::to_string(r + 1)) << r;
    EXPECT_EQ(row(PROMPT), "[More]");
    EXPECT_EQ(mem_screen->attrs[PROMPT][0], param_value(P_STATUSCOLOR));
    EXPECT_EQ(mem_screen->cursor_row, PROMPT);
    // The cursor stands one blank after the prompt: [More] is 6 cells wide, so column 7; the
    // longer prompt below has 24, so column 25.
    EXPECT_EQ(mem_screen->cursor_col, 7);

    key(u' ');
    EXPECT_EQ(input_state, STATE_DISPLAY);
    for (int r = 0; r < 6; r++) EXPECT_EQ(row(r), "line " + std::to_string(r + 25)) << r;
    for (int r = 6; r < PROMPT; r++) EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(row(PROMPT), "[Hit return to continue]");
    EXPECT_EQ(mem_screen->cursor_col, 25);

    key(13);
    expect_editing_screen();
}

TEST_F(Pager, BandsFillLeftToRightBeforeMore) {
    list_numbered(100, "L");
    display_start(window, next_listed, 20, false);
    for (int r = 0; r < PROMPT; r++)
        for (int b = 0; b < 4; b++)
            EXPECT_EQ(band(r, 20 * b, 20), std::string("L").append(std::to_string(1 + r + 24 * b))) << r << "," << b;
    EXPECT_EQ(row(PROMPT), "[More]");
    key(u'x');
    for (int r = 0; r < 4; r++) EXPECT_EQ(row(r), std::string("L").append(std::to_string(97 + r))) << r;
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(PROMPT), "[Hit return to continue]");
}

// A band as wide as fits: 80 / 30 leaves two bands and twenty unused columns.
TEST_F(Pager, LongLineContinuesInItsOwnBand) {
    listing = {std::u16string(45, u'a'), u"b"};
    // Enough short lines to run into the second band: the first takes two rows of a, one of b and
    // 21 of c.
    for (int i = 0; i < 60; i++) listing.push_back(u"c");
    listed = 0;
    display_start(window, next_listed, 30, false);
    EXPECT_EQ(band(0, 0, 30), std::string(30, 'a'));
    EXPECT_EQ(band(1, 0, 30), std::string(15, 'a'));
    EXPECT_EQ(band(2, 0, 30), "b");
    EXPECT_EQ(band(0, 30, 30), "c");
    EXPECT_EQ(band(0, 60, 20), "");
}

TEST_F(Pager, ListModeEndsLinesWithDollarAndShowsTabs) {
    // A line of 20 fills the band exactly. In list mode its $ moves to a row of its own; otherwise
    // no empty row follows and "end" comes next. The plain tab runs from column 1 to column 8,
    // hence seven blanks.
    struct Case {
        bool list;
        std::string row0, row1, row2;
    } cases[] = {
        {true, "a^Ib$", std::string(20, 'x'), "$"},
        {false, "a       b", std::string(20, 'x'), "end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list ? "list" : "nolist");
        listing = {u"a\tb", std::u16string(20, u'x'), u"end"};
        listed = 0;
        display_start(window, next_listed, 20, c.list);
        EXPECT_EQ(band(0, 0, 20), c.row0);
        EXPECT_EQ(band(1, 0, 20), c.row1);
        EXPECT_EQ(band(2, 0, 20), c.row2);
        EXPECT_EQ(row(PROMPT), "[Hit return to continue]");
        key(13);
        expect_editing_screen();
    }
}

// A tab as blanks can be wider than any other form.
TEST_F(Pager, WideTabExpandsInFull) {
    param_store(P_TABSTOP, 32);
    listing = {u"\tx"};
    listed = 0;
    display_start(window, next_listed, COLUMNS, false);
    EXPECT_EQ(row(0), std::string(32, ' ') + "x");
}

// A character wider than the band must not stall the listing.
TEST_F(Pager, FormWiderThanTheBandStillAdvances) {
    listing = {u"\u0001", u"next"};
    listed = 0;
    display_start(window, next_listed, 1, false);
    EXPECT_EQ(band(0, 0, 1), "^");
    EXPECT_EQ(band(1, 0, 1), "n");
    EXPECT_EQ(row(PROMPT), "[Hit return to continue]");
}

// The second page begins ten characters from the end of a line longer than
// the first page; a narrower screen shows it again from there.
TEST_F(Pager, ResizeShowsThePageAgainFromInsideItsFirstLine) {
    listing = {std::u16string(COLUMNS * PROMPT, u'a') + u"0123456789", u"b"};
    for (int i = 0; i < 60; i++) listing.push_back(u"c" + u16(std::to_string(i)));
    listed = 0;
    display_start(window, next_listed, COLUMNS, false);
    key(u' ');
    ASSERT_EQ(row(0), "0123456789");
    resize(6, 5);
    EXPECT_EQ(row(0), "01234");
    EXPECT_EQ(row(1), "56789");
    EXPECT_EQ(row(2), "b");
    EXPECT_EQ(row(3), "c0");
    EXPECT_EQ(row(4), "c1");
    EXPECT_EQ(row(5), "[Mor");
    key(u' ');
    EXPECT_EQ(row(0), "c2");
    EXPECT_EQ(row(4), "c6");
}

// A band narrower than the screen keeps its width; a listing as wide as the
// screen follows it.
TEST_F(Pager, ResizeRefitsTheBands) {
    list_numbered(100, "L");
    display_start(window, next_listed, 20, false);
    resize(ROWS, 50);
    EXPECT_EQ(band(0, 0, 20), "L1");
    EXPECT_EQ(band(0, 20, 20), "L25");
    EXPECT_EQ(band(0, 40, 10), "");

    listing = {std::u16string(90, u'w'), u"x"};
    listed = 0;
    key(3);
    display_start(window, next_listed, 50, false);
    resize(ROWS, 100);
    EXPECT_EQ(row(0), std::string(90, 'w'));
    EXPECT_EQ(row(1), "x");
}

// The last page on a smaller screen is no longer the last.
TEST_F(Pager, ResizeOfTheLastPageBringsMoreBack) {
    list_numbered(10);
    display_start(window, next_listed, COLUMNS, false);
    ASSERT_EQ(row(PROMPT), "[Hit return to continue]");
    resize(5, COLUMNS);
    EXPECT_EQ(row(3), "line 4");
    EXPECT_EQ(row(4), "[More]");
    key(u' ');
    EXPECT_EQ(row(0), "line 5");
    key(u' ');
    EXPECT_EQ(row(0), "line 9");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(4), "[Hit return to continue]");
    key(13);
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(row(0), "first");
}

// A line the listing cannot keep ends it, with one message and one alert
// whether the heap or the listing says it.
TEST_F(Pager, LineThatCannotBeKeptEndsTheListing) {
    const std::vector<std::u16string> cases[] = {
        {std::u16string(5000, u'x')},       // the first block: the heap reports
        {u"a", std::u16string(5000, u'x')}, // a later growth: the listing does
    };
    for (const auto &c : cases) {
        listing = c;
        listed = 0;
        int beeps = mem_screen->beeps;
        heap_should_fail = [](size_t bytes) { return bytes >= 8000 && bytes < 100000; };
        display_start(window, next_listed, COLUMNS, false);
        heap_should_fail = nullptr;
        expect_editing_screen();
        EXPECT_EQ(status(), "Not enough memory!");
        EXPECT_EQ(mem_screen->beeps, beeps + 1);
    }
}

TEST_F(Pager, CtrlCEndsTheListingWithInterrupted) {
    list_numbered(100);
    display_start(window, next_listed, COLUMNS, false);
    ASSERT_EQ(row(PROMPT), "[More]");
    key(3);
    expect_editing_screen();
    EXPECT_EQ(status(), "Interrupted");
    // The listing must use up the interrupt, or it would still be pending afterwards.
    EXPECT_EQ(interrupted, 0);
}

} // namespace
