// The Windows console layer's decisions about the screen buffer it draws in
// and how long a key wait sleeps before it looks at the window again.
#include <gtest/gtest.h>

#include "console/screenshape.h"

namespace {

// Buffer columns x rows, and the window's edges inclusive.
constexpr ConsoleShape TALL = {120, 9001, 0, 8971, 119, 9000}; // a current console after some output
constexpr ConsoleShape TALL_AT_TOP = {120, 9001, 0, 0, 119, 29};
constexpr ConsoleShape FITTING = {80, 25, 0, 0, 79, 24};
constexpr ConsoleShape WIDE = {200, 30, 40, 0, 159, 29}; // scrolled sideways
constexpr ConsoleShape SHRUNK = {120, 30, 0, 0, 99, 19}; // the window made smaller under the buffer
constexpr ConsoleShape SCROLLED = {120, 30, 0, 10, 119, 29};

} // namespace

TEST(ScreenShape, RowsAndColumnsAreTheWindowsLessItsLastRow) {
    struct Case {
        ConsoleShape shape;
        int rows, columns;
    } const cases[] = {
        {TALL, 29, 120},
        {TALL_AT_TOP, 29, 120},
        {FITTING, 24, 80},
        {{80, 300, 0, 0, 79, 299}, 299, 80}, // a buffer that is all window is used whole
        {WIDE, 29, 120},
        {SHRUNK, 19, 100},
        {{10, 1, 0, 0, 9, 0}, 1, 10}, // a window of one row is all the editor has
    };
    for (const Case &c : cases) {
        int rows = -1, columns = -1;
        shape_measure(c.shape, &rows, &columns);
        EXPECT_EQ(rows, c.rows) << c.shape.buffer_columns << "x" << c.shape.buffer_rows;
        EXPECT_EQ(columns, c.columns) << c.shape.buffer_columns << "x" << c.shape.buffer_rows;
    }
}

// The user's buffer is never drawn in, even one just the window's size (a
// pseudo console's, Wine's): the file's text would stay on the user's screen.
TEST(ScreenShape, EveryUsersBufferGivesWayToTheEditorsOwn) {
    struct Case {
        ConsoleShape shape;
        bool own;
        ScreenAction action;
    } const cases[] = {
        {TALL, false, SCREEN_TAKE_OWN},   {TALL_AT_TOP, false, SCREEN_TAKE_OWN},
        {WIDE, false, SCREEN_TAKE_OWN},   {FITTING, false, SCREEN_TAKE_OWN},
        {SHRUNK, false, SCREEN_TAKE_OWN}, {{1, 1, 0, 0, 0, 0}, false, SCREEN_TAKE_OWN},
        {FITTING, true, SCREEN_KEEP},     {SHRUNK, true, SCREEN_FIT_OWN},
        {SCROLLED, true, SCREEN_FIT_OWN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(screen_action(c.shape, c.own), c.action)
            << c.shape.buffer_columns << "x" << c.shape.buffer_rows << " own " << c.own;
}

// The console window resized while the editor's buffer was shown keeps its
// new size when the user's comes back; the user's cursor stays in view and
// the buffer loses no row.
TEST(ScreenShape, UsersBufferComesBackInTheWindowsSizeNow) {
    struct Case {
        const char *what;
        ConsoleShape user;
        int cursor_row, cursor_column, columns, rows;
        ConsoleShape back;
    } const cases[] = {
        {"same size", TALL_AT_TOP, 5, 0, 120, 30, TALL_AT_TOP},
        {"same size, scrolled", TALL, 9000, 0, 120, 30, TALL},
        {"fewer rows, cursor near the top", TALL_AT_TOP, 5, 0, 120, 20, {120, 9001, 0, 0, 119, 19}},
        {"fewer rows, cursor on the last", TALL, 9000, 0, 120, 20, {120, 9001, 0, 8981, 119, 9000}},
        {"more rows at the buffer's end", TALL, 9000, 0, 120, 40, {120, 9001, 0, 8961, 119, 9000}},
        {"more rows below the cursor", TALL_AT_TOP, 5, 0, 120, 40, {120, 9001, 0, 0, 119, 39}},
        {"all window, grown", FITTING, 24, 0, 100, 30, {100, 30, 0, 0, 99, 29}},
        {"all window, fewer rows", FITTING, 24, 0, 80, 20, {80, 25, 0, 5, 79, 24}},
        {"all window, fewer rows, cursor at the top", FITTING, 3, 0, 80, 20, {80, 25, 0, 0, 79, 19}},
        {"narrower, cursor to the right", WIDE, 10, 150, 100, 30, {200, 30, 51, 0, 150, 29}},
        {"narrower, cursor to the left", WIDE, 10, 50, 100, 30, {200, 30, 40, 0, 139, 29}},
        {"wider than the buffer", WIDE, 10, 50, 250, 30, {250, 30, 0, 0, 249, 29}},
        {"no cells", FITTING, 0, 0, 0, -2, {80, 25, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        ConsoleShape got = shape_given_back(c.user, c.cursor_row, c.cursor_column, c.columns, c.rows);
        EXPECT_EQ(got.buffer_columns, c.back.buffer_columns) << c.what;
        EXPECT_EQ(got.buffer_rows, c.back.buffer_rows) << c.what;
        EXPECT_EQ(got.left, c.back.left) << c.what;
        EXPECT_EQ(got.top, c.back.top) << c.what;
        EXPECT_EQ(got.right, c.back.right) << c.what;
        EXPECT_EQ(got.bottom, c.back.bottom) << c.what;
    }
}

TEST(ScreenShape, FittedBufferIsTheWindowFromItsOrigin) {
    for (const ConsoleShape &shape : {TALL, WIDE, SHRUNK, SCROLLED, FITTING}) {
        ConsoleShape fitted = shape_fitted(shape_window_columns(shape), shape_window_rows(shape));
        EXPECT_EQ(fitted.left, 0);
        EXPECT_EQ(fitted.top, 0);
        EXPECT_EQ(fitted.buffer_columns, shape_window_columns(shape));
        EXPECT_EQ(fitted.buffer_rows, shape_window_rows(shape));
        EXPECT_EQ(screen_action(fitted, true), SCREEN_KEEP);
        int rows, columns, want_rows, want_columns;
        shape_measure(fitted, &rows, &columns);
        shape_measure(shape, &want_rows, &want_columns);
        EXPECT_EQ(rows, want_rows);
        EXPECT_EQ(columns, want_columns);
    }
    // The console has no buffer of no cells.
    ConsoleShape least = shape_fitted(0, -3);
    EXPECT_EQ(least.buffer_columns, 1);
    EXPECT_EQ(least.buffer_rows, 1);
    EXPECT_EQ(least.right, 0);
    EXPECT_EQ(least.bottom, 0);
}

TEST(KeyWaitSlice, LooksAtTheWindowOftenAndNeverWaitsPastTheTimeout) {
    struct Case {
        int32_t timeout;
        uint64_t waited;
        int32_t slice;
    } const cases[] = {
        {0, 0, SCREEN_POLL_MS},
        {0, 100000, SCREEN_POLL_MS}, // no limit: only the poll
        {200, 0, 200},
        {200, 150, 50},
        {200, 200, -1},
        {200, 5000, -1},
        {1000, 0, SCREEN_POLL_MS},
        {1000, 900, 100},
        {1, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(key_wait_slice(c.timeout, c.waited), c.slice) << c.timeout << " after " << c.waited;

    // Slept slice after slice, every other one cut short by an event that is
    // no key (the mouse, a size event), the wait still ends at the time-out.
    for (int32_t timeout : {1, 200, 249, 250, 251, 1000, 60000}) {
        uint64_t waited = 0;
        int slices = 0;
        for (int32_t slice = key_wait_slice(timeout, waited); slice >= 0; slice = key_wait_slice(timeout, waited)) {
            EXPECT_GT(slice, 0);
            EXPECT_LE(slice, SCREEN_POLL_MS);
            waited += static_cast<uint64_t>(slices++ % 2 ? (slice + 1) / 2 : slice);
            if (slices > 2000) break;
        }
        EXPECT_EQ(waited, static_cast<uint64_t>(timeout));
    }
}
