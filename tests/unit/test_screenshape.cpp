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

TEST(ScreenShape, OwnBufferOnlyWhenTheUsersIsLargerThanItsWindow) {
    struct Case {
        ConsoleShape shape;
        bool own;
        ScreenAction action;
    } const cases[] = {
        {TALL, false, SCREEN_TAKE_OWN},   {TALL_AT_TOP, false, SCREEN_TAKE_OWN}, {WIDE, false, SCREEN_TAKE_OWN},
        {FITTING, false, SCREEN_KEEP}, // drawn in as it is, as before
        {FITTING, true, SCREEN_KEEP},     {SHRUNK, true, SCREEN_FIT_OWN},        {SCROLLED, true, SCREEN_FIT_OWN},
        {SHRUNK, false, SCREEN_TAKE_OWN}, // the user's buffer stopped fitting while drawn in
    };
    for (const Case &c : cases)
        EXPECT_EQ(screen_action(c.shape, c.own), c.action)
            << c.shape.buffer_columns << "x" << c.shape.buffer_rows << " own " << c.own;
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
