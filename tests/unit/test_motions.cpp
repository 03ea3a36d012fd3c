// Motions as the dispatcher runs them: count, operator and motion type set
// first, the handler called with its key and argument, and the cursor kept
// visible and computed after a motion that moved.
#include "tests/unit/window_fixture.h"

#include "console/keys.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "normal/normal.h"
#include "text/marks.h"

namespace {

// Holds the line's number instead of a Line pointer, so that a position can be written in a table
// and printed on failure.
struct Spot {
    uint32_t line;
    int32_t index;
};

class Motions : public WindowTest {
  protected:
    void SetUp() override { open_screen(24, 40); }

    void load(const std::vector<std::u16string> &lines) { load(make_buffer(lines)); }
    // Draws the window and computes the cursor before a test starts, so that handlers find the
    // window in the state they would meet after a redraw.
    void load(Buffer *b) {
        show(b);
        redraw_window(window);
        compute_cursor(window);
    }

    void at(uint32_t line, int32_t index) {
        // line_at clamps, so a line number past the end of the buffer puts the cursor on the last
        // line without any complaint.
        set_cursor(window, line_at(current_buffer, line), index);
        // The flag makes the next vertical motion take its column from here and not from a motion
        // run earlier in the test.
        window->set_want_col = 1; // as the horizontal motion that got there would
        compute_cursor(window);
    }

    int run(NormalHandler handler, int32_t key, int32_t argument = 0, int32_t n = 0, int32_t op = 0,
            int32_t type = MOTION_EXCLUSIVE) {
        command_count = n;
        pending_operator = op;
        motion_type = type;
        int moved = handler(key, argument);
        if (moved) {
            keep_cursor_visible(window);
            compute_cursor(window);
        }
        command_count = 0;
        pending_operator = 0;
        return moved;
    }

    Spot cursor() const { return {line_number(window->cursor->line), window->cursor->index}; }
    uint32_t top() const { return line_number(window->top); }
};

::testing::AssertionResult is_at(Spot spot, uint32_t line, int32_t index) {
    if (spot.line == line && spot.index == index) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor at " << spot.line << ":" << spot.index << ", wanted " << line << ":"
                                         << index;
}

// As a macro, it reports a failure at the test's own line, and a test can still stream a note
// after it.
#define EXPECT_AT(spot, line, index) EXPECT_TRUE(is_at((spot), (line), (index)))

// ---- characters and lines ----

TEST_F(Motions, HorizontalMotionsStopAtTheLineEnds) {
    struct Case {
        const char *what;
        int32_t key, n, from, ok, to;
    } cases[] = {
        {"h at the start fails", u'h', 0, 0, 0, 0},
        {"l moves one", u'l', 0, 0, 1, 1},
        {"5l stops on the last character", u'l', 5, 0, 1, 4},
        {"l on the last character fails", u'l', 0, 4, 0, 4},
        {"2h", u'h', 2, 4, 1, 2},
        {"space as l", u' ', 0, 1, 1, 2},
        {"0", u'0', 0, 3, 1, 0},
        {"^ to the first non-blank", u'^', 0, 0, 1, 2},
        {"$ ignores the count", u'$', 3, 0, 1, 4},
        {"4| to display column 4", u'|', 4, 0, 1, 3},
        {"| alone to index 0", u'|', 0, 4, 1, 0},
        {"9| past the end to the last character", u'|', 9, 0, 1, 4},
    };
    // Five characters, so the last index is 4. Columns for | count from 1, which is why 4| lands
    // on index 3. A count too large is cut to what the line has, and h or l fails only when it
    // cannot move at all.
    load({u"  abc"});
    for (const Case &c : cases) {
        at(1, c.from);
        EXPECT_EQ(run(motion_basic, c.key, 0, c.n), c.ok) << c.what;
        EXPECT_EQ(cursor().index, c.to) << c.what;
    }
}

TEST_F(Motions, FirstNonBlankNeverPassesTheLastCharacter) {
    load({u"   ", u"", u"\t x"});
    struct Case {
        uint32_t line;
        // In a line of three blanks ^ stops on the last of them, index 2, and not on the
        // terminator. The empty line has only index 0.
        int32_t to;
    } cases[] = {{1, 2}, {2, 0}, {3, 2}};
    for (const Case &c : cases) {
        at(c.line, 0);
        EXPECT_EQ(run(motion_basic, u'^'), 1);
        EXPECT_EQ(cursor().index, c.to) << c.line;
    }
}

TEST_F(Motions, BarMeasuresDisplayColumnsAcrossTabsAndWideCharacters) {
    // The tab fills columns 1 to 8, so 8| is still index 0 and 9| is the a. Each wide character
    // takes two columns: 1 and 2 for the first, 3 and 4 for the second, which puts the x at column
    // 5.
    load({u"\tab", u"漢字x"});
    struct Case {
        uint32_t line;
        int32_t column, to;
    } cases[] = {{1, 1, 0}, {1, 8, 0}, {1, 9, 1}, {1, 10, 2}, {2, 2, 0}, {2, 3, 1}, {2, 5, 2}};
    for (const Case &c : cases) {
        at(c.line, 0);
        run(motion_basic, u'|', 0, c.column);
        EXPECT_EQ(cursor().index, c.to) << c.line << " " << c.column << "|";
    }
}

TEST_F(Motions, VerticalMotionsAtTheBufferEnds) {
    struct Case {
        const char *what;
        int32_t key, n;
        uint32_t from;
        int ok;
        uint32_t to;
        int32_t index;
    } cases[] = {
        {"j on the last line fails", u'j', 0, 4, 0, 4, 1},  {"5j with two lines below moves two", u'j', 5, 2, 1, 4, 1},
        {"k on the first line fails", u'k', 0, 1, 0, 1, 1}, {"3k", u'k', 3, 4, 1, 1, 1},
        {"+ to the first non-blank", u'+', 0, 1, 1, 2, 2},  {"+ on the last line fails", u'+', 0, 4, 0, 4, 1},
        {"- on the first line fails", u'-', 0, 1, 0, 1, 1}, {"2- to the first non-blank", u'-', 2, 3, 1, 1, 0},
        {"_ stays on the line", u'_', 0, 3, 1, 3, 1},       {"3_ with one line below never fails", u'_', 3, 3, 1, 4, 1},
    };
    load({u"abc", u"  def", u"ghi", u"jkl"});
    for (const Case &c : cases) {
        at(c.from, 1);
        EXPECT_EQ(run(motion_basic, c.key, 0, c.n), c.ok) << c.what;
        EXPECT_AT(cursor(), c.to, c.index) << c.what;
    }
}

TEST_F(Motions, DollarThenJStaysAtTheLineEnds) {
    load({u"abc", u"abcdefgh", u"ab", u""});
    at(1, 0);
    // After $ the wanted column is the end of whatever line comes next, not a number: index 7,
    // then 1, then 0 on the empty line, and 2 again after 3k. The short lines on the way do not
    // shorten it.
    run(motion_basic, u'$');
    run(motion_basic, u'j');
    EXPECT_AT(cursor(), 2, 7);
    run(motion_basic, u'j');
    EXPECT_AT(cursor(), 3, 1);
    run(motion_basic, u'j');
    EXPECT_AT(cursor(), 4, 0);
    run(motion_basic, u'k', 0, 3);
    EXPECT_AT(cursor(), 1, 2);
}

TEST_F(Motions, VerticalMotionsKeepTheDisplayColumn) {
    // Counted from 0, the tab covers columns 0 to 7 and the x is column 8. On the third line the
    // second character covers columns 2 and 3, so column 3 gives index 1.
    load({u"abcdefghij", u"\tx", u"漢字", u"abcdefghij"});
    struct Case {
        int32_t from;
        uint32_t line;
        int32_t index;
    } cases[] = {
        {0, 2, 0}, // column 0 stays 0
        {3, 2, 0}, // inside the tab
        {8, 2, 1}, // the character after the tab
        {9, 2, 1}, // past the end: the last character
        {3, 3, 1}, // the second column of a wide character
    };
    for (const Case &c : cases) {
        at(1, c.from);
        // The count goes straight to the wanted line, so the lines between cannot affect the
        // column.
        run(motion_basic, u'j', 0, static_cast<int32_t>(c.line - 1));
        EXPECT_AT(cursor(), c.line, c.index) << "from " << c.from;
    }
    // The tab's column is its last cell, and j from there keeps it.
    at(2, 0);
    // The tab's last cell is column 7, and that is index 7 in the plain text two lines down.
    run(motion_basic, u'j', 0, 2);
    EXPECT_AT(cursor(), 4, 7);
}

TEST_F(Motions, ZeroThenJKeepsColumnZero) {
    load({u"  abcdef", u"xyz"});
    at(1, 5);
    // The 0 must set the wanted column to 0 as well as move the cursor; otherwise j would go back
    // towards column 5.
    run(motion_basic, u'0');
    run(motion_basic, u'j');
    EXPECT_AT(cursor(), 2, 0);
}

// ---- jumps and marks ----

TEST_F(Motions, GotoLineAndTheContextMark) {
    load({u"one", u"  two", u"three", u"  four"});
    at(2, 3);
    // Without a count, G goes to the last line and lands on its first non-blank, index 2 of "
    // four".
    EXPECT_EQ(run(motion_basic, u'G'), 1);
    EXPECT_AT(cursor(), 4, 2);
    run(motion_basic, u'G', 0, 3);
    EXPECT_AT(cursor(), 3, 0);
    // A line number beyond the buffer is cut to the last line and does not fail.
    run(motion_basic, u'G', 0, 99);
    EXPECT_AT(cursor(), 4, 2);
    run(motion_basic, K_HOME);
    EXPECT_AT(cursor(), 1, 0);
    run(motion_basic, K_HOME, 0, 2);
    EXPECT_AT(cursor(), 2, 2);
    // The jump starts at 2:2 and ends at 4:2. The start becomes the context mark, and the quote
    // motions below exchange it with the cursor each time.
    run(motion_basic, K_END);
    EXPECT_AT(cursor(), 4, 2);
    // '' twice goes back, then forth.
    EXPECT_EQ(run(motion_basic, u'\'', u'\''), 1);
    EXPECT_AT(cursor(), 2, 2);
    run(motion_basic, u'\'', u'\'');
    EXPECT_AT(cursor(), 4, 2);
    run(motion_basic, u'`', u'`');
    EXPECT_AT(cursor(), 2, 2);
}

TEST_F(Motions, MarkMotions) {
    load({u"alpha", u"  beta gamma", u"delta"});
    Buffer *b = current_buffer;
    // Index 9 is well past the line's first non-blank at 2, so the two kinds of mark motion give
    // different results.
    ASSERT_TRUE(set_mark(u'a', b, Position{line_at(b, 2), 9}));
    at(1, 2);
    EXPECT_EQ(run(motion_basic, u'`', u'z'), 0) << "an unset mark";
    EXPECT_AT(cursor(), 1, 2);
    // The quote uses only the mark's line and goes to the first non-blank there, index 2.
    EXPECT_EQ(run(motion_basic, u'\'', u'a', 0, 0, MOTION_LINEWISE), 1);
    EXPECT_AT(cursor(), 2, 2);
    at(3, 1);
    // The backquote goes to the exact index. It is started as inclusive to show that the handler
    // itself turns the type to exclusive.
    EXPECT_EQ(run(motion_basic, u'`', u'a', 0, 0, MOTION_INCLUSIVE), 1);
    EXPECT_AT(cursor(), 2, 9);
    EXPECT_EQ(motion_type, MOTION_EXCLUSIVE);
    // A line shortened under its mark: the backquote lands on its last character.
    line_at(b, 2)->text[4] = 0;
    at(1, 0);
    run(motion_basic, u'`', u'a');
    EXPECT_AT(cursor(), 2, 3);
    // On a line cut to nothing there is no last character, so the cursor must come to rest on
    // index 0 and not below it.
    line_at(b, 2)->text[0] = 0;
    at(1, 0);
    run(motion_basic, u'`', u'a');
    EXPECT_AT(cursor(), 2, 0);
}

TEST_F(Motions, SectionMotionNeedsTheKeyTwice) {
    load({u"a", u"b"});
    at(2, 0);
    // Both a foreign second key and the opposite bracket make the motion fail with the cursor left
    // in place.
    EXPECT_EQ(run(motion_basic, u'[', u'x'), 0);
    EXPECT_EQ(run(motion_basic, u']', u'['), 0);
    EXPECT_AT(cursor(), 2, 0);
}

// ---- brackets ----

TEST_F(Motions, MatchBracket) {
    struct Case {
        const char *what;
        uint32_t line;
        int32_t index;
        int ok;
        uint32_t to;
        int32_t to_index;
    } cases[] = {
        {"scans forward to the first bracket", 1, 0, 1, 1, 10},
        {"an inner pair", 1, 6, 1, 1, 9},
        {"from a closing bracket backward", 1, 10, 1, 1, 5},
        {"across lines", 2, 0, 1, 5, 0},
        {"nested on another line", 3, 2, 1, 3, 7},
        {"no bracket on the line: the next line's", 4, 0, 1, 2, 0},
        {"other kinds are not counted", 6, 0, 1, 6, 3},
        {"an unmatched bracket fails", 7, 0, 0, 7, 0},
        {"no bracket after the cursor fails", 8, 0, 0, 8, 0},
    };
    load({u"int f(a[1])", u"{", u"  ((x)y)", u"  none", u"}", u"([ )]", u"(a", u"plain"});
    for (const Case &c : cases) {
        at(c.line, c.index);
        EXPECT_EQ(run(motion_basic, u'%', 0, 0, 0, MOTION_INCLUSIVE), c.ok) << c.what;
        EXPECT_AT(cursor(), c.to, c.to_index) << c.what;
    }
    at(1, 0);
    // The jump goes from 1:0 to 1:10, and the quotes return to the start only if % stored it.
    run(motion_basic, u'%');
    run(motion_basic, u'\'', u'\'');
    EXPECT_AT(cursor(), 1, 0) << "% sets the context mark";
}

// ---- words ----

struct WordCase {
    const char *what;
    int32_t key, n;
    uint32_t line;
    int32_t index;
    int ok;
    uint32_t to;
    int32_t to_index;
};

// For w and b, punctuation is a word of its own and an empty line counts as a word, so 2b from
// "qux" passes the empty line and reaches "baz". For e an empty line is no word and is skipped. A
// count that cannot be met fails as a whole and moves nothing.
TEST_F(Motions, WordMotions) {
    const WordCase cases[] = {
        {"w to the next word", u'w', 0, 1, 0, 1, 1, 4},
        {"w stops at punctuation", u'w', 0, 1, 4, 1, 1, 7},
        {"W takes punctuation into the word, stops at an empty line", u'W', 0, 1, 4, 1, 2, 0},
        {"w from the last word of a line to an empty line", u'w', 0, 1, 8, 1, 2, 0},
        {"w from an empty line over blanks", u'w', 0, 2, 0, 1, 3, 2},
        {"3w", u'w', 3, 1, 0, 1, 1, 8},
        {"w on the buffer's last word goes to its end", u'w', 0, 3, 2, 1, 3, 4},
        {"w on the buffer's last character fails", u'w', 0, 3, 4, 0, 3, 4},
        {"a count too large fails without moving", u'w', 9, 1, 0, 0, 1, 0},
        {"b stops at an empty line", u'b', 0, 3, 2, 1, 2, 0},
        {"b from an empty line", u'b', 0, 2, 0, 1, 1, 8},
        {"b stops at punctuation", u'b', 0, 1, 8, 1, 1, 7},
        {"B over punctuation", u'B', 0, 1, 8, 1, 1, 4},
        {"b inside a word", u'b', 0, 1, 2, 1, 1, 0},
        {"b at the buffer's start fails", u'b', 0, 1, 0, 0, 1, 0},
        {"2b", u'b', 2, 3, 2, 1, 1, 8},
        {"e to the end of the word", u'e', 0, 1, 0, 1, 1, 2},
        {"e from a word's end to the next", u'e', 0, 1, 2, 1, 1, 6},
        {"E over punctuation", u'E', 0, 1, 2, 1, 1, 10},
        {"e across an empty line", u'e', 0, 1, 10, 1, 3, 4},
        {"e at the buffer's end fails", u'e', 0, 3, 4, 0, 3, 4},
    };
    load({u"foo bar.baz", u"", u"  qux"});
    for (const WordCase &c : cases) {
        at(c.line, c.index);
        EXPECT_EQ(run(word_motion, c.key, 0, c.n), c.ok) << c.what;
        EXPECT_AT(cursor(), c.to, c.to_index) << c.what;
    }
}

TEST_F(Motions, WordMotionUnderAnOperator) {
    // Under c, w ends on a word's last character, so 2cw from index 0 ends at 6, the r of bar.
    // Under d it does not leave the line: it ends on the last character, 10, and turns inclusive,
    // as an exclusive end there would spare that character. On an empty line the type stays
    // exclusive with start and end equal, which takes nothing. These cases succeed even on the
    // buffer's last character, where a plain w fails.
    struct Case {
        const char *what;
        int32_t op, n;
        uint32_t line;
        int32_t index;
        int ok;
        uint32_t to;
        int32_t to_index;
        int32_t type;
    } cases[] = {
        {"cw changes to the end of the word", u'c', 0, 1, 0, 1, 1, 2, MOTION_INCLUSIVE},
        {"cw on a blank changes that blank", u'c', 0, 1, 3, 1, 1, 3, MOTION_INCLUSIVE},
        {"cw on the buffer's last word", u'c', 0, 3, 2, 1, 3, 4, MOTION_INCLUSIVE},
        {"cw on the buffer's last character", u'c', 0, 3, 4, 1, 3, 4, MOTION_INCLUSIVE},
        {"2cw ends at the second word's end", u'c', 2, 1, 0, 1, 1, 6, MOTION_INCLUSIVE},
        {"cw on an empty line takes nothing", u'c', 0, 2, 0, 1, 2, 0, MOTION_EXCLUSIVE},
        {"dw to the next word", u'd', 0, 1, 0, 1, 1, 4, MOTION_EXCLUSIVE},
        {"dw on a line's last word stops at its end", u'd', 0, 1, 8, 1, 1, 10, MOTION_INCLUSIVE},
        {"3dw over the line's end stops there", u'd', 3, 1, 4, 1, 1, 10, MOTION_INCLUSIVE},
        {"dw on the buffer's last word takes all of it", u'd', 0, 3, 2, 1, 3, 4, MOTION_INCLUSIVE},
        {"dw on the buffer's last character takes it", u'd', 0, 3, 4, 1, 3, 4, MOTION_INCLUSIVE},
        {"dw on an empty line does not join", u'd', 0, 2, 0, 1, 2, 0, MOTION_EXCLUSIVE},
    };
    load({u"foo bar.baz", u"", u"  qux"});
    for (const Case &c : cases) {
        at(c.line, c.index);
        EXPECT_EQ(run(word_motion, u'w', 0, c.n, c.op), c.ok) << c.what;
        EXPECT_AT(cursor(), c.to, c.to_index) << c.what;
        // run starts each case as exclusive, so an inclusive result can only have been set by the
        // handler.
        EXPECT_EQ(motion_type, c.type) << c.what;
    }
}

TEST_F(Motions, WordMotionUnderAnOperatorBeforeBlanksThatEndTheBuffer) {
    // Five characters with no word after the blanks. The motion goes to the last blank, index 4,
    // and is inclusive, so that the operator takes that blank too.
    load({u"end  "});
    EXPECT_EQ(run(word_motion, u'w', 0, 0, u'y'), 1);
    EXPECT_AT(cursor(), 1, 4);
    EXPECT_EQ(motion_type, MOTION_INCLUSIVE);
}

// ---- finding characters ----

TEST_F(Motions, FindAndTill) {
    struct Case {
        const char *what;
        int32_t key, argument, n, from, ok, to;
    } cases[] = {
        {"f", u'f', u'.', 0, 0, 1, 2},
        {"2f", u'f', u'.', 2, 0, 1, 5},
        {"3f past the last fails", u'f', u'.', 3, 0, 0, 0},
        {"f of a character not later in the line fails", u'f', u'a', 0, 1, 0, 1},
        {"f of a character on the next line only fails", u'f', u'q', 0, 0, 0, 0},
        {"t stops short", u't', u'.', 0, 0, 1, 1},
        {"t with the target next to the cursor goes on", u't', u'.', 0, 1, 1, 4},
        {"F", u'F', u'.', 0, 6, 1, 5},
        {"2F", u'F', u'.', 2, 6, 1, 2},
        {"F at the line start fails", u'F', u'a', 0, 0, 0, 0},
        {"T stops short", u'T', u'b', 0, 6, 1, 2},
    };
    // The dots are at 2 and 5. From index 1 the next dot is the direct neighbour, so t looks for
    // the one after it and stops at 4. The q on the second line is there to show that a search
    // does not leave the cursor's line.
    load({u"ab.cd.e", u"q"});
    for (const Case &c : cases) {
        at(1, c.from);
        EXPECT_EQ(run(char_search_motion, c.key, c.argument, c.n), c.ok) << c.what;
        EXPECT_AT(cursor(), 1, c.to) << c.what;
    }
}

TEST_F(Motions, SemicolonAndCommaRepeatTheLastFind) {
    // The dots stand at 1, 3, 5 and 7, so each step to the next one changes the index by two.
    load({u"a.b.c.d.e"});
    at(1, 8);
    // The starting find runs backward, which makes ; go left and , go right in the steps below.
    ASSERT_EQ(run(char_search_motion, u'F', u'.', 0, 0, MOTION_EXCLUSIVE), 1);
    EXPECT_EQ(cursor().index, 7);
    struct Step {
        int32_t key;
        int32_t to;
        int32_t type;
    } steps[] = {
        {u';', 5, MOTION_EXCLUSIVE}, // backward, as F
        {u',', 7, MOTION_INCLUSIVE}, // the other way
        {u';', 5, MOTION_EXCLUSIVE}, // ',' left the direction as it was
        {u';', 3, MOTION_EXCLUSIVE},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(run(char_search_motion, s.key), 1);
        EXPECT_EQ(cursor().index, s.to);
        // The type follows the direction of each search and not the command that was stored:
        // leftward is exclusive, rightward inclusive. run passes exclusive each time, so the
        // inclusive result comes from the handler.
        EXPECT_EQ(motion_type, s.type);
    }
    // From index 3 only the dot at 1 is left, so a count of five fails and the cursor does not go
    // as far as it could.
    EXPECT_EQ(run(char_search_motion, u';', 0, 5), 0) << "five more to the left are not there";
    EXPECT_EQ(cursor().index, 3);

    // A repeated t goes past the target it stands next to.
    at(1, 0);
    // The c is at 4, so t stops at 3, right beside it. A repeat that did not skip this c would
    // find it again and stay put.
    ASSERT_EQ(run(char_search_motion, u't', u'c', 0, 0, MOTION_INCLUSIVE), 1);
    EXPECT_EQ(cursor().index, 3);
    EXPECT_EQ(run(char_search_motion, u';'), 0) << "no second c";
    at(1, 0);
    // From 0 the dot at 1 is the neighbour, so the search goes on to the dot at 3 and stops at 2.
    run(char_search_motion, u't', u'.');
    EXPECT_EQ(cursor().index, 2) << "the . next to the cursor is skipped";
}

// ---- the window ----

class WindowMotions : public Motions {
  protected:
    // Ten rows leave nine for text, the number that the line and page results below are worked out
    // from.
    void SetUp() override { open_screen(10, 40); }
};

TEST_F(WindowMotions, HighMiddleLowWithCounts) {
    struct Case {
        int32_t key, n;
        int ok;
        uint32_t to;
    } cases[] = {
        {u'H', 0, 1, 11}, {u'H', 3, 1, 13}, {u'H', 9, 1, 19}, {u'H', 10, 0, 15}, {u'H', 11, 0, 15},
        {u'L', 0, 1, 19}, {u'L', 3, 1, 17}, {u'L', 9, 1, 11}, {u'L', 10, 0, 15}, {u'M', 0, 1, 15},
    };
    load(numbered_buffer(40));
    window->top = line_at(current_buffer, 11);
    redraw_window(window);
    for (const Case &c : cases) {
        at(15, 0);
        EXPECT_EQ(run(window_line_motion, c.key, 0, c.n, 0, MOTION_LINEWISE), c.ok) << char(c.key) << c.n;
        EXPECT_EQ(cursor().line, c.to) << char(c.key) << c.n;
        EXPECT_EQ(top(), 11u);
    }
}

TEST_F(WindowMotions, LowInAWindowNotFull) {
    load({u"a", u"  b", u"c"});
    // Only three of the nine rows hold lines, so L means the last line shown and not the last row.
    EXPECT_EQ(run(window_line_motion, u'L', 0, 0, 0, MOTION_LINEWISE), 1);
    EXPECT_AT(cursor(), 3, 0);
    EXPECT_EQ(run(window_line_motion, u'M', 0, 0, 0, MOTION_LINEWISE), 1);
    EXPECT_AT(cursor(), 3, 0) << "M goes down by half the rows, as far as there are lines";
    // The count runs up from the last line, 3 to 2, and the cursor takes the first non-blank at
    // index 2.
    EXPECT_EQ(run(window_line_motion, u'L', 0, 2, 0, MOTION_LINEWISE), 1);
    EXPECT_AT(cursor(), 2, 2);
}

struct PageCase {
    int rows;
    uint32_t forward_top;   // after ^F from the first page
    uint32_t two_pages_top; // after 2^F from the first page
    uint32_t back_cursor;   // cursor after ^B from the page ^F showed
};

// The screen is opened from the test parameter, so every check in the paging test runs once for
// each height.
class Paging : public Motions, public ::testing::WithParamInterface<PageCase> {
  protected:
    void SetUp() override { open_screen(GetParam().rows, 40); }
};

TEST_P(Paging, OverlapDependsOnTheWindowHeight) {
    const PageCase &c = GetParam();
    load(numbered_buffer(200));
    // The new top is the old one plus the text rows less the overlap: 1 + 23 - 2 = 22, 1 + 9 - 1 =
    // 9 and 1 + 2 - 0 = 3.
    EXPECT_EQ(run(page_command, CTRL_F), 1);
    EXPECT_EQ(top(), c.forward_top);
    EXPECT_EQ(cursor().line, c.forward_top);
    // The lines' texts are their own numbers, so the first row on the screen shows that the page
    // was drawn and not only computed.
    EXPECT_EQ(row(0), std::to_string(c.forward_top));

    EXPECT_EQ(run(page_command, CTRL_B), 1);
    EXPECT_EQ(top(), 1u);
    // Paging back leaves the cursor on the last line of the page now shown: with the top at 1 that
    // is 23, 9 or 2.
    EXPECT_EQ(cursor().line, c.back_cursor);
    EXPECT_EQ(row(0), "1");

    run(motion_basic, K_HOME);
    // The view is back on the first page before the counted run. Two pages are two single steps,
    // for example 1 + 21 + 21 = 43.
    redraw_window(window);
    run(page_command, K_PGDOWN, 0, 2);
    EXPECT_EQ(top(), c.two_pages_top);
    run(page_command, K_PGUP, 0, 2);
    EXPECT_EQ(top(), 1u);
}

// Rows include the status row: 23, 9 and 2 text rows with overlaps 2, 1, 0.
INSTANTIATE_TEST_SUITE_P(Heights, Paging,
                         ::testing::Values(PageCase{24, 22, 43, 23}, PageCase{10, 9, 17, 9}, PageCase{3, 3, 5, 2}));

TEST_F(WindowMotions, PagingAtTheBufferEnds) {
    load(numbered_buffer(12));
    run(page_command, CTRL_F);
    EXPECT_EQ(top(), 9u);
    run(page_command, CTRL_F);
    EXPECT_EQ(top(), 11u) << "from the last line, back the overlap";
    EXPECT_EQ(cursor().line, 11u);
    run(page_command, CTRL_B, 0, 5);
    EXPECT_EQ(top(), 1u);
    EXPECT_EQ(cursor().line, 9u);
}

// Each step starts from the top and cursor line left by the one before. ^E and ^Y move the view
// and touch the cursor only when it would fall outside, while ^D and ^U move both by 5.
TEST_F(WindowMotions, ScrollingHoldsTheCursorInTheWindow) {
    struct Step {
        int32_t key, n;
        uint32_t top, line;
    } steps[] = {
        {CTRL_E, 3, 4, 4},                      // the cursor on line 1 is pushed down to the top
        {CTRL_Y, 1, 3, 4},                      // still inside
        {CTRL_D, 0, 8, 9},                      // half of 10 rows: view and cursor together
        {CTRL_D, 7, 13, 14},                    // the count is not used
        {CTRL_U, 0, 8, 9},   {CTRL_Y, 9, 1, 9}, // stops at the first line
        {CTRL_E, 0, 2, 9},   {CTRL_E, 5, 7, 9},
    };
    load(numbered_buffer(40));
    for (const Step &s : steps) {
        run(scroll_command, s.key, 0, s.n);
        EXPECT_EQ(top(), s.top) << s.key;
        EXPECT_EQ(cursor().line, s.line) << s.key;
    }
    // ^Y pulls a cursor on the last row up into the window.
    at(15, 0);
    run(scroll_command, CTRL_Y, 0, 2);
    EXPECT_EQ(top(), 5u);
    EXPECT_EQ(cursor().line, 13u);
    EXPECT_EQ(row(8), "13");
}

TEST_F(WindowMotions, ZPlacesTheCursorLine) {
    struct Case {
        const char *what;
        int32_t argument, n;
        uint32_t from;
        int ok;
        uint32_t top, line;
        int cursor_row;
    } cases[] = {
        {"z Enter to the top", 13, 0, 20, 1, 20, 20, 0},
        {"z line feed to the top", 10, 0, 20, 1, 20, 20, 0},
        {"z. to the middle", u'.', 0, 20, 1, 16, 20, 4},
        {"z- to the bottom", u'-', 0, 20, 1, 12, 20, 8},
        {"a count goes to that line first", 13, 30, 20, 1, 30, 30, 0},
        {"z- near the start stops at the first line", u'-', 0, 3, 1, 1, 3, 2},
        {"zq fails", u'q', 0, 20, 0, 1, 20, 0},
    };
    load(numbered_buffer(40));
    for (const Case &c : cases) {
        // The view returns to the first line before each case, so that a top line left by the
        // previous case cannot pass for the right result.
        window->top = current_buffer->first;
        redraw_window(window);
        at(c.from, 0);
        // The beep counter keeps growing, so the case is judged by the difference: one for a
        // failure and none for success.
        int beeps = mem_screen->beeps;
        EXPECT_EQ(run(z_command, u'z', c.argument, c.n), c.ok) << c.what;
        EXPECT_EQ(top(), c.top) << c.what;
        EXPECT_EQ(cursor().line, c.line) << c.what;
        if (c.ok) {
            EXPECT_EQ(window->cursor_row, c.cursor_row) << c.what;
            EXPECT_EQ(row(c.cursor_row), std::to_string(c.line)) << c.what;
        }
        EXPECT_EQ(mem_screen->beeps - beeps, c.ok ? 0 : 1) << c.what;
    }
}

TEST_F(WindowMotions, ZMinusKeepsTheCursorLineWhenALongLineIsAbove) {
    std::u16string wide(100, u'x'); // three rows of 40 columns
    std::vector<std::u16string> lines = {u"1", u"2", wide, u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
    load(lines);
    at(10, 0);
    run(z_command, u'z', u'-');
    EXPECT_EQ(top(), 4u) << "the long line would push line 10 below the window";
    EXPECT_EQ(window->cursor_row, 6);
}

} // namespace
