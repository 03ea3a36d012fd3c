// The window list: splitting, walking, finding, and moving borders.
#include "tests/unit/window_fixture.h"

#include "display/message.h"
#include "display/screen.h"

namespace {

class Windows : public WindowTest {
  protected:
    // Windows of the given heights stacked over one screen, top first, each
    // showing its own buffer of 50 numbered lines.
    std::vector<Window *> stack(const std::vector<int> &heights) {
        int total = 0;
        for (int h : heights) total += h;
        open_screen(total, 60);
        std::vector<Window *> ws{window};
        for (size_t i = 1; i < heights.size(); ++i) {
            // Each window is linked under the last one made, so ws and the list share one order.
            // split_window would halve a height instead of taking the one asked for.
            Window *below = new_window(ws.back(), nullptr);
            below->driver = window->driver;
            below->columns = window->columns;
            ws.push_back(below);
        }
        int first = 0;
        for (size_t i = 0; i < ws.size(); ++i) {
            ws[i]->rows = static_cast<uint32_t>(heights[i]);
            ws[i]->first_row = first;
            ws[i]->last_row = first + heights[i] - 1;
            first += heights[i];
            // show hands the buffer to the fixture, which frees it in close_screen. Only the top
            // window's buffer becomes current_buffer.
            show(numbered_buffer(50), ws[i]);
        }
        redraw_all();
        return ws;
    }

    // The heights from the top, after checking that the windows tile the screen.
    std::vector<int> heights() {
        // Backs up to the top first, since current_window need not be the first in the list.
        Window *w = current_window;
        while (w->prev) w = w->prev;
        std::vector<int> out;
        int next_row = 0;
        for (; w; w = w->next) {
            EXPECT_EQ(w->first_row, next_row);
            EXPECT_EQ(w->last_row, w->first_row + static_cast<int>(w->rows) - 1);
            next_row = w->last_row + 1;
            out.push_back(static_cast<int>(w->rows));
        }
        // The last window must end on the screen's last row, or the stack leaves rows over or runs
        // past it.
        EXPECT_EQ(next_row, console_rows);
        return out;
    }

    void name(Window *w, const char16_t *file) { w->buffer->filename = dup_string(file); }

    // A buffer's name is not its own to free: the editor's commands free it.
    void TearDown() override {
        for (Buffer *b : buffers) {
            free_mem(b->filename);
            b->filename = nullptr;
        }
        WindowTest::TearDown();
    }
};

TEST_F(Windows, SplitGivesTheLowerHalfToTheNewWindow) {
    struct Case {
        int rows;
        bool made;
        int upper, lower;
    } cases[] = {{24, true, 12, 12}, {5, true, 3, 2}, {4, true, 2, 2}, {3, false, 3, 0}};
    // An odd row goes to the upper window, so 5 splits into 3 and 2. A height of 3 is refused, as
    // one half would have a single row, and the window then keeps all three.
    for (const Case &c : cases) {
        open_screen(c.rows, 40);
        Window *lower = split_window(window);
        EXPECT_EQ(lower != nullptr, c.made) << c.rows;
        EXPECT_EQ(window_count, c.made ? 2 : 1) << c.rows;
        EXPECT_EQ(heights(), c.made ? std::vector<int>({c.upper, c.lower}) : std::vector<int>({c.rows})) << c.rows;
        if (lower) {
            EXPECT_EQ(lower->prev, window);
            EXPECT_EQ(window->next, lower);
            EXPECT_EQ(lower->buffer, nullptr);
            EXPECT_EQ(lower->columns, 40u);
        }
        close_screen();
    }
}

TEST_F(Windows, SplitInTheMiddleKeepsScreenOrder) {
    std::vector<Window *> ws = stack({8, 8});
    Window *added = split_window(ws[0]);
    ASSERT_NE(added, nullptr);
    // The new window belongs between the two old ones, not at the end of the list.
    EXPECT_EQ(added->next, ws[1]);
    EXPECT_EQ(ws[1]->prev, added);
    EXPECT_EQ(heights(), std::vector<int>({4, 4, 8}));
}

TEST_F(Windows, NextWindowGoesDownThenBackToTheTop) {
    open_screen(10, 40);
    EXPECT_EQ(next_window(window), window);
    EXPECT_EQ(next_window(nullptr), nullptr);
    close_screen();

    std::vector<Window *> ws = stack({4, 4, 4});
    EXPECT_EQ(next_window(ws[0]), ws[1]);
    EXPECT_EQ(next_window(ws[1]), ws[2]);
    EXPECT_EQ(next_window(ws[2]), ws[0]);
}

TEST_F(Windows, FindWindowWalksInNextWindowOrder) {
    std::vector<Window *> ws = stack({4, 4, 4});
    name(ws[0], u"a.txt");
    name(ws[1], u"b.txt");
    // Two windows now share b.txt, which shows where a search starts: from ws[0] it meets ws[1]
    // first, but from ws[2] it stops at ws[2] itself.
    ws[2]->buffer = ws[1]->buffer;
    EXPECT_EQ(find_window(current_window, u"nothing.txt"), nullptr);
    EXPECT_EQ(find_window(current_window, u"a.txt"), current_window);
    EXPECT_EQ(find_window(ws[0], u"b.txt"), ws[1]);
    EXPECT_EQ(find_window(ws[2], u"b.txt"), ws[2]);
    EXPECT_EQ(find_window(ws[2], u"a.txt"), ws[0]);
    EXPECT_EQ(find_window(ws[0], u"B.TXT"), nullptr);
    EXPECT_EQ(find_window(ws[0], nullptr), nullptr);
    EXPECT_EQ(find_window(nullptr, u"a.txt"), nullptr);
    ws[2]->buffer = nullptr; // it never counted as showing the buffer
}

TEST_F(Windows, MoveBorderPassesTheDemandOnAtMinrows) {
    // n moves the border under the window, down when positive, and moved is the signed distance
    // achieved. Going down 10 from {8, 8, 8}, the neighbour gives 6 and keeps 2, the next gives
    // the other 4, and the top window ends at 18. Asking for 30 yields 12, six from each.
    struct Case {
        const char *what;
        std::vector<int> before;
        int window, n;
        int moved;
        std::vector<int> after;
    } cases[] = {
        {"down within the neighbour's spare rows", {8, 8, 8}, 0, 3, 3, {11, 5, 8}},
        {"down past the neighbour takes from the next", {8, 8, 8}, 0, 10, 10, {18, 2, 4}},
        {"down past everything stops at minrows", {8, 8, 8}, 0, 30, 12, {20, 2, 2}},
        {"up within the window's spare rows", {8, 8, 8}, 1, -4, -4, {8, 4, 12}},
        {"up past the window takes from above", {8, 8, 8}, 1, -10, -10, {4, 2, 18}},
        {"nothing to spare", {2, 2, 2}, 0, 1, 0, {2, 2, 2}},
        {"no window below", {8, 8, 8}, 2, -3, 0, {8, 8, 8}},
    };
    for (const Case &c : cases) {
        std::vector<Window *> ws = stack(c.before);
        EXPECT_EQ(move_border(ws[static_cast<size_t>(c.window)], c.n), c.moved) << c.what;
        EXPECT_EQ(heights(), c.after) << c.what;
        close_screen();
    }
}

TEST_F(Windows, MoveBorderFollowsMinrows) {
    std::vector<Window *> ws = stack({8, 8});
    param_store(P_MINROWS, 5);
    // With five rows as the minimum, the lower window can spare only 3 of the 6 asked for.
    EXPECT_EQ(move_border(ws[0], 6), 3);
    EXPECT_EQ(heights(), std::vector<int>({11, 5}));
}

// The largest demands either way, under every "minrows": a border moves
// at most to the screen's edge and no window is left with fewer than 0 rows.
TEST_F(Windows, MoveBorderAtTheLargestCountsStopsAtTheScreen) {
    struct Case {
        int minrows;
        int window, n;
        std::vector<int> after;
    } cases[] = {
        {2, 0, INT32_MAX, {20, 2, 2}},         {2, 2, INT32_MIN, {8, 8, 8}},
        {2, 1, INT32_MIN, {2, 2, 20}},         {INT32_MIN, 0, INT32_MAX, {24, 0, 0}},
        {INT32_MIN, 1, INT32_MIN, {0, 0, 24}}, {INT32_MAX, 0, INT32_MAX, {8, 8, 8}},
        {INT32_MAX, 1, INT32_MIN, {8, 8, 8}},
    };
    for (const Case &c : cases) {
        std::vector<Window *> ws = stack({8, 8, 8});
        param_store(P_MINROWS, c.minrows);
        move_border(ws[static_cast<size_t>(c.window)], c.n);
        EXPECT_EQ(heights(), c.after) << c.minrows << " " << c.window << " " << c.n;
        param_store(P_MINROWS, 2);
        close_screen();
    }
}

TEST_F(Windows, ResizeGrowsAndShrinksThroughTheNeighbours) {
    // Rows come from below first, then from above: the middle window growing by 10 takes 6 from
    // the bottom and 4 from the top. The bottom window has nothing below, so it trades with the
    // one above. Shrinking by 20 stops once 6 rows are gone.
    struct Case {
        const char *what;
        int window, n;
        std::vector<int> after;
    } cases[] = {
        {"top grows by 10", 0, 10, {18, 2, 4}},
        {"bottom grows from above", 2, 5, {8, 3, 13}},
        {"middle grows from below then above", 1, 10, {4, 18, 2}},
        {"bottom shrinks by 3", 2, -3, {8, 11, 5}},
        {"middle shrinks downwards", 1, -4, {8, 4, 12}},
        {"top shrinks by more than it has", 0, -20, {2, 14, 8}},
    };
    for (const Case &c : cases) {
        std::vector<Window *> ws = stack({8, 8, 8});
        resize_window(ws[static_cast<size_t>(c.window)], c.n);
        EXPECT_EQ(heights(), c.after) << c.what;
        EXPECT_EQ(message_state, 0xffffu) << c.what;
        close_screen();
    }
}

// A window that grows at its top shows lines from further back; one that
// loses rows at its top starts further on.  Both are drawn at once.
TEST_F(Windows, NeighboursKeepTheirTextInPlaceAsBordersMove) {
    std::vector<Window *> ws = stack({8, 8, 8});
    ws[2]->top = line_at(ws[2]->buffer, 10);
    // The cursor moves along with the new top line, so it lies inside the window when the screen
    // is redrawn.
    set_cursor(ws[2], ws[2]->top, 0);
    redraw_all();
    resize_window(ws[1], -3);
    EXPECT_EQ(heights(), std::vector<int>({8, 5, 11}));
    EXPECT_EQ(row(ws[2]->first_row), "7");
    EXPECT_NE(status(ws[1]).find("line 1 of 50"), std::string::npos);

    resize_window(ws[0], 2);
    EXPECT_EQ(heights(), std::vector<int>({10, 3, 11}));
    EXPECT_EQ(row(ws[1]->first_row), "3");
    EXPECT_NE(status(ws[0]).find("line 1 of 50"), std::string::npos);
}

TEST_F(Windows, ResizeThatCannotMoveLeavesTheScreenDrawn) {
    std::vector<Window *> ws = stack({2, 10});
    resize_window(ws[0], -1);
    EXPECT_EQ(heights(), std::vector<int>({2, 10}));
    EXPECT_EQ(message_state, 0xffffu);
    close_screen();

    open_screen(10, 40);
    show(numbered_buffer(3));
    // A lone window has no neighbour to take its rows, so the height stays 10.
    resize_window(window, -3);
    EXPECT_EQ(heights(), std::vector<int>({10}));
}

TEST_F(Windows, AutosplitCountsTheWindows) {
    struct Case {
        int autosplit, windows;
        bool allows;
    } cases[] = {{2, 1, true}, {2, 2, false}, {1, 1, false}, {5, 3, true}, {0, 1, false}};
    // A split is allowed while there are fewer windows than the parameter: 3 under 5 may split, 2
    // under 2 may not, and 0 refuses even a single window.
    for (const Case &c : cases) {
        std::vector<Window *> ws = stack(std::vector<int>(static_cast<size_t>(c.windows), 4));
        param_store(P_AUTOSPLIT, c.autosplit);
        EXPECT_EQ(autosplit_allows(), c.allows) << c.autosplit << " " << c.windows;
        close_screen();
    }
}

TEST_F(Windows, ScreenWindowTakesItsRowsFromTheDriver) {
    open_screen(12, 40);
    EXPECT_EQ(window->rows, 12u);
    // Rows count from 0, so twelve of them end at row 11.
    EXPECT_EQ(window->last_row, 11);
    EXPECT_EQ(window->columns, 40u);
    EXPECT_EQ(window_count, 1);
}

} // namespace
