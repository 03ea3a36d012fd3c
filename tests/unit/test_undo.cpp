// The change primitives and undo: text and line changes, what they do to
// numbering, marks and the cursors of every window, the line reports, the
// refusals, and running out of memory half-way.
#include "tests/unit/window_fixture.h"

#include <cstdio>
#include <cstring>

#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "tests/harness/memconsole.h"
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

// Both ends are included, so numbers(7, 7) is the single line "7".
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
    // The pool taken away, or null if it was left in place or was already empty.
    ChangeRecord *kept;
    Starved(bool (*fail)(size_t), bool keep_records) {
        // Two spare records: the cursor record of a new command takes one.
        if (keep_records) {
            // Both are taken before either is given back; freeing the first at once could hand the
            // same record out again and leave only one spare.
            ChangeRecord *a = new_change(), *b = new_change();
            free_change(a);
            free_change(b);
        }
        kept = keep_records ? nullptr : change_pool;
        if (!keep_records) change_pool = nullptr;
        heap_should_fail = fail;
    }
    ~Starved() {
        // Lifted first, and in both modes, before the early return below.
        heap_should_fail = nullptr;
        if (!kept) return;
        // Records freed during the scope may have started a new pool. It is hung on the end of the
        // old one, so neither list is lost.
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
    // Makes the screen anew and shows the buffer in the window; the pointer is returned for checks
    // on its lines, flags and undo list.
    Buffer *open(const std::vector<std::string> &texts) {
        open_screen(24, 60);
        Buffer *b = ascii_buffer(texts);
        show(b);
        return b;
    }

    // One command that takes n lines out from line `from`, as a delete does.
    void delete_lines(uint32_t from, int32_t n, Window *w = nullptr) {
        // The window matters because the command begins and ends in it; its buffer is the one that
        // changes.
        if (!w) w = window;
        // A failed ASSERT leaves only this helper, before the change and before an end_command
        // that would have no partner.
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
    // The source is the very text being changed. Were the line enlarged or written before the
    // source was copied, the characters read could be gone or overwritten.
    replace_text(window, b->first, 3, 0, b->first->text);
    EXPECT_EQ(lines_of(b), std::vector<std::string>{"abcabc"});
}

// Undo reaches back one command only. The first call takes back "X", and the second puts it in
// again instead of going on to the two deleted lines.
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

// Only the outermost end_command closes the command. The inner ones leave the message empty, and
// the two deletions of three are added into one report of six.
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

// The net change counts, and it must be greater than five: taking 1 and putting 8 shows 7, while a
// change of exactly 5 stays silent.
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
        // Cleared so that a silent case cannot be judged by the message of the case before it.
        gs_clear(&window->message);
        std::vector<std::string> put(static_cast<size_t>(c.put), "new");
        replace_lines(window, line_at(b, 2), c.take, c.put ? chain_of(put) : nullptr);
        EXPECT_EQ(message(), c.shown) << c.take << " " << c.put;
        if (*c.shown) {
            // Only the beginning is compared, since the status text may go on after the report.
            EXPECT_EQ(status().rfind(c.shown, 0), 0u) << status();
        }
    }
}

// Eight lines are enough for a report, so the empty message is due to the cleared bit and not to
// the size of the change.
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
        // Line n starts in row n - 1. Old rows shift by lines put minus lines taken, the replaced
        // ones too: one line for three moves "2" from row 1 to row 3, and four for one moves "4"
        // from row 3 to row 0, until the redraw writes the new text.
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
        // Needed before the change, so that the rows hold old lines that can be seen to move.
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

// A refused begin_command leaves nlevels at 0, so it must not be paired with an end_command. The
// list pointer is compared because the old change must still be there to undo once the flag is
// cleared.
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

// A surplus end_command must not take the level below zero. Undo and replbuffer both refuse while
// a command is open and leave the lines as they are.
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
    // The refused chain never went into the buffer, so it still belongs to the test.
    free_lines(chain);
    // Closes the command opened above; otherwise the next call would meet the level check again
    // and not the one for missing lines.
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

// With neither pool nor heap no change record can be had. A change that could not be undone is not
// made at all, and the cursor stays too.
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
    // The change can still be undone once there is memory.
    undo(window);
    EXPECT_EQ(lines_of(b), numbers(1, 6));
}

// An undo stopped part-way, by the user or for want of memory: the text is
// the one before the undo or the one before the change, never a mix, and
// "u" goes on toggling between the two whole states.
class StoppedUndo : public Undo {
  protected:
    using Text = std::vector<std::string>;

    // Lines for ":g/a/s/abc/XY/": some it changes, some it finds no "abc"
    // in, some it passes by.  Numbered in three digits, so that every line
    // changed is as long as every other.
    static Text lines_to_change() {
        Text texts;
        for (int i = 1; i <= 300; ++i) {
            char n[4];
            std::snprintf(n, sizeof n, "%03d", i);
            const char *kinds[] = {"abc abc ", "a no match ", "zzz "};
            texts.push_back(kinds[i % 3] + std::string(n));
        }
        return texts;
    }

    static void substitute_in_global(StoppedUndo *t) { t->type(":g/a/s/abc/XY/<CR>"); }

    // One command of line and text records mixed, nested as ":g" nests:
    // lines replaced, taken out, put in after, changed inside, and at the
    // ends of the buffer.
    static void mixed_records(StoppedUndo *t) {
        Window *w = t->window;
        Buffer *b = w->buffer;
        ASSERT_TRUE(begin_command(w));
        replace_lines(w, b->first, 0, chain_of({"new first"}));
        int k = 0;
        for (Line *l = line_next(b->first); l != b->tail; ++k) {
            Line *next = line_next(l);
            ASSERT_TRUE(begin_command(w));
            switch (k % 5) {
            case 0: replace_text(w, l, 1, 2, u"text put in"); break;
            case 1: replace_lines(w, l, 1, nullptr); break;
            case 2: replace_lines(w, next, 0, chain_of({"put in", "after"})); break;
            case 3:
                replace_lines(w, l, 1, chain_of({"replaced"}));
                replace_text(w, line_at(b, 1), 0, 0, u">");
                break;
            default: break;
            }
            end_command(w);
            l = next;
        }
        replace_lines(w, line_at(b, buffer_lines(b) - 2), 3, nullptr);
        end_command(w);
    }

    // Where things stand that a stopped undo must leave as they were.
    struct Standing {
        Text text;
        uint32_t cursor_line;
        int32_t cursor_index;
        uint32_t top, other_cursor, other_top, mark_line;
        bool modified;
    };

    Standing standing(Buffer *b) {
        Position *mark = find_mark(u'a', b);
        return Standing{lines_of(b),
                        line_number(window->cursor->line),
                        window->cursor->index,
                        line_number(window->top),
                        line_number(other->cursor->line),
                        line_number(other->top),
                        mark ? line_number(mark->line) : 0,
                        (b->flags & BUF_MODIFIED) != 0};
    }

    void expect_standing(Buffer *b, const Standing &was, const std::string &where) {
        Standing is = standing(b);
        EXPECT_EQ(is.text, was.text) << where;
        EXPECT_EQ(is.cursor_line, was.cursor_line) << where;
        EXPECT_EQ(is.cursor_index, was.cursor_index) << where;
        EXPECT_EQ(is.top, was.top) << where;
        EXPECT_EQ(is.other_cursor, was.other_cursor) << where;
        EXPECT_EQ(is.other_top, was.other_top) << where;
        EXPECT_EQ(is.mark_line, was.mark_line) << where;
        EXPECT_EQ(is.modified, was.modified) << where;
    }

    // The change made on a fresh copy of the lines, in two windows.  The
    // other window's cursor and top, and mark a, go on lines the change put
    // in where there are some (an undo takes them out), and the buffer is
    // written, so that nothing of it is marked modified.
    Buffer *changed(const Text &before, void (*change)(StoppedUndo *)) {
        if (!other) {
            open_screen(24, 60);
            other = split_window(window);
        }
        Buffer *b = ascii_buffer(before);
        show(b);
        attach_buffer(other, b);
        change(this);
        Line *put_in = b->first;
        while (put_in != b->tail && ascii_of(put_in->text) != "put in") put_in = line_next(put_in);
        if (put_in == b->tail) put_in = line_at(b, 150);
        set_cursor(other, put_in, 2);
        other->top = put_in;
        EXPECT_TRUE(set_mark(u'a', b, Position{put_in, 1}));
        b->flags &= ~BUF_MODIFIED;
        gs_clear(&window->message);
        return b;
    }

    Window *other = nullptr;
};

bool stopped_by(const std::string &message) { return message == "Interrupted"; }

TEST_F(StoppedUndo, AnUndoStoppedAtAnyRecordChangesNothingAndTheNextUndoesAll) {
    struct Case {
        const char *name;
        Text before;
        void (*change)(StoppedUndo *);
    } cases[] = {
        {"substitute in global", lines_to_change(), substitute_in_global},
        {"line and text records", numbers(1, 200), mixed_records},
    };
    for (const Case &c : cases) {
        int stops = 0;
        for (int look = 1;; ++look) {
            std::string where = std::string(c.name) + ", stopped at look " + std::to_string(look);
            Buffer *b = changed(c.before, c.change);
            Standing after_change = standing(b);
            ASSERT_NE(after_change.text, c.before) << where;
            mem_interrupt_at_look(look);
            type("u");
            mem_interrupt_at_look(0);
            if (!stopped_by(message())) {
                // Reached the end: undone whole, and "u" redoes it whole.
                EXPECT_EQ(lines_of(b), c.before) << where;
                type("u");
                EXPECT_EQ(lines_of(b), after_change.text) << where;
                break;
            }
            ++stops;
            expect_standing(b, after_change, where);
            type("u");
            EXPECT_EQ(lines_of(b), c.before) << where;
            type("u");
            EXPECT_EQ(lines_of(b), after_change.text) << where;
            type("u");
            EXPECT_EQ(lines_of(b), c.before) << where;
            if (HasFailure()) return;
        }
        EXPECT_GT(stops, 200) << c.name << ": the undo was looked at for a stop at every record";
    }
}

// An undo of the substitution copies each line it puts back ("XY abc 003"
// and its terminator, 22 bytes); taking the undo back copies the lines the
// substitution made ("abc abc 003", 24 bytes).  These fail the heap's
// copies of each kind from the given one on; -1 for never.
constexpr size_t UNDO_COPY_BYTES = 11 * sizeof(char16_t), TAKE_BACK_COPY_BYTES = 12 * sizeof(char16_t);
int undo_copies_left = -1, take_back_copies_left = -1;
bool fail_copies(size_t bytes) {
    int *left = bytes == UNDO_COPY_BYTES        ? &undo_copies_left
                : bytes == TAKE_BACK_COPY_BYTES ? &take_back_copies_left
                                                : nullptr;
    if (!left || *left < 0) return false;
    if (*left == 0) return true;
    --*left;
    return false;
}

TEST_F(StoppedUndo, AnUndoThatRunsOutOfMemoryAnywhereChangesNothing) {
    const Text before = lines_to_change();
    for (int copies = 0;; ++copies) {
        std::string where = "memory out after " + std::to_string(copies) + " copies";
        Buffer *b = changed(before, substitute_in_global);
        Standing after_change = standing(b);
        undo_copies_left = copies;
        heap_should_fail = fail_copies;
        type("u");
        heap_should_fail = nullptr;
        undo_copies_left = -1;
        if (message() != "Not enough memory!") {
            EXPECT_EQ(lines_of(b), before) << where;
            EXPECT_GT(copies, 90) << "every undo so far ran out of memory";
            break;
        }
        expect_standing(b, after_change, where);
        type("u");
        EXPECT_EQ(lines_of(b), before) << where;
        type("u");
        EXPECT_EQ(lines_of(b), after_change.text) << where;
        if (HasFailure()) return;
    }
}

// When memory runs out taking the undo back as well, the text is left
// part-way, which the message says (in place of "Interrupted" when the
// user stopped it), and the undo list still leads to the text before the
// change.
TEST_F(StoppedUndo, AnUndoThatCannotBeTakenBackSaysSoAndUUndoesTheRest) {
    struct Case {
        const char *stop;
        int undo_copies, interrupt_look;
        int undone; // lines left undone: those the undo reached, less 20 taken back
    } cases[] = {
        {"for want of memory", 60, 0, 40},
        {"by the user", -1, 150, -1},
    };
    const Text before = lines_to_change();
    for (const Case &c : cases) {
        Buffer *b = changed(before, substitute_in_global);
        const Text after_change = lines_of(b);
        undo_copies_left = c.undo_copies;
        take_back_copies_left = 20;
        heap_should_fail = fail_copies;
        mem_interrupt_at_look(c.interrupt_look);
        type("u");
        mem_interrupt_at_look(0);
        heap_should_fail = nullptr;
        undo_copies_left = take_back_copies_left = -1;
        EXPECT_EQ(message(), "Not enough memory: the text is part-way undone; u undoes the rest") << c.stop;
        const Text part_way = lines_of(b);
        ASSERT_EQ(part_way.size(), before.size()) << c.stop;
        int undone = 0, changed_still = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_TRUE(part_way[i] == before[i] || part_way[i] == after_change[i]) << c.stop << ", line " << i + 1;
            if (before[i] != after_change[i]) (part_way[i] == before[i] ? undone : changed_still)++;
        }
        if (c.undone >= 0) {
            EXPECT_EQ(undone, c.undone) << c.stop;
        }
        EXPECT_GT(undone, 0) << c.stop;
        EXPECT_GT(changed_still, 0) << c.stop;
        type("u");
        EXPECT_EQ(lines_of(b), before) << c.stop;
        type("u");
        EXPECT_EQ(lines_of(b), part_way) << c.stop;
    }
}

} // namespace
