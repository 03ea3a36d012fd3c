// The change primitives and undo: text and line changes, what they do to
// numbering, marks and the cursors of every window, the line reports, the
// refusals, and running out of memory half-way.
#include "tests/unit/window_fixture.h"

#include <cstring>

#include "display/message.h"
#include "display/screen.h"
#include "text/marks.h"
#include "undo/undo.h"

namespace {

// New lines, not yet in any buffer.
Line *chain_of(const std::vector<std::string> &texts) {
    LineChain chain = {};
    for (const std::string &t : texts) {
        Line *l = new_line(static_cast<int32_t>(t.size()) + 1);
        wstr_copy(l->text, u16(t).c_str());
        chain_append(&chain, l);
    }
    return chain.first;
}

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the record pool away and makes the heap refuse what fail refuses;
// everything goes back at the end of the scope.
struct Starved {
    ChangeRecord *kept;
    Starved(bool (*fail)(size_t), bool keep_records) {
        // Two spare records: the cursor record of a new command takes one.
        if (keep_records) {
            ChangeRecord *a = new_change(), *b = new_change();
            free_change(a);
            free_change(b);
        }
        kept = keep_records ? nullptr : change_pool;
        if (!keep_records) change_pool = nullptr;
        heap_should_fail = fail;
    }
    ~Starved() {
        heap_should_fail = nullptr;
        if (!kept) return;
        ChangeRecord *last = kept;
        while (last->next) last = last->next;
        last->next = change_pool;
        change_pool = kept;
    }
};

bool fail_all(size_t) { return true; }
bool fail_large(size_t bytes) { return bytes > 64; }
// Refuses the text of an empty line, and nothing bigger.
bool fail_tiny(size_t bytes) { return bytes <= line_text_bytes(1); }

class Undo : public EditingTest {
  protected:
    Buffer *open(const std::vector<std::string> &texts) {
        open_screen(24, 60);
        Buffer *b = ascii_buffer(texts);
        show(b);
        return b;
    }

    // One command that takes n lines out from line `from`, as a delete does.
    void delete_lines(uint32_t from, int32_t n, Window *w = nullptr) {
        if (!w) w = window;
        ASSERT_TRUE(begin_command(w));
        replace_lines(w, line_at(w->buffer, from), n, nullptr);
        end_command(w);
    }

    std::string message() { return ascii_of(gs_text(&window->message)); }
    std::string cursor_text(Window *w = nullptr) { return ascii_of((w ? w : window)->cursor->line->text); }

    // The cursor, and mark a with it, on line n.
    void mark_line(Buffer *b, uint32_t n) {
        set_cursor(window, line_at(b, n), 0);
        ASSERT_TRUE(set_mark(u'a', b, *window->cursor));
    }

    // Lines "1" to "last" as they were, the cursor and mark a still on line n.
    void expect_untouched(Buffer *b, int last, uint32_t n) {
        EXPECT_EQ(lines_of(b), numbers(1, last));
        EXPECT_EQ(cursor_text(), std::to_string(n));
        ASSERT_NE(find_mark(u'a', b), nullptr);
        EXPECT_EQ(find_mark(u'a', b)->line, line_at(b, n));
    }
};

TEST_F(Undo, DeletingEveryLineLeavesOneEmptyLineAndUndoToggles) {
    Buffer *b = open(numbers(1, 5));
    set_cursor(window, line_at(b, 3), 0);
    delete_lines(1, 5);
    EXPECT_EQ(lines_of(b), std::vector<std::string>{""});
    EXPECT_EQ(window->cursor->line, b->first);
    EXPECT_TRUE(b->flags & BUF_MODIFIED);

    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 5));
    EXPECT_EQ(line_number(window->cursor->line), 3u);

    undo(window);
    EXPECT_EQ(lines_of(b), std::vector<std::string>{""});
    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 5));
    EXPECT_EQ(line_number(window->cursor->line), 3u);
}

TEST_F(Undo, LinesDeletedAtTheEndComeBackAtTheEnd) {
    Buffer *b = open(numbers(1, 10));
    set_cursor(window, line_at(b, 9), 0);
    delete_lines(8, 3);
    EXPECT_EQ(lines_of(b), numbers(1, 7));
    EXPECT_EQ(cursor_text(), "7");

    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 10));
    EXPECT_EQ(cursor_text(), "9");

    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 7));
}

TEST_F(Undo, LinesPutInAreTakenOutAgainWithTheCursorWhereTheCommandBegan) {
    Buffer *b = open(numbers(1, 4));
    set_cursor(window, line_at(b, 2), 1);
    ASSERT_TRUE(begin_command(window));
    replace_lines(window, line_at(b, 3), 0, chain_of({"a", "b"}));
    set_cursor(window, line_at(b, 4), 0);
    end_command(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"1", "2", "a", "b", "3", "4"}));

    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 4));
    EXPECT_EQ(cursor_text(), "2");
    EXPECT_EQ(window->cursor->index, 1);

    // The undone command is now the undo, which began where the first command ended.
    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"1", "2", "a", "b", "3", "4"}));
    EXPECT_EQ(cursor_text(), "b");
}

TEST_F(Undo, TextReplacementsAndTheirUndo) {
    struct Case {
        const char *text;
        int32_t start, count;
        const char *put, *result;
    } cases[] = {
        {"abcdef", 0, 0, "XY", "XYabcdef"},
        {"abcdef", 2, 2, "Z", "abZef"},
        {"abcdef", 1, 3, "123", "a123ef"},
        {"abcdef", 4, 9, "", "abcd"},
        {"abcdef", 6, 0, "ghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123456789"},
        {"", 0, 1, "x", "x"},
    };
    open_screen(24, 60);
    for (const Case &c : cases) {
        Buffer *b = ascii_buffer({"before", c.text});
        show(b);
        replace_text(window, line_at(b, 2), c.start, c.count, u16(c.put).c_str());
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{"before", c.result})) << c.text << " " << c.put;
        undo(window);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{"before", c.text})) << c.text << " " << c.put;
        undo(window);
        EXPECT_EQ(lines_of(b), (std::vector<std::string>{"before", c.result})) << c.text << " " << c.put;
    }
}

TEST_F(Undo, TextTakenFromTheSameLineIsCopiedBeforeTheLineGrows) {
    Buffer *b = open({"abc"});
    replace_text(window, b->first, 3, 0, b->first->text);
    EXPECT_EQ(lines_of(b), std::vector<std::string>{"abcabc"});
}

TEST_F(Undo, APrimitiveOutsideACommandIsACommandOfItsOwn) {
    Buffer *b = open(numbers(1, 6));
    delete_lines(2, 2);
    replace_text(window, line_at(b, 1), 0, 1, u"X");
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"X", "4", "5", "6"}));
    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"1", "4", "5", "6"}));
    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"X", "4", "5", "6"}));
}

TEST_F(Undo, NestedCommandsAreUndoneAsOneAndReportTogether) {
    Buffer *b = open(numbers(1, 10));
    ASSERT_TRUE(begin_command(window));
    ASSERT_TRUE(begin_command(window));
    replace_lines(window, line_at(b, 1), 3, nullptr);
    end_command(window);
    ASSERT_TRUE(begin_command(window));
    replace_lines(window, line_at(b, 5), 3, nullptr);
    replace_text(window, line_at(b, 1), 0, 0, u">");
    end_command(window);
    EXPECT_EQ(message(), "");
    end_command(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{">4", "5", "6", "7"}));
    EXPECT_EQ(message(), "6 fewer lines");

    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 10));
    EXPECT_EQ(message(), "6 more lines");
}

TEST_F(Undo, LineCountsAboveReportAreShown) {
    struct Case {
        int32_t take, put;
        const char *shown;
    } cases[] = {
        {6, 0, "6 fewer lines"}, {5, 0, ""}, {0, 7, "7 more lines"}, {0, 5, ""}, {1, 8, "7 more lines"},
    };
    open_screen(24, 60);
    for (const Case &c : cases) {
        Buffer *b = ascii_buffer(numbers(1, 10));
        show(b);
        gs_clear(&window->message);
        std::vector<std::string> put(static_cast<size_t>(c.put), "new");
        replace_lines(window, line_at(b, 2), c.take, c.put ? chain_of(put) : nullptr);
        EXPECT_EQ(message(), c.shown) << c.take << " " << c.put;
        if (*c.shown) {
            EXPECT_EQ(status().rfind(c.shown, 0), 0u) << status();
        }
    }
}

TEST_F(Undo, ReportsStayQuietWithoutTheReportBit) {
    open(numbers(1, 10));
    message_state &= ~MS_REPORT;
    delete_lines(1, 8);
    EXPECT_EQ(message(), "");
}

TEST_F(Undo, ACursorInsideAReplacedRunLandsInTheSamePlaceOfTheNewText) {
    Buffer *b = open({"1", "2", "3", "4", "5", "6", "  seven", "8"});
    set_cursor(window, line_at(b, 4), 0);
    replace_lines(window, line_at(b, 2), 5, chain_of({"a", "b"}));
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"1", "a", "b", "  seven", "8"}));
    EXPECT_EQ(cursor_text(), "  seven");
    EXPECT_EQ(window->cursor->index, 2);
}

TEST_F(Undo, OtherWindowsKeepValidCursorsAndTops) {
    Buffer *b = open(numbers(1, 10));
    Window *other = split_on_same_buffer(5);
    ASSERT_NE(other, nullptr);
    other->top = line_at(b, 4);
    set_cursor(window, line_at(b, 1), 0);
    Position five{line_at(b, 5), 0}, eight{line_at(b, 8), 0};
    ASSERT_TRUE(set_mark(u'a', b, five));
    ASSERT_TRUE(set_mark(u'b', b, eight));

    delete_lines(4, 3);
    EXPECT_EQ(lines_of(b), numbers(1, 3) + numbers(7, 10));
    EXPECT_EQ(cursor_text(other), "7");
    EXPECT_EQ(other->top, other->cursor->line);
    EXPECT_EQ(cursor_text(), "1");
    EXPECT_EQ(find_mark(u'a', b), nullptr);
    ASSERT_NE(find_mark(u'b', b), nullptr);
    EXPECT_EQ(ascii_of(find_mark(u'b', b)->line->text), "8");

    // A cursor on lines taken from the end goes to the new last line.
    set_cursor(other, line_at(b, 7), 0);
    delete_lines(5, 3);
    EXPECT_EQ(lines_of(b), numbers(1, 3) + numbers(7, 7));
    EXPECT_EQ(cursor_text(other), "7");
    EXPECT_EQ(other->cursor->line, last_line(b));
}

// A window that shows the change moves its rows on the screen at once (an
// old line is already in its new row before any redraw); after the redraw
// the screen shows the new text.
TEST_F(Undo, TheScreenRowsMoveWithTheChangedLines) {
    struct Case {
        uint32_t at;
        int32_t take;
        std::vector<std::string> put;
        int moved_row;
        const char *moved_text;
        std::vector<std::string> shown;
    } cases[] = {
        {5, 3, {}, 4, "8", numbers(1, 4) + numbers(8, 10)},
        {3, 0, {"a", "b"}, 4, "3", {"1", "2", "a", "b", "3", "4", "5"}},
        {2, 1, {"x", "y", "z"}, 3, "2", {"1", "x", "y", "z", "3", "4", "5"}},
        {1, 4, {"q"}, 0, "4", {"q", "5", "6", "7"}},
    };
    open_screen(12, 40);
    for (const Case &c : cases) {
        Buffer *b = ascii_buffer(numbers(1, 40));
        show(b);
        redraw_all();
        ASSERT_EQ(row(0), "1");
        ASSERT_TRUE(begin_command(window));
        replace_lines(window, line_at(b, c.at), c.take, c.put.empty() ? nullptr : chain_of(c.put));
        end_command(window);
        EXPECT_EQ(row(c.moved_row), c.moved_text) << "case at " << c.at;
        redraw_all();
        for (size_t r = 0; r < c.shown.size(); ++r)
            EXPECT_EQ(row(static_cast<int>(r)), c.shown[r]) << "case at " << c.at << ", row " << r;
    }
}

TEST_F(Undo, ABufferThatMayNotBeEditedRefusesAndKeepsItsUndoList) {
    Buffer *b = open(numbers(1, 3));
    replace_text(window, b->first, 0, 1, u"X");
    ChangeRecord *list = b->changes;
    b->flags |= BUF_NOEDIT;

    EXPECT_FALSE(begin_command(window));
    EXPECT_EQ(message(), "Edit not allowed!");
    EXPECT_EQ(b->nlevels, 0);
    gs_clear(&window->message);
    replace_text(window, line_at(b, 2), 0, 1, u"Y");
    EXPECT_EQ(message(), "Edit not allowed!");
    replace_lines(window, line_at(b, 3), 1, nullptr);
    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"X", "2", "3"}));
    EXPECT_EQ(b->changes, list);

    b->flags &= ~BUF_NOEDIT;
    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 3));
}

TEST_F(Undo, UnbalancedUseIsAnInternalError) {
    Buffer *b = open(numbers(1, 3));
    end_command(window);
    EXPECT_EQ(message(), "Internal error: too many \"end_command\"s");
    EXPECT_EQ(b->nlevels, 0);

    ASSERT_TRUE(begin_command(window));
    replace_lines(window, b->first, 1, nullptr);
    undo(window);
    EXPECT_EQ(message(), "Internal error: undo called with nlevels != 0");
    EXPECT_EQ(lines_of(b), numbers(2, 3));

    Line *chain = chain_of({"x"});
    replbuffer(window, chain);
    EXPECT_EQ(message(), "Internal error: replbuffer called with nlevels != 0");
    EXPECT_EQ(lines_of(b), numbers(2, 3));
    free_lines(chain);
    end_command(window);

    replbuffer(window, nullptr);
    EXPECT_EQ(message(), "Internal error: replbuffer called with no lines");
    EXPECT_EQ(lines_of(b), numbers(2, 3));
}

TEST_F(Undo, ReplbufferLoadsNumberedTextWithNothingToUndo) {
    Buffer *b = open(numbers(1, 5));
    Window *other = split_on_same_buffer(4, 1);
    ASSERT_NE(other, nullptr);
    set_cursor(window, line_at(b, 2), 0);
    ASSERT_TRUE(set_mark(u'a', b, *window->cursor));
    delete_lines(5, 1);

    replbuffer(window, chain_of({"x", "y", "z"}));
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"x", "y", "z"}));
    for (Window *w : {window, other}) {
        EXPECT_EQ(w->cursor->line, b->first);
        EXPECT_EQ(w->cursor->index, 0);
        EXPECT_EQ(w->top, b->first);
    }
    EXPECT_FALSE(b->flags & BUF_MODIFIED);
    EXPECT_EQ(find_mark(u'a', b), nullptr);

    undo(window);
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(Undo, WithoutARecordNothingChanges) {
    Buffer *b = open(numbers(1, 4));
    set_cursor(window, line_at(b, 2), 0);
    {
        Starved starved(fail_all, false);
        replace_text(window, line_at(b, 2), 0, 1, u"X");
        replace_lines(window, line_at(b, 2), 2, nullptr);
    }
    EXPECT_EQ(lines_of(b), numbers(1, 4));
    EXPECT_EQ(cursor_text(), "2");
}

TEST_F(Undo, ATextChangeThatCannotGetMemoryEndsTheInsertion) {
    struct Case {
        bool (*fail)(size_t);
        int32_t count;
        const char *put;
    } cases[] = {
        {fail_all, 3, ""},
        {fail_large, 1, "a replacement long enough to need more room"},
    };
    Buffer *b = open({"the line that stays exactly as it is"});
    for (const Case &c : cases) {
        input_state = STATE_INSERT;
        {
            Starved starved(c.fail, true);
            replace_text(window, b->first, 4, c.count, u16(c.put).c_str());
        }
        EXPECT_EQ(lines_of(b), std::vector<std::string>{"the line that stays exactly as it is"}) << c.put;
        EXPECT_EQ(input_state, STATE_NORMAL) << c.put;
    }
}

TEST_F(Undo, DeletingEveryLineWithoutMemoryForTheEmptyLineKeepsTheBuffer) {
    Buffer *b = open(numbers(1, 3));
    mark_line(b, 3);
    {
        Starved starved(fail_tiny, true);
        replace_lines(window, b->first, 3, nullptr);
    }
    EXPECT_EQ(message(), "Can't get memory to delete lines");
    EXPECT_EQ(status().rfind("Can't get memory to delete lines", 0), 0u) << status();
    expect_untouched(b, 3, 3);
}

// Lines put in by thousands need room in the buffer's index of blocks; when
// there is none, the change is refused before any window or line is touched.
TEST_F(Undo, LinesPutInWithoutRoomForThemChangeNothing) {
    Buffer *b = open(numbers(1, 300));
    mark_line(b, 150);
    std::vector<std::string> texts(5000, "new");
    Line *chain = chain_of(texts);
    {
        // The message still finds room; the index's arrays do not.
        Starved starved([](size_t bytes) { return bytes >= 256; }, true);
        replace_lines(window, line_at(b, 100), 100, chain);
    }
    EXPECT_EQ(line_prev(chain), nullptr); // still the caller's
    free_lines(chain);
    EXPECT_EQ(message(), "Not enough memory!");
    expect_untouched(b, 300, 150);
}

TEST_F(Undo, AnUndoThatRunsOutOfMemoryLeavesTheBufferWhole) {
    Buffer *b = open(numbers(1, 6));
    delete_lines(2, 2);
    {
        Starved starved(fail_all, false);
        undo(window);
    }
    EXPECT_EQ(lines_of(b), (std::vector<std::string>{"1", "4", "5", "6"}));
    EXPECT_EQ(b->nlevels, 0);
}

} // namespace
