// Yank buffers: their names, what a store keeps, what a put makes of it, the
// numbered buffers, and the keys an executed buffer types.
#include "tests/unit/window_fixture.h"

#include "display/message.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

// What a buffer holds, as the text a put of it would make: "|" between lines.
std::string contents(char16_t name) {
    const YankBuffer *y = &yank_buffers[(name >= u'a' ? name - 32 : name) - u' '];
    std::string out;
    if (y->type == YANK_EMPTY) return "<empty>";
    if (y->type == YANK_CHARS) out = ascii_of(y->first_text);
    for (Line *l = y->lines; l; l = line_next(l)) {
        if (y->type == YANK_CHARS) out += "|";
        out += ascii_of(l->text);
        if (y->type == YANK_LINES && line_next(l)) out += "|";
    }
    if (y->type == YANK_CHARS && y->last_text) {
        out += "|";
        out += ascii_of(y->last_text);
    }
    return (y->type == YANK_LINES ? "L:" : "C:") + out;
}

std::string unread(KeyFifo *q) {
    std::string out;
    for (uint32_t i = q->read_pos; i < q->length; ++i) out += static_cast<char>(q->keys[i]);
    return out;
}

class Yank : public EditingTest {
  protected:
    void SetUp() override { open_screen(24, 60); }

    Buffer *open(const std::vector<std::string> &texts) {
        Buffer *b = ascii_buffer(texts);
        // The fixture keeps every buffer shown until teardown, so a test may open several in a
        // row.
        show(b);
        return b;
    }

    // Lines count from 1 and indexes from 0, in whichever buffer the window shows at the time.
    // Positions for a store are therefore made before another buffer is opened.
    Position at(uint32_t line, int32_t index) { return Position{line_at(window->buffer, line), index}; }

    std::string message() { return ascii_of(gs_text(&window->message)); }
};

TEST_F(Yank, NamesFoldAndRefuse) {
    // entry is the character whose slot must come back, so 'a' and 'A' both expect 'A'. The
    // refused names include the neighbours of the accepted ranges, such as '[' after 'Z' and 0x1F
    // before the blank.
    struct Case {
        char16_t name;
        char16_t entry; // 0: refused
        const char *message;
    } cases[] = {
        {u'a', u'A', ""},
        {u'A', u'A', "Appending to named buffers not supported"},
        {u'z', u'Z', ""},
        {u' ', u' ', ""},
        {u'$', u'$', ""},
        {u'&', u'&', ""},
        {u'1', u'1', ""},
        {u'@', u'@', ""},
        {u'[', 0, "Illegal buffer name"},
        {u'{', 0, "Illegal buffer name"},
        {u'_', 0, "Illegal buffer name"},
        {0x1F, 0, "Illegal buffer name"},
        {0x00E9, 0, "Illegal buffer name"}, // a letter the table has no room for
        {0x00C9, 0, "Illegal buffer name"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a message left by the one before cannot satisfy the
        // check.
        gs_clear(&window->message);
        YankBuffer *y = yank_lookup(c.name);
        SCOPED_TRACE(static_cast<int>(c.name));
        if (c.entry)
            EXPECT_EQ(y, &yank_buffers[c.entry - u' ']);
        else
            EXPECT_EQ(y, nullptr);
        EXPECT_EQ(message(), c.message);
    }
}

TEST_F(Yank, UpperCaseReplacesTheLowerCaseBuffer) {
    open({"one", "two"});
    ASSERT_TRUE(yank_store(window->buffer, at(1, 0), at(1, 0), false, u'a'));
    // Both names share one entry, so this store replaces "one" even though it also leaves a
    // message. It still returns true.
    ASSERT_TRUE(yank_store(window->buffer, at(2, 0), at(2, 0), false, u'A'));
    EXPECT_EQ(message(), "Appending to named buffers not supported");
    EXPECT_EQ(contents(u'a'), "L:two");
}

TEST_F(Yank, IllegalNameStoresNothing) {
    open({"one"});
    EXPECT_FALSE(yank_store(window->buffer, at(1, 0), at(1, 2), true, u'['));
    EXPECT_EQ(message(), "Illegal buffer name");
    for (const YankBuffer &y : yank_buffers) EXPECT_EQ(y.type, YANK_EMPTY);
}

// A characterwise yank over one to four lines put into the middle of a line:
// the tail of that line ends up after the copied part of the last line.
TEST_F(Yank, CharacterwisePutIntoTheMiddleOfALine) {
    struct Case {
        uint32_t from_line;
        int32_t from;
        uint32_t to_line;
        int32_t to;
        bool before;
        const char *yanked;
        std::vector<std::string> result;
        int32_t cursor_index;
    } cases[] = {
        {1, 1, 1, 2, false, "C:bc", {"abcd", "efgh", "ijkl", "mnop", "wxbcyz"}, 1},
        {1, 1, 1, 2, true, "C:bc", {"abcd", "efgh", "ijkl", "mnop", "wbcxyz"}, 0},
        {1, 2, 2, 1, false, "C:cd|ef", {"abcd", "efgh", "ijkl", "mnop", "wxcd", "efyz"}, 1},
        {1, 2, 3, 1, false, "C:cd|efgh|ij", {"abcd", "efgh", "ijkl", "mnop", "wxcd", "efgh", "ijyz"}, 1},
        {1, 3, 4, 0, true, "C:d|efgh|ijkl|m", {"abcd", "efgh", "ijkl", "mnop", "wd", "efgh", "ijkl", "mxyz"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yanked);
        Buffer *b = open({"abcd", "efgh", "ijkl", "mnop", "wxyz"});
        ASSERT_TRUE(yank_store(b, at(c.from_line, c.from), at(c.to_line, c.to), true, u'@'));
        EXPECT_EQ(contents(u'@'), c.yanked);
        set_cursor(window, line_at(b, 5), 1);
        yank_put(window, *window->cursor, c.before, u'@');
        EXPECT_EQ(lines_of(b), c.result);
        EXPECT_EQ(line_number(window->cursor->line), 5u);
        EXPECT_EQ(window->cursor->index, c.cursor_index);
        // One undo takes the whole put back.
        undo(window);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{"abcd", "efgh", "ijkl", "mnop", "wxyz"}));
    }
}

TEST_F(Yank, CharacterwisePutAtTheEndOfALineAndOnAnEmptyLine) {
    Buffer *b = open({"ab", "cd", ""});
    ASSERT_TRUE(yank_store(b, at(1, 1), at(2, 0), true, u'@'));
    set_cursor(window, line_at(b, 2), 1);
    yank_put(window, *window->cursor, false, u'@');
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"ab", "cdb", "c", ""}));
    set_cursor(window, line_at(b, 4), 0);
    yank_put(window, *window->cursor, false, u'@');
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"ab", "cdb", "c", "b", "c"}));
}

TEST_F(Yank, LinewisePutAfterAndBefore) {
    struct Case {
        bool before;
        uint32_t cursor_line;
        std::vector<std::string> result;
        uint32_t put_line;
    } cases[] = {
        {false, 2, {"one", "two", "  x", "y", "three"}, 3},
        {true, 2, {"one", "  x", "y", "two", "three"}, 2},
        {false, 3, {"one", "two", "three", "  x", "y"}, 4},
        {true, 1, {"  x", "y", "one", "two", "three"}, 1},
    };
    for (const Case &c : cases) {
        Buffer *source = open({"  x", "y"});
        ASSERT_TRUE(yank_store(source, at(1, 1), at(2, 0), false, u'q'));
        Buffer *b = open({"one", "two", "three"});
        set_cursor(window, line_at(b, c.cursor_line), 1);
        yank_put(window, *window->cursor, c.before, u'q');
        EXPECT_EQ(lines_of(b), c.result);
        EXPECT_EQ(line_number(window->cursor->line), c.put_line);
        EXPECT_EQ(window->cursor->index, 2); // the first non-blank
    }
}

TEST_F(Yank, PutFromAnEmptyBufferChangesNothing) {
    Buffer *b = open({"one"});
    yank_put(window, *window->cursor, false, u'x');
    EXPECT_EQ(message(), "Nothing to put!");
    EXPECT_EQ(lines_of(b), std::vector<std::string>{"one"});
    // A put that finds nothing must not mark the text as changed.
    EXPECT_EQ(b->flags & BUF_MODIFIED, 0u);
    gs_clear(&window->message);
    yank_execute(window, u'x', true);
    EXPECT_EQ(message(), "Nothing to put!");
    EXPECT_EQ(unread(&input_queue), "");
    yank_execute(window, u'[', true);
    // A refused name gets a message of its own, which replaces the one still standing from the
    // call before.
    EXPECT_EQ(message(), "Nothing in buffer [");
}

TEST_F(Yank, NumberedBuffersShiftOnEveryDelete) {
    Buffer *b = open({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
    for (uint32_t n = 1; n <= 11; ++n) {
        yank_shift_numbered();
        ASSERT_TRUE(yank_store(b, at(n, 0), at(n, 0), false, u'@'));
    }
    EXPECT_EQ(contents(u'@'), "L:11");
    EXPECT_EQ(contents(u'1'), "L:10");
    EXPECT_EQ(contents(u'2'), "L:9");
    EXPECT_EQ(contents(u'9'), "L:2");
    // A delete into a named buffer still shifts: '@' is left empty.
    yank_shift_numbered();
    ASSERT_TRUE(yank_store(b, at(1, 0), at(1, 0), false, u'a'));
    EXPECT_EQ(contents(u'@'), "<empty>");
    EXPECT_EQ(contents(u'1'), "L:11");
    EXPECT_EQ(contents(u'9'), "L:3");
}

TEST_F(Yank, StoredText) {
    ASSERT_TRUE(yank_store_text(u':', u"s/a/b/", true));
    EXPECT_EQ(contents(u':'), "L:s/a/b/");
    ASSERT_TRUE(yank_store_text(u'<', u"typed", false));
    EXPECT_EQ(contents(u'<'), "C:typed");
    // An empty text still counts as stored, so the entry shows as "C:" and not as "<empty>".
    ASSERT_TRUE(yank_store_text(u'<', u"", false));
    EXPECT_EQ(contents(u'<'), "C:");
}

TEST_F(Yank, ExecutedAsKeys) {
    struct Case {
        std::vector<std::string> text;
        uint32_t from_line;
        int32_t from;
        uint32_t to_line;
        int32_t to;
        bool characterwise;
        const char *typed;
    } cases[] = {
        {{"dd"}, 1, 0, 1, 0, false, "dd\n"},
        {{"dd", "jx"}, 1, 0, 2, 0, false, "dd\njx\n"},
        {{"abc", "def", "ghi"}, 1, 1, 3, 1, true, "bc\ndef\ngh"},
        {{"3x"}, 1, 0, 1, 1, true, "3x"},
    };
    for (const Case &c : cases) {
        Buffer *b = open(c.text);
        ASSERT_TRUE(yank_store(b, at(c.from_line, c.from), at(c.to_line, c.to), c.characterwise, u'k'));
        kf_clear(&input_queue);
        yank_execute(window, u'k', true);
        EXPECT_EQ(unread(&input_queue), c.typed);
    }
}

// The keys typed for one key are read before the keys that were waiting
// behind it, in the order they were typed.
TEST_F(Yank, TypedKeysAreReadBeforeTheRestOfTheQueue) {
    Buffer *b = open({"dd", "x"});
    ASSERT_TRUE(yank_store(b, at(1, 0), at(2, 0), false, u'k'));
    stuff_input(u"%s", u"@kjj");
    EXPECT_EQ(kf_get(&input_queue), u'@');
    EXPECT_EQ(kf_get(&input_queue), u'k');
    yank_execute(window, u'k', true);
    stuff_input(u"%c", 27);
    EXPECT_EQ(unread(&input_queue), "dd\nx\n\x1bjj");
    // The next key starts a new run of typed keys at the read position.
    EXPECT_EQ(kf_get(&input_queue), u'd');
    stuff_input(u"%s", u"Q");
    EXPECT_EQ(unread(&input_queue), "Qd\nx\n\x1bjj");
}

int allocations_left = 0;
// Lets as many calls pass as allocations_left says and fails the ones after: with 2, the third
// fails. The count keeps falling below zero, so failure lasts until the hook is taken off.
bool fail_after_some(size_t) { return allocations_left-- <= 0; }

// Whichever allocation runs out, the store either keeps all of the text or
// leaves the buffer empty.
TEST_F(Yank, StoreOutOfMemoryLeavesTheBufferEmpty) {
    Buffer *b = open({"abc", "def", "ghi", "jkl"});
    bool stored = false;
    // k is the number of allocations that succeed, so each turn moves the failure one allocation
    // later until the store gets through. The 400 only bounds the loop.
    for (int k = 0; k < 400 && !stored; ++k) {
        SCOPED_TRACE(k);
        // Old text goes in first, so that a failed store has to empty the buffer and cannot pass
        // by leaving it untouched.
        ASSERT_TRUE(yank_store_text(u'm', u"old", true));
        allocations_left = k;
        heap_should_fail = fail_after_some;
        stored = yank_store(b, at(1, 1), at(4, 1), true, u'm');
        // The hook comes off before the next turn, whose first store has to succeed.
        heap_should_fail = nullptr;
        EXPECT_EQ(contents(u'm'), stored ? "C:bc|def|ghi|jk" : "<empty>");
    }
    // Without this check, a store that failed on every turn would pass.
    EXPECT_TRUE(stored);
}

} // namespace
