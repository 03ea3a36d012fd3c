// Where the cells of lines fall once their measures are kept: the cursor
// stands on the cell that shows its character however the text, the
// settings and the window's width changed since the line was measured.
#include "tests/unit/window_fixture.h"

#include "display/cursor.h"
#include "display/resize.h"
#include "display/screen.h"
#include "text/marks.h"

namespace {

// About 13,000 characters, more than three of the stretches a measure keeps
// marks for: letters, a tab in every 50, a wide character in every 300 and
// a control character in every 700.
std::u16string long_text() {
    std::u16string t;
    for (int i = 0; i < 13000; i++) {
        if (i % 700 == 699)
            t += u'\x01';
        else if (i % 300 == 299)
            t += u'一';
        else if (i % 50 == 49)
            t += u'\t';
        else
            t += static_cast<char16_t>(u'a' + i % 26);
    }
    return t;
}

class Layout : public EditingTest {
  protected:
    // The largest screen the in-memory console has, so that the whole line
    // shows at once.
    void SetUp() override {
        open_screen(MEM_MAX_ROWS - 1, MEM_MAX_COLUMNS);
        // In insert mode the cursor stands on the first cell of a tab.
        input_state = STATE_INSERT;
        b = make_buffer({long_text(), u"next"});
        show(b);
    }

    // The first cell of a character's form; the line's end shows a blank,
    // or the '$' of list mode.
    static char16_t first_cell(char16_t c) {
        if (c == 0) return param_value(P_LIST) ? u'$' : u' ';
        const char16_t *form;
        CharDisplay(c, &form, 0);
        return form[0];
    }

    // Draws the window, puts the cursor on characters near the ends of the
    // stretches and on the line's end, and answers where the cell under the
    // cursor shows something else.
    std::string misplaced() {
        Line *line = b->first;
        redraw_window(window);
        int32_t length = static_cast<int32_t>(wstr_len(line->text));
        std::string out;
        for (int32_t index : {0, 1, 49, 50, 4095, 4096, 4097, 8191, 8192, 8193, 12287, 12288, length - 1, length}) {
            if (index > length) continue;
            set_cursor(window, line, index);
            compute_cursor(window);
            char16_t shown = mem_screen->cells[window->first_row + window->cursor_row][window->cursor_col];
            if (shown == first_cell(line->text[index])) continue;
            out += ' ';
            out += std::to_string(index);
        }
        return out;
    }

    Buffer *b = nullptr;
};

TEST_F(Layout, CursorStandsOnItsCharacterUnderEachSetting) {
    struct Case {
        const char *what;
        int tabstop, list, number, cchars;
    } cases[] = {
        {"as started", 8, 0, 0, 0},       {"tabstop 3", 3, 0, 0, 0},          {"list", 3, 1, 0, 0},
        {"numbered", 3, 1, 1, 0},         {"control characters", 3, 1, 1, 1}, {"tabstop 8 again", 8, 0, 1, 1},
        {"as started again", 8, 0, 0, 0},
    };
    for (const Case &c : cases) {
        param_store(P_TABSTOP, c.tabstop);
        param_store(P_LIST, c.list);
        param_store(P_NUMBER, c.number);
        param_store(P_CCHARS, c.cchars);
        EXPECT_EQ(misplaced(), "") << c.what;
    }
}

TEST_F(Layout, CursorStandsOnItsCharacterAfterEachChange) {
    struct Case {
        const char *what;
        int32_t start, count;
        const char16_t *text;
    } cases[] = {
        {"a tab before everything", 0, 0, u"\t"},
        {"three characters out before the second stretch", 4090, 3, u""},
        {"a wide character for a letter at the third", 8192, 1, u"中"},
        {"a control character near the end", 12290, 0, u"\x02"},
        {"the first stretch cut short", 100, 4000, u""},
    };
    ASSERT_EQ(misplaced(), "");
    for (const Case &c : cases) {
        replace_text(window, b->first, c.start, c.count, c.text);
        EXPECT_EQ(misplaced(), "") << c.what;
    }
}

TEST_F(Layout, CursorStandsOnItsCharacterInANarrowerWindow) {
    ASSERT_EQ(misplaced(), "");
    mem_screen->width = 200;
    screen_resized();
    ASSERT_EQ(window->columns, 200u);
    EXPECT_EQ(misplaced(), "");
}

// A line of long_text() and a plain tail, in a window of 3 columns and 9
// text rows, so that the window shows a slice of it around the cursor.
class NarrowLayout : public EditingTest {
  protected:
    void SetUp() override {
        open_screen(10, 3);
        input_state = STATE_INSERT;
        std::u16string tail;
        for (int i = 0; i < 6000; i++) tail += static_cast<char16_t>(u'a' + i % 26);
        b = make_buffer({long_text() + tail});
        show(b);
    }

    // What the window shows with the cursor at index, drawn from what the
    // measure kept; "!" when the cell under the cursor shows another
    // character than the cursor's.
    std::string slice_at(int32_t index) {
        set_cursor(window, b->first, index);
        keep_cursor_visible(window);
        redraw_window(window);
        compute_cursor(window);
        std::string out;
        for (int r = 0; r < 9; r++) out += row(r) + "|";
        char16_t shown = mem_screen->cells[window->first_row + window->cursor_row][window->cursor_col];
        char16_t c = b->first->text[index];
        const char16_t *form = &c;
        if (c) CharDisplay(c, &form, 0);
        if (shown != (c ? form[0] : u' ')) out += "!";
        return out + std::to_string(line_rows(window, b->first));
    }

    // The same once the line is measured anew: a tab stop set and set back
    // makes every measure stale.
    std::string slice_measured_anew(int32_t index) {
        param_store(P_TABSTOP, 4);
        line_rows(window, b->first);
        param_store(P_TABSTOP, 8);
        return slice_at(index);
    }

    // Each change is followed at once by a look at the line, which brings
    // its measure up to date from the change on instead of measuring it anew.
    void check_changes() {
        struct Case {
            const char *what;
            int32_t start, count; // start -1: the line's end
            const char16_t *text;
        } cases[] = {
            {"a letter into the plain tail", 15000, 0, u"q"},
            {"letters out of the plain tail", 17500, 40, u""},
            {"a tab into the plain tail", 17021, 0, u"\t"},
            {"the letter before that tab out", 17020, 1, u""},
            {"that tab out again", 17020, 1, u""},
            {"a wide character out before the last tabs", 12899, 1, u""},
            {"letters across the plain tail's start", 12990, 30, u"xy"},
            {"a wide character near the start", 5, 0, u"中"},
            {"letters appended at the end", -1, 0, u"end"},
            {"all but the first stretch cut", 4000, 20000, u""},
        };
        for (const Case &c : cases) {
            int32_t start = c.start < 0 ? static_cast<int32_t>(wstr_len(b->first->text)) : c.start;
            replace_text(window, b->first, start, c.count, c.text);
            int32_t length = static_cast<int32_t>(wstr_len(b->first->text));
            std::vector<int32_t> indices;
            for (int32_t index : {0, 4096, 16384, start - 1, start, start + 1, 12990, length - 1, length})
                if (index >= 0 && index <= length) indices.push_back(index);
            // Index 0 comes first: the slice starts there whatever the one
            // before, so that both rounds move through the same slices.
            std::vector<std::string> kept;
            for (int32_t index : indices) kept.push_back(slice_at(index));
            for (size_t k = 0; k < indices.size(); k++) {
                std::string anew = slice_measured_anew(indices[k]);
                EXPECT_EQ(kept[k], anew) << c.what << " at " << indices[k];
                EXPECT_EQ(anew.find('!'), std::string::npos) << c.what << " at " << indices[k];
            }
        }
    }

    Buffer *b = nullptr;
};

TEST_F(NarrowLayout, ChangedLineShowsAsIfMeasuredAnew) { check_changes(); }

// The number takes the whole first row of each line.
TEST_F(NarrowLayout, ChangedNumberedLineShowsAsIfMeasuredAnew) {
    param_store(P_NUMBER, 1);
    check_changes();
}

// In a window of one column an empty line still takes its row, whether it
// was measured empty or emptied by a change.
TEST_F(NarrowLayout, EmptyLineTakesARowInOneColumn) {
    close_screen();
    open_screen(8, 1);
    b = make_buffer({u"", u"ab", u"cd"});
    show(b);
    replace_text(window, line_at(b, 3), 0, 2, u"");
    EXPECT_EQ(line_rows(window, line_at(b, 1)), 1);
    EXPECT_EQ(line_rows(window, line_at(b, 3)), 1);
    redraw_window(window);
    std::string rows;
    for (int r = 0; r < 5; r++) rows += row(r) + "|";
    EXPECT_EQ(rows, "|a|b||~|");
}

// The record of a line taken out and freed is the first the pool gives back.
TEST(LayoutRecords, ALineMadeInAFreedRecordIsMeasuredAnew) {
    Window *w = open_mem_screen(10, 20);
    Buffer *b = make_buffer({std::u16string(50, u'x'), u"next"});
    attach_buffer(w, b);
    current_buffer = b;
    Line *next = line_at(b, 2);
    set_cursor(w, next, 0);
    compute_cursor(w);
    ASSERT_EQ(w->cursor_row, 3);
    Line *taken = nullptr, *none = nullptr;
    ASSERT_TRUE(splice_lines(b, b->head, next, nullptr, &taken));
    free_lines(taken);
    Line *made = new_line(3);
    wstr_copy(made->text, u"ab");
    ASSERT_TRUE(splice_lines(b, b->head, next, made, &none));
    ASSERT_EQ(made, taken);
    w->top = b->first;
    redraw_window(w);
    compute_cursor(w);
    EXPECT_EQ(mem_row(mem_screen, 0), "ab");
    EXPECT_EQ(mem_row(mem_screen, 1), "next");
    EXPECT_EQ(w->cursor_row, 1);
    EXPECT_EQ(mem_screen->cells[w->cursor_row][w->cursor_col], u'n');
    close_all_windows();
}

} // namespace
