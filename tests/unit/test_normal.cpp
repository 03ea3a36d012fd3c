// The normal-mode dispatcher: counts, buffer names, pending operators and
// argument characters, and the simple commands built on the change primitives.
#include "tests/unit/window_fixture.h"

#include <cstdint>

#include "console/keys.h"
#include "console/process.h"
#include "display/message.h"
#include "normal/normal.h"
#include "text/marks.h"
#include "undo/yank.h"

namespace {

constexpr int ROWS = 12;
constexpr int COLUMNS = 40;

// A table's case: keys typed, and the lines they leave.
struct Effect {
    const char *keys;
    std::vector<std::u16string> after;
};

class Normal : public WindowTest {
  protected:
    void SetUp() override { open_screen(ROWS, COLUMNS); }

    void TearDown() override {
        // The command line keeps its text between tests until it is erased.
        while (input_state == STATE_CMDLINE) cmdline_edit(current_window, CTRL_H);
        kf_clear(&input_queue);
        WindowTest::TearDown();
    }

    // Lines 1 to 15: a line of words, then "line 2" .. "line 15".
    Buffer *open_text(std::vector<std::u16string> lines = {}) {
        if (lines.empty()) {
            lines.push_back(u"alpha beta gamma delta");
            for (int i = 2; i <= 15; ++i) {
                std::string s = "line " + std::to_string(i);
                lines.emplace_back(s.begin(), s.end());
            }
        }
        Buffer *b = make_buffer(lines);
        show(b);
        set_cursor(window, b->first, 0);
        return b;
    }

    // Straight into the dispatcher, as the input state's handler would.
    void press(const std::u16string &keys) {
        for (char16_t k : keys) normal_command(k);
    }

    // Each case's keys typed on lines of their own, without an alert.
    template <size_t N> void expect_effects(const std::vector<std::u16string> &start, const Effect (&cases)[N]) {
        for (const Effect &c : cases) {
            SCOPED_TRACE(c.keys);
            open_text(start);
            type(c.keys);
            EXPECT_EQ(lines(), c.after);
            EXPECT_EQ(mem_screen->beeps, 0);
            restart();
        }
    }

    // A fresh screen and state for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }

    uint32_t cursor_line() const { return line_number(window->cursor->line); }
    int32_t cursor_index() const { return window->cursor->index; }
    std::u16string text(uint32_t n) const { return line_at(window->buffer, n)->text; }
};

TEST_F(Normal, CountsArgumentsAndMotionsLeaveTheStateAUserExpects) {
    struct Case {
        const char16_t *keys;
        uint32_t line;
        int32_t index;
        int32_t count;
        int32_t operator_count; // -1: not looked at
        int32_t pending;
        int32_t awaiting;
        int beeps;
    } cases[] = {
        {u"wl0", 1, 0, 0, -1, 0, 0, 0},          // 0 without a count is a motion
        {u"10j", 11, 0, 0, -1, 0, 0, 0},         // 0 inside a count is a digit
        {u"3", 1, 0, 3, -1, 0, 0, 0},            // a count alone waits
        {u"30", 1, 0, 30, -1, 0, 0, 0},          //
        {u"3l", 1, 3, 0, -1, 0, 0, 0},           // a command uses the count up
        {u"d", 1, 0, 0, -1, u'd', 0, 0},         // an operator waits for its motion
        {u"2d", 1, 0, 0, 2, u'd', 0, 0},         // the count before it is kept aside
        {u"2d3", 1, 0, 3, 2, u'd', 0, 0},        // and a count after it collects anew
        {u"d\x1b", 1, 0, 0, -1, 0, 0, 1},        // Escape after an operator alerts
        {u"dx", 1, 0, 0, -1, 0, 0, 1},           // so does a command that is no motion
        {u"dQ", 1, 0, 0, -1, 0, 0, 1},           // and one that is no command at all
        {u"f", 1, 0, 0, -1, 0, 1, 0},            // f waits for its character
        {u"3f", 1, 0, 0, 3, 0, 1, 0},            // with its count kept aside
        {u"fb", 1, 6, 0, -1, 0, 0, 0},           //
        {u"2fa", 1, 9, 0, -1, 0, 0, 0},          // the count reaches the motion
        {u"f\x1b", 1, 0, 0, -1, 0, 0, 0},        // Escape cancels the wait silently
        {u"df", 1, 0, 0, -1, u'd', 1, 0},        // an operator can wait on f's character
        {u"df\x1bl", 1, 1, 0, -1, 0, 0, 0},      // and Escape cancels both
        {u"fz", 1, 0, 0, -1, 0, 0, 1},           // a motion that cannot move alerts
        {u"f1", 1, 0, 0, -1, 0, 0, 1},           // a digit is an argument, not a count
        {u"k", 1, 0, 0, -1, 0, 0, 1},            //
        {u"5k", 1, 0, 0, -1, 0, 0, 1},           //
        {u"3dk", 1, 0, 0, -1, 0, 0, 1},          // a failed motion cancels the operator
        {u"\x1b", 1, 0, 0, -1, 0, 0, 1},         // Escape alone alerts
        {u"#", 1, 0, 0, -1, 0, 0, 1},            // keys that are no command alert
        {u"3#l", 1, 1, 0, -1, 0, 0, 1},          // and take the count with them
        {u"Zq", 1, 0, 0, -1, 0, 0, 1},           // Z wants a second Z
        {u"\x16", 1, 0, 0, -1, 0, 0, 1},         // ^V
        {u"\x0e\x0e\x10", 2, 0, 0, -1, 0, 0, 0}, // ^N ^N ^P
        {u"$", 1, 21, 0, -1, 0, 0, 0},           //
    };
    for (const Case &c : cases) {
        open_text();
        mem_screen->beeps = 0;
        press(c.keys);
        std::string keys(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys));
        EXPECT_EQ(cursor_line(), c.line) << keys;
        EXPECT_EQ(cursor_index(), c.index) << keys;
        EXPECT_EQ(command_count, c.count) << keys;
        if (c.operator_count >= 0) {
            EXPECT_EQ(operator_count, c.operator_count) << keys;
        }
        EXPECT_EQ(pending_operator, c.pending) << keys;
        EXPECT_EQ(awaiting_argument, c.awaiting) << keys;
        EXPECT_EQ(mem_screen->beeps, c.beeps) << keys;
        restart();
    }
}

TEST_F(Normal, ResultTellsWhetherACommandRan) {
    open_text();
    EXPECT_EQ(normal_command(u'2'), 0);
    EXPECT_EQ(normal_command(u'd'), 1); // the operator itself is started by a command
    EXPECT_EQ(normal_command(u'3'), 0);
    EXPECT_EQ(normal_command(u'f'), 0);
    EXPECT_EQ(normal_command(KEY_ESCAPE), 0);
    EXPECT_EQ(normal_command(u'j'), 1);
    EXPECT_EQ(normal_command(u'k'), 1);
    EXPECT_EQ(normal_command(u'k'), 0);
}

TEST_F(Normal, AnyCharacterIsAnArgumentAndASpecialKeyEndsTheWait) {
    open_text({u"caf\u00e9 x"});
    press(u"f\u00e9");
    EXPECT_EQ(mem_screen->beeps, 0);
    EXPECT_EQ(cursor_index(), 3);
    press(u"0");
    normal_command(u'f');
    normal_command(K_RIGHT);
    EXPECT_EQ(mem_screen->beeps, 1);
    EXPECT_EQ(cursor_index(), 0);
    EXPECT_EQ(awaiting_argument, 0);
    // The next key is a command again, not the character looked for.
    press(u"l");
    EXPECT_EQ(cursor_index(), 1);
}

TEST_F(Normal, AVeryLongCountStaysAtTheLargestValue) {
    open_text();
    press(u"99999999999999");
    EXPECT_EQ(command_count, INT32_MAX);
}

TEST_F(Normal, ExtendedKeysActOnlyWhileExtendedkeyIsOn) {
    open_text();
    normal_command(K_DOWN);
    normal_command(K_RIGHT);
    EXPECT_EQ(cursor_line(), 2u);
    EXPECT_EQ(cursor_index(), 1);
    EXPECT_EQ(mem_screen->beeps, 0);

    param_store(P_EXTENDEDKEY, 0);
    const int32_t keys[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGDOWN, K_DELETE};
    for (int32_t k : keys) normal_command(k);
    EXPECT_EQ(cursor_line(), 2u);
    EXPECT_EQ(cursor_index(), 1);
    EXPECT_EQ(mem_screen->beeps, 8);
    EXPECT_EQ(text(2), u"line 2");
}

TEST_F(Normal, TheBufferNameLastsForOneCommandAndItsMotion) {
    open_text();
    press(u"\"a");
    EXPECT_EQ(name_given, 1);
    EXPECT_EQ(given_name, u'a');
    press(u"d");
    EXPECT_EQ(yank_name, u'a');
    press(u"\x1b");
    press(u"l");
    EXPECT_EQ(yank_name, u'@');
}

TEST_F(Normal, TheFilterOperatorNamesItsLinesInBufferOrder) {
    open_text();
    press(u"4j");
    press(u"!2k");
    EXPECT_EQ(input_state, STATE_CMDLINE);
    ASSERT_NE(filter_first, nullptr);
    EXPECT_EQ(filter_window, window);
    EXPECT_EQ(line_number(filter_first), 3u);
    EXPECT_EQ(line_number(filter_stop), 6u);
    EXPECT_EQ(cursor_line(), 5u); // back where the operator was typed
    EXPECT_EQ(pending_operator, 0);
}

TEST_F(Normal, ADoubledOperatorWorksOnTheCountOfLines) {
    open_text();
    press(u"3!!");
    EXPECT_EQ(line_number(filter_first), 1u);
    EXPECT_EQ(line_number(filter_stop), 4u);
}

TEST_F(Normal, ACountBeforeTheOperatorTakesThePlaceOfOneAfterIt) {
    open_text();
    press(u"2!5j");
    EXPECT_EQ(line_number(filter_stop), 4u);
}

TEST_F(Normal, TheCommandLineOpensWithItsPrompt) {
    const char16_t prompts[] = {u':', u'/', u'?'};
    for (char16_t p : prompts) {
        open_text();
        normal_command(p);
        EXPECT_EQ(input_state, STATE_CMDLINE) << static_cast<char>(p);
        EXPECT_EQ(row(ROWS - 1), std::string(1, static_cast<char>(p)));
        restart();
    }
}

const std::vector<std::u16string> FIVE = {u"one two", u"three", u"four", u"five", u"six"};

TEST_F(Normal, MacroCommandsActAsTheirOperatorOnTheSameBuffer) {
    const Effect cases[] = {
        {"wCX<Esc>p", {u"one Xtwo", u"three", u"four", u"five", u"six"}},
        {"w\"aCX<Esc>\"ap", {u"one Xtwo", u"three", u"four", u"five", u"six"}},
        {"w3D", {u"one ", u"three", u"four", u"five", u"six"}}, // the count is not used
        {"wDp", {u"one two", u"three", u"four", u"five", u"six"}},
        {"jSX<Esc>", {u"one two", u"X", u"four", u"five", u"six"}},
        {"4SX<Esc>", {u"X", u"six"}},
        {"4SX<Esc>p", {u"X", u"one two", u"three", u"four", u"five", u"six"}},
        {"wYP", {u"one two", u"one two", u"three", u"four", u"five", u"six"}},
        {"j\"b2YG\"bp", {u"one two", u"three", u"four", u"five", u"six", u"three", u"four"}},
    };
    expect_effects(FIVE, cases);
}

TEST_F(Normal, DotRepeatsDeletingCharactersWithTheirCount) {
    const Effect cases[] = {
        {"x.", {u"pha beta gamma delta"}},        {"3x.", {u"beta gamma delta"}},
        {"$X.", {u"alpha beta gamma dea"}},       {"$2X.", {u"alpha beta gamma a"}},
        {"~.", {u"ALpha beta gamma delta"}},      {"3~.", {u"ALpha beta gamma delta"}},
        {"<Delete>.", {u"pha beta gamma delta"}},
    };
    expect_effects({u"alpha beta gamma delta"}, cases);
}

TEST_F(Normal, DotAfterAPutFromANumberedBufferPutsFromTheNextOne) {
    const Effect cases[] = {
        {"p.", {u"keep", u"u", u"u"}},       {"P.", {u"u", u"u", u"keep"}},
        {"\"1p.", {u"keep", u"d1", u"d2"}},  {"\"1p..", {u"keep", u"d1", u"d2", u"d3"}},
        {"\"8P.", {u"d9", u"d8", u"keep"}},  {"\"9p.", {u"keep", u"d9", u"d9"}}, // there is no buffer after 9
        {"\"0p.", {u"keep", u"d0", u"d0"}},  {"\"a3p.", {u"keep", u"x", u"x"}},
        {"\"13p.", {u"keep", u"d1", u"d2"}},
    };
    // Each case starts from a fresh editor, so each gets the buffers again.
    for (const Effect &c : cases) {
        SCOPED_TRACE(c.keys);
        for (char16_t n = u'0'; n <= u'9'; ++n)
            yank_store_text(n, u16("d" + std::string(1, static_cast<char>(n))).c_str(), true);
        yank_store_text(u'a', u"x", true);
        yank_store_text(u'@', u"u", true);
        open_text({u"keep"});
        type(c.keys);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(mem_screen->beeps, 0);
        restart();
    }
}

TEST_F(Normal, DotBeforeAnyChangeDoesNothing) {
    Buffer *b = open_text(FIVE);
    type(".");
    EXPECT_EQ(lines(), FIVE);
    EXPECT_EQ(b->flags & BUF_MODIFIED, 0u);
    EXPECT_EQ(cursor_line(), 1u);
    EXPECT_EQ(cursor_index(), 0);
}

TEST_F(Normal, TildeSwitchesCaseAndMovesRight) {
    struct Case {
        const char16_t *line;
        const char16_t *keys;
        const char16_t *after;
        int32_t index;
    } cases[] = {
        {u"abc", u"~", u"Abc", 1},
        {u"abc", u"~~~", u"ABC", 2}, // no move past the last character
        {u"aBc", u"l~", u"abc", 2},
        {u"a-b", u"l~", u"a-b", 2},                    // other characters stay as they are
        {u"abc", u"5~", u"Abc", 1},                    // the count is not used
        {u"\u00e9t\u00e9", u"~", u"\u00c9t\u00e9", 1}, // letters beyond ASCII
    };
    for (const Case &c : cases) {
        open_text({c.line});
        press(c.keys);
        std::string keys(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys));
        EXPECT_EQ(text(1), c.after) << keys;
        EXPECT_EQ(cursor_index(), c.index) << keys;
        EXPECT_EQ(mem_screen->beeps, 0) << keys;
        restart();
    }
}

// An emoji is a surrogate pair: motions land on its first half, and every
// command takes or keeps both halves.  Each shows as two hexadecimal forms
// of 5 columns.
TEST_F(Normal, ASurrogatePairIsOneCharacter) {
    const std::u16string line = u"ab\U0001F600\U0001F601 cd\U0001F600"; // the pairs at 2, 4 and 9
    struct Case {
        std::vector<std::u16string> lines;
        const char16_t *keys;
        const char16_t *after; // the first line
        uint32_t cursor_line;
        int32_t index; // -1: not looked at
    } cases[] = {
        {{line}, u"w", line.c_str(), 1, 2}, // a pair is punctuation, as any unit that is no letter
        {{u"a\U0001F600.b"}, u"ww", u"a\U0001F600.b", 1, 4},
        {{u"\U0001F600ab"}, u"w", u"\U0001F600ab", 1, 2},
        {{line}, u"ww", line.c_str(), 1, 7},
        {{line}, u"ee", line.c_str(), 1, 4},
        {{line}, u"$", line.c_str(), 1, 9},
        {{line}, u"$b", line.c_str(), 1, 7},
        {{line}, u"$h", line.c_str(), 1, 8},
        {{line}, u"tc", line.c_str(), 1, 6},
        {{line}, u"$Tb", line.c_str(), 1, 2},
        {{line}, u"4|", line.c_str(), 1, 2},  // a column inside the pair's cells
        {{line}, u"12|", line.c_str(), 1, 2}, // the last cell of its second half
        {{line}, u"13|", line.c_str(), 1, 4},
        {{u"(\U0001F600)"}, u"%", u"(\U0001F600)", 1, 3},
        {{line}, u"lldl", u"ab\U0001F601 cd\U0001F600", 1, 2},
        {{line}, u"d2l", u"\U0001F600\U0001F601 cd\U0001F600", 1, 0},
        {{line}, u"lld$", u"ab", 1, 1},
        {{line}, u"$x", u"ab\U0001F600\U0001F601 cd", 1, 8},
        {{line}, u"lldw", u"abcd\U0001F600", 1, 2},
        {{line}, u"llylp", u"ab\U0001F600\U0001F600\U0001F601 cd\U0001F600", 1, -1},
        {{line}, u"lllylP", u"ab\U0001F600\U0001F601\U0001F601 cd\U0001F600", 1, -1},
        {{u"ab\U0001F600", u"cd"}, u"J", u"ab\U0001F600 cd", 1, 4},
    };
    for (const Case &c : cases) {
        open_text(c.lines);
        press(c.keys);
        std::string keys(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys));
        EXPECT_EQ(text(1), c.after) << keys;
        EXPECT_EQ(cursor_line(), c.cursor_line) << keys;
        if (c.index >= 0) {
            EXPECT_EQ(cursor_index(), c.index) << keys;
        }
        EXPECT_EQ(mem_screen->beeps, 0) << keys;
        restart();
    }
}

TEST_F(Normal, TildeOnAnEmptyLineAlertsAndChangesNothing) {
    Buffer *b = open_text({u""});
    press(u"~");
    EXPECT_EQ(mem_screen->beeps, 1);
    EXPECT_EQ(b->flags & BUF_MODIFIED, 0u);
}

TEST_F(Normal, ControlUnderscoreIsRecordedAndAlerts) {
    open_text({u"abc"});
    press(u"\x1f");
    EXPECT_EQ(mem_screen->beeps, 1);
    EXPECT_EQ(text(1), u"abc");
    // Recorded: '.' does it again.
    type(".");
    EXPECT_EQ(mem_screen->beeps, 2);
    EXPECT_EQ(text(1), u"abc");
}

TEST_F(Normal, UndoTakesBackTheLastChange) {
    open_text({u"abc"});
    press(u"~~");
    EXPECT_EQ(text(1), u"ABc");
    press(u"u");
    EXPECT_EQ(text(1), u"Abc"); // each ~ is a command of its own
    EXPECT_EQ(cursor_index(), 1);
    press(u"u");
    EXPECT_EQ(text(1), u"ABc");
}

TEST_F(Normal, XOnAnEmptyLineAndXAtTheStartAlert) {
    const char16_t *keys[] = {u"x", u"X"};
    for (const char16_t *k : keys) {
        open_text({u"", u"abc"});
        press(k);
        EXPECT_EQ(mem_screen->beeps, 1);
        restart();
    }
    open_text({u"abc"});
    press(u"X");
    EXPECT_EQ(mem_screen->beeps, 1);
    EXPECT_EQ(text(1), u"abc");
}

TEST_F(Normal, SubstituteRemovesCountCharactersAtTheCursor) {
    struct Case {
        const char16_t *keys;
        const char16_t *after;
    } cases[] = {{u"s", u"bcdef"}, {u"l3s", u"aef"}, {u"3l9s", u"abc"}};
    for (const Case &c : cases) {
        open_text({u"abcdef"});
        press(c.keys);
        std::string keys(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys));
        EXPECT_EQ(text(1), c.after) << keys;
        restart();
    }
}

TEST_F(Normal, SubstituteOnARefusedBufferChangesNothing) {
    Buffer *b = open_text({u"abcdef"});
    b->flags |= BUF_NOEDIT;
    press(u"s");
    EXPECT_EQ(text(1), u"abcdef");
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(status(), "Edit not allowed!");
}

TEST_F(Normal, InsertCommandsPlaceTheCursorFirst) {
    struct Case {
        const char16_t *keys;
        int32_t index;
    } cases[] = {{u"A", 6}, {u"lla", 3}, {u"$a", 6}, {u"$I", 2}, {u"$i", 5}};
    for (const Case &c : cases) {
        open_text({u"  abcd"});
        press(c.keys);
        std::string keys(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys));
        EXPECT_EQ(cursor_index(), c.index) << keys;
        restart();
    }
}

TEST_F(Normal, MarkNamesMustBeLetters) {
    Buffer *b = open_text();
    press(u"llma");
    Position *p = find_mark(u'a', b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->index, 2);
    EXPECT_EQ(mem_screen->beeps, 0);
    press(u"m1");
    EXPECT_EQ(mem_screen->beeps, 1);
}

TEST_F(Normal, GoesToTheNextWindowDownAndWrapsAround) {
    Buffer *b = open_text();
    Window *lower = split_on_same_buffer(3);
    ASSERT_NE(lower, nullptr);
    lower->top = b->first;
    press(u"g");
    EXPECT_EQ(current_window, lower);
    EXPECT_EQ(current_buffer, b);
    press(u"g");
    EXPECT_EQ(current_window, window);
}

TEST_F(Normal, WindowHeightKeysMoveTheBorderByTheCount) {
    Buffer *b = open_text();
    Window *lower = split_on_same_buffer(1);
    ASSERT_NE(lower, nullptr);
    lower->top = b->first;
    uint32_t rows = window->rows;
    press(u"2\x17"); // ^W
    EXPECT_EQ(window->rows, rows + 2);
    press(u"\x14"); // ^T
    EXPECT_EQ(window->rows, rows + 1);
    press(u"\x0f"); // ^O
    EXPECT_EQ(window->rows + lower->rows, static_cast<uint32_t>(ROWS));
    EXPECT_EQ(lower->rows, static_cast<uint32_t>(param_value(P_MINROWS)));
}

} // namespace
