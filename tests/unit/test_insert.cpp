// Insert and replace modes through the dispatcher: the text left behind, the
// cursor, the alerts, and what the '<' buffer records for Ctrl-A.
#include "tests/unit/window_fixture.h"

#include <string>

#include "console/keys.h"
#include "core/insert.h"
#include "display/screen.h"
#include "normal/normal.h"
#include "undo/yank.h"

namespace {

class Insert : public WindowTest {
  protected:
    void SetUp() override { open_screen(12, 40); }

    void open_text(const std::vector<std::u16string> &lines) {
        Buffer *b = make_buffer(lines);
        show(b);
        set_cursor(window, b->first, 0);
    }

    std::u16string last_insert() const {
        const YankBuffer *y = yank_lookup(u'<');
        return y->type == YANK_CHARS && y->first_text ? std::u16string(y->first_text) : std::u16string(u"(none)");
    }
};

// Two characters beyond the 16-bit range, as a terminal sends them.
#define EMOJI_0 "\xF0\x9F\x98\x80"
#define EMOJI_1 "\xF0\x9F\x98\x81"

struct Case {
    const char *what;
    std::vector<std::u16string> before;
    const char *keys;
    std::vector<std::u16string> after;
    uint32_t cursor_line;
    int32_t cursor_index;
    const char16_t *recorded; // what '<' holds, or null when not checked
    int beeps;
};

const Case cases[] = {
    {"typing then Escape on an empty line", {u""}, "iab<Esc>", {u"ab"}, 1, 1, u"ab", 0},
    {"Ctrl-V puts an Escape in and is recorded", {u"x"}, "A<C-v><Esc><Esc>", {u"x\x1b"}, 1, 1, u"\x16\x1b", 0},
    {"Ctrl-V and a special key put its name in, recorded as text",
     {u"x"},
     "A<C-v><Home><Esc>",
     {u"x<Home>"},
     1,
     6,
     u"<Home>",
     0},
    {"Ctrl-A types the last insertion again", {u""}, "Aab<Esc>A<C-a><Esc>", {u"abab"}, 1, 3, u"ab", 0},
    {"Backspace is recorded", {u"ab"}, "Axy<BS>z<Esc>", {u"abxz"}, 1, 3, u"xy\bz", 0},
    {"Backspace after i erases to the line start, no further",
     {u"abc"},
     "lli<BS><BS><BS>x<Esc>",
     {u"xc"},
     1,
     0,
     u"\b\bx",
     1},
    {"R restores under Backspace", {u"abc"}, "Rxyzw<BS><BS><Esc>", {u"xyc"}, 1, 1, u"xyzw\b\b", 0},
    {"R and Enter go on under the start column",
     {u"abcd", u"efgh"},
     "lRx<CR>y<Esc>",
     {u"axcd", u"eygh"},
     2,
     1,
     u"x\ny",
     0},
    {"R and Enter on the last line", {u"ab"}, "R<CR>x<Esc>", {u"xb"}, 1, 0, u"x", 1},
    {"R and Left go anywhere in the line and replace from there",
     {u"abc"},
     "lRx<Left><Left>y<Esc>",
     {u"yxc"},
     1,
     0,
     u"y",
     0},
    {"R and Right move over the text", {u"abc"}, "Rx<Right>y<Esc>", {u"xby"}, 1, 2, nullptr, 0},
    {"r and Escape change nothing", {u"ab"}, "r<Esc>", {u"ab"}, 1, 0, nullptr, 0},
    {"r and Backspace leave replace mode", {u"ab"}, "r<BS>x", {u"b"}, 1, 0, nullptr, 1},
    {"r replaces one character", {u"abc"}, "lrx", {u"axc"}, 1, 1, u"x", 0},
    {"r and Enter at the start of a line", {u"abc"}, "r<CR>", {u"", u"bc"}, 2, 0, nullptr, 0},
    {"one undo takes back R over two lines", {u"abc", u"def"}, "Rxy<CR>z<Esc>u", {u"abc", u"def"}, 1, 0, nullptr, 0},
    {"one undo takes back r and Enter", {u"abc"}, "lr<CR>u", {u"abc"}, 1, 1, nullptr, 0},
    {"autoindent erased by Backspace", {u"\tab"}, ":set ai<CR>o<BS>x<Esc>", {u"\tab", u"x"}, 2, 0, nullptr, 0},
    {"Escape takes away an indentation Ctrl-T made", {u"ab"}, ":set ai<CR>o<C-t><Esc>", {u"ab", u""}, 2, 0, nullptr, 0},
    {"Ctrl-D with no indentation", {u"ab"}, "o<C-d>x<Esc>", {u"ab", u"x"}, 2, 0, nullptr, 0},
    {"showmatch finds the partner", {u"(a"}, ":set sm<CR>A)<Esc>", {u"(a)"}, 1, 2, nullptr, 0},
    {"showmatch without a partner", {u"a"}, ":set sm<CR>A]<Esc>", {u"a]"}, 1, 1, nullptr, 1},
    {"Down in insert mode keeps the column and goes on inserting",
     {u"ab", u"123456"},
     "Axyz<Down>x<Esc>",
     {u"abxyz", u"12345x6"},
     2,
     5,
     u"x",
     0},
    {"Insert in insert mode goes on replacing", {u"abcd"}, "ix<Insert>yz<Esc>", {u"xyzcd"}, 1, 2, u"xyz", 0},
    // The tests have no help file beside them, so Help goes on to say so with an alert.
    {"Help in insert mode ends the insertion", {u"ab"}, "Ax<Help>", {u"abx"}, 1, 2, u"x", 1},
    {"R and Up move and replace there", {u"abc", u"def"}, "jRxy<Up>z<Esc>", {u"abz", u"xyf"}, 1, 2, u"z", 0},
    {"R and Delete delete under the cursor", {u"abc"}, "Rxy<Delete><Esc>", {u"xy"}, 1, 1, u"xy", 0},
    {"r and Down cancel with an alert", {u"ab", u"cd"}, "r<Down>", {u"ab", u"cd"}, 1, 0, nullptr, 1},
    {"r and Ctrl-V Up cancel with an alert", {u"ab"}, "r<C-v><Up>", {u"ab"}, 1, 0, nullptr, 1},
    {"R and Ctrl-V Up put the key's name over the line",
     {u"abcdefg"},
     "R<C-v><Up><Esc>",
     {u"<Up>efg"},
     1,
     3,
     u"<Up>",
     0},
    {"u after a move in R takes back what came after it",
     {u"abcdef"},
     "Rxy<Left><Left>Z<Esc>u",
     {u"xycdef"},
     1,
     0,
     nullptr,
     0},
    {"'.' types Delete again", {u"abcd", u"abcd"}, "i<Delete>X<Esc>j0.", {u"Xbcd", u"Xbcd"}, 2, 0, u"X", 0},
    {"'.' types the Insert toggles again",
     {u"abcdef", u"abcdef"},
     "iX<Insert>YZ<Insert>W<Esc>j0.",
     {u"XYZWcdef", u"XYZWcdef"},
     2,
     3,
     u"XYZW",
     0},
    {"R over a pair puts back the pair", {u"a\U0001F600b"}, "Rxyz<BS><BS><Esc>", {u"x\U0001F600b"}, 1, 0, nullptr, 0},
    {"R with a pair puts back what it covered",
     {u"abc"},
     "R" EMOJI_0 EMOJI_1 "<BS><Esc>",
     {u"\U0001F600bc"},
     1,
     0,
     nullptr,
     0},
    {"R appends a pair and takes it away", {u"a"}, "Rxy" EMOJI_0 "<BS><BS><Esc>", {u"x"}, 1, 0, nullptr, 0},
    {"r with a pair over a pair", {u"a\U0001F600b"}, "lr" EMOJI_1, {u"a\U0001F601b"}, 1, 1, u"\U0001F601", 0},
    {"s takes a pair whole", {u"a\U0001F600b"}, "ls<Esc>", {u"ab"}, 1, 0, nullptr, 0},
    {"Backspace over a pair typed", {u""}, "a" EMOJI_0 "b<BS><BS>c<Esc>", {u"c"}, 1, 0, nullptr, 0},
};

TEST_F(Insert, KeysLeaveTextCursorAndRecord) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open_text(c.before);
        int beeps = mem_screen->beeps;
        type(c.keys);
        EXPECT_EQ(input_state, STATE_NORMAL);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(line_number(window->cursor->line), c.cursor_line);
        EXPECT_EQ(window->cursor->index, c.cursor_index);
        if (c.recorded) {
            EXPECT_EQ(last_insert(), std::u16string(c.recorded));
        }
        EXPECT_EQ(mem_screen->beeps - beeps, c.beeps);
        TearDown();
        SetUp();
    }
}

TEST_F(Insert, CtrlBTypesANamedBuffer) {
    open_text({u"ab"});
    ASSERT_TRUE(yank_store_text(u'k', u"xyz", false));
    type("A<C-b>k!<Esc>");
    EXPECT_EQ(lines(), std::vector<std::u16string>{u"abxyz!"});
    // What the buffer typed counts as typed, so '.' does it again.
    EXPECT_EQ(last_insert(), u"xyz!");
}

// The insertion is typed into the line where it happens; the lines around it
// and their screen rows stay as they were.
TEST_F(Insert, TypingRedrawsOnlyTheLine) {
    open_text({u"one", u"two", u"three"});
    redraw_screen();
    type("j");
    long long chars = mem_screen->chars_drawn;
    type("Ax");
    EXPECT_EQ(row(0), "one");
    EXPECT_EQ(row(1), "twox");
    EXPECT_EQ(row(2), "three");
    EXPECT_LE(mem_screen->chars_drawn - chars, 4);
    type("<Esc>");
}

} // namespace

namespace {

// Only the long line's copy is refused; messages and the input queue still
// find room.
bool refuse_big(size_t bytes) { return bytes >= 600; }

// Enter that cannot make its line gives up insert mode, and the text stays.
TEST_F(Insert, EnterWithoutMemoryReturnsToNormalMode) {
    std::u16string long_line(300, u'a');
    open_text({long_line});
    type("Ax");
    heap_should_fail = refuse_big;
    type("<CR>");
    heap_should_fail = nullptr;
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(lines(), std::vector<std::u16string>{long_line + u"x"});
    EXPECT_EQ(std::u16string(gs_text(&window->message)), u"No buffer space - returning to command mode");
}

class CountedInsert : public Insert {
  protected:
    // A Ctrl-C typed while the next keys are handled.
    void ctrl_c_ahead() {
        const int32_t ctrl_c = CTRL_C;
        mem_type_ahead(&ctrl_c, 1);
    }

    static std::u16string times(const std::u16string &s, size_t n) {
        std::u16string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    }
};

struct CountCase {
    const char *what;
    std::vector<std::u16string> before;
    const char *keys;
    std::vector<std::u16string> after;
    int32_t cursor_index;
    std::u16string recorded; // what '<' holds: one copy, as typed
};

// What the copies leave is what the keys typed that many times leave: the
// runs of characters go in whole, the other keys one by one.
const CountCase count_cases[] = {
    {"copies with a Backspace among them", {u"z"}, "3iab<BS>c<Esc>", {u"acacacz"}, 5, u"ab\bc"},
    // The first Backspace of '.' finds the start of its insertion, where the
    // first of the copies it types again did not.
    {"'.' after copies with a Backspace", {u"ww"}, "$9i<BS>x<Esc>0.", {u"xxw"}, 0, u"x\bx\bx\bx\bx\bx\bx\bx\bx"},
    {"copies with Delete among them", {u"123456"}, "3ix<Delete><Esc>", {u"xxx456"}, 2, u"x"},
    {"copies with a line break", {u"z"}, "2ia<CR>b<Esc>", {u"a", u"ba", u"bz"}, 0, u"a\nb"},
    {"o copies, each on a line", {u"top"}, "3onew<Esc>", {u"top", u"new", u"new", u"new"}, 2, u"new"},
    {"o copies of nothing", {u"top"}, "3o<Esc>", {u"top", u"", u"", u""}, 0, u""},
    {"a first half typed before a second half already there",
     {u"\xDC00"},
     "3i\xED\xA0\x80<Esc>",
     {u"\xD800\xDC00\xD800\xD800"},
     3,
     u"\xD800"},
    {"a blank at the margin breaks each copy", {u""}, ":set wm=36<CR>3Aab <Esc>", {u"ab ab", u"ab "}, 2, u"ab "},
    {"a bracket that showmatch shows", {u"(("}, ":set sm<CR>$3a)<Esc>", {u"(()))"}, 4, u")"},
    {"Ctrl-V before a control character", {u""}, "3i<C-v><C-a><Esc>", {u"\x01\x01\x01"}, 2, u"\x16\x01"},
};

TEST_F(CountedInsert, CopiesLeaveWhatTheKeysTypedAgainLeave) {
    for (const CountCase &c : count_cases) {
        SCOPED_TRACE(c.what);
        open_text(c.before);
        type(c.keys);
        EXPECT_EQ(input_state, STATE_NORMAL);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(window->cursor->index, c.cursor_index);
        EXPECT_EQ(last_insert(), c.recorded);
        TearDown();
        SetUp();
    }
}

// A count does what it says, however large: no copy is left out.
TEST_F(CountedInsert, LargeCountMakesEveryCopy) {
    open_text({u"ab", u"cd"});
    type("30000ix<Esc>");
    std::u16string copies = times(u"x", 30000);
    EXPECT_TRUE(lines() == (std::vector<std::u16string>{copies + u"ab", u"cd"}));
    EXPECT_EQ(window->cursor->index, 29999);
    EXPECT_EQ(last_insert(), u"x");
    // '.' makes as many again, and one u takes them back.
    type("j0.");
    EXPECT_TRUE(lines() == (std::vector<std::u16string>{copies + u"ab", copies + u"cd"}));
    type("u");
    EXPECT_TRUE(lines() == (std::vector<std::u16string>{copies + u"ab", u"cd"}));
}

// An interrupt stops the copies part way: what was made is one change, and
// '.' makes as many again.  It comes at a moment, as the copies of a line
// go in by pieces that grow with it.
TEST_F(CountedInsert, InterruptStopsTheCopies) {
    open_text({u"ab", u"cd"});
    type("2147483647ix");
    mem_interrupt_after(0.05);
    type("<Esc>");
    mem_interrupt_after(-1);
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(message_of(window), "Interrupted");
    std::u16string made = lines()[0];
    ASSERT_GT(made.size(), 30000u);
    ASSERT_LT(made.size(), 1u << 30);
    std::u16string copies = times(u"x", made.size() - 2);
    EXPECT_TRUE(made == copies + u"ab");
    EXPECT_EQ(last_insert(), u"x");
    type("u");
    EXPECT_EQ(lines(), (std::vector<std::u16string>{u"ab", u"cd"}));
    type("j0.");
    EXPECT_TRUE(lines()[1] == copies + u"cd");
}

bool refuse_large(size_t bytes) { return bytes >= (size_t{1} << 16); }

// When the line can grow no more, the copies made stay, as one change.
TEST_F(CountedInsert, WithoutMemoryKeepsTheCopiesMade) {
    open_text({u"ab"});
    type("100000ix");
    heap_should_fail = refuse_large;
    type("<Esc>");
    heap_should_fail = nullptr;
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(message_of(window), "Not enough memory!");
    std::u16string made = lines()[0];
    ASSERT_GT(made.size(), 4096u);
    ASSERT_LT(made.size(), 100002u);
    EXPECT_TRUE(made == times(u"x", made.size() - 2) + u"ab");
    type("u");
    EXPECT_EQ(lines(), std::vector<std::u16string>{u"ab"});
}

TEST_F(CountedInsert, InterruptStopsTheLines) {
    open_text({u"top"});
    type("2147483647onew");
    ctrl_c_ahead();
    type("<Esc>");
    EXPECT_EQ(message_of(window), "Interrupted");
    std::vector<std::u16string> made = lines();
    ASSERT_GT(made.size(), 100u);
    ASSERT_LT(made.size(), 1u << 30);
    for (size_t i = 1; i < made.size(); ++i) ASSERT_EQ(made[i], u"new") << "line " << i + 1;
    // The screen shows the last lines made, the cursor on the last.
    EXPECT_EQ(line_number(window->cursor->line), made.size());
    EXPECT_EQ(row(window->cursor_row), "new");
    type("u");
    EXPECT_EQ(lines(), std::vector<std::u16string>{u"top"});
}

} // namespace
