// The command line: a line wider than its row, the row's view of it, and
// what happens at the most it holds.
#include <gtest/gtest.h>

#include <string>

#include "core/input.h"
#include "tests/unit/window_fixture.h"

class Cmdline : public StartedEditorTest<Cmdline> {
  protected:
    static constexpr int COLUMNS = 20;
    static constexpr int MOST_TYPED = 65535;

    void SetUp() override { start_editor(6, COLUMNS); }

    static void type(const std::string &notation) {
        std::vector<int32_t> keys;
        std::string error;
        ASSERT_TRUE(parse_keys(notation, &keys, &error)) << error;
        for (int32_t k : keys) dispatch_event(InputEvent{EVENT_KEY, k});
    }
    static std::string status() { return mem_row(mem_screen, window->last_row); }
    // The cursor's column, when it waits on the status row.
    static int status_cursor_column() {
        EXPECT_EQ(mem_screen->cursor_row, window->last_row);
        return mem_screen->cursor_col;
    }
    static std::string first_line() { return utf8(buffer->first->text); }
};

// Row after row the end being typed stays in sight, the prompt giving way to
// "<" while the start is hidden; erasing brings the start back.
TEST_F(Cmdline, RowShowsTheEndAndErasingBringsTheStartBack) {
    struct Step {
        const char *keys;
        const char *row;
        int cursor;
    };
    const Step steps[] = {
        {":abcdefghijklmnopqr", ":abcdefghijklmnopqr", 19}, // 18 cells: the row is full
        {"s", "<bcdefghijklmnopqrs", 19},
        {"tu", "<defghijklmnopqrstu", 19},
        {"<BS><BS>", "<bcdefghijklmnopqrs", 19},
        {"<BS>", ":abcdefghijklmnopqr", 19},
        {"<BS>", ":abcdefghijklmnopq", 18},
    };
    for (const Step &s : steps) {
        type(s.keys);
        EXPECT_EQ(status(), s.row) << "after " << s.keys;
        EXPECT_EQ(status_cursor_column(), s.cursor) << "after " << s.keys;
    }
    EXPECT_EQ(mem_screen->beeps, 0);
}

// A character of two cells at the row's left edge is shown whole or not at
// all; at its right edge it stands whole before the cursor.
TEST_F(Cmdline, WideAndControlCharactersAreNeverSplit) {
    const std::string a17(17, 'a'), a16(16, 'a');
    struct Case {
        std::string keys;
        std::string row;
        int cursor;
    };
    const Case cases[] = {
        {":中" + a17, "<" + a17, 18},
        {":中" + a17 + "<BS>", ":中" + a16, 19},
        {":<C-a>" + a17, "<" + a17, 18},
        {":<C-a>" + a17 + "<BS>", ":^A" + a16, 19},
        {":" + a17 + "中", "<" + a16 + "中", 19},
        {":" + a17 + "<C-v><C-b>", "<" + a16 + "^B", 19},
    };
    for (const Case &c : cases) {
        type(c.keys);
        EXPECT_EQ(status(), c.row) << c.keys;
        EXPECT_EQ(status_cursor_column(), c.cursor) << c.keys;
        type("<Esc><BS>");
        EXPECT_EQ(input_state, STATE_NORMAL) << c.keys;
    }
}

// The line holds 65535 characters after its prompt.  The next is refused with
// the alert and a message, and so is the Enter after it: nothing runs until
// the line is edited; then all of it runs.
TEST_F(Cmdline, FullLineRefusesKeysAndDoesNotRunUntilEdited) {
    type("ix<Esc>");
    const std::string command = "s/x/";
    type(":" + command + std::string(MOST_TYPED - command.size(), 'y'));
    EXPECT_EQ(mem_screen->beeps, 0);
    EXPECT_EQ(status(), "<yyyyyyyyyyyyyyyyyy");

    type("y");
    EXPECT_EQ(mem_screen->beeps, 1);
    EXPECT_EQ(status(), "The command line is");
    EXPECT_EQ(utf8(gs_text(&window->message)), "The command line is full (65535 characters)");
    type("<CR>");
    EXPECT_EQ(mem_screen->beeps, 2);
    EXPECT_EQ(status(), "Not run: characters");
    EXPECT_EQ(input_state, STATE_CMDLINE);
    EXPECT_EQ(first_line(), "x");

    type("<BS>");
    EXPECT_EQ(status(), "<yyyyyyyyyyyyyyyyyy");
    type("<CR>");
    EXPECT_EQ(input_state, STATE_NORMAL);
    EXPECT_EQ(first_line(), std::string(MOST_TYPED - command.size() - 1, 'y'));
    EXPECT_EQ(mem_screen->beeps, 2);
}

// Without memory for more, a key is refused as at the limit, and the line
// is not run as it stands.
TEST_F(Cmdline, KeyRefusedWithoutMemoryIsNotRunEither) {
    type("ix<Esc>:s/x/" + std::string(100, 'y'));
    heap_should_fail = [](size_t bytes) { return bytes >= 512; };
    type(std::string(100, 'y'));
    EXPECT_EQ(status(), "Not enough memory!");
    type("<CR>");
    heap_should_fail = nullptr;
    EXPECT_EQ(status(), "Not run: characters");
    EXPECT_EQ(input_state, STATE_CMDLINE);
    EXPECT_EQ(first_line(), "x");
    EXPECT_GE(mem_screen->beeps, 2);
}

// A search and the ":" buffer take the whole line, not the part a row shows.
TEST_F(Cmdline, LongLinesReachSearchAndTheColonBuffer) {
    const std::string b100(100, 'b'), b250(250, 'b');
    type("i" + b100 + "<CR>" + b250 + "c<Esc>gg0");
    type("/" + b250 + "c<CR>");
    EXPECT_EQ(line_number(window->cursor->line), 2u);

    type("Gox<Esc>:s/x/" + std::string(300, 'y') + "/<CR>");
    EXPECT_EQ(utf8(window->cursor->line->text), std::string(300, 'y'));
    type("u");
    EXPECT_EQ(utf8(window->cursor->line->text), "x");
    type("@:");
    EXPECT_EQ(utf8(window->cursor->line->text), std::string(300, 'y'));
}
