// How windows share the rows of a screen that changed size.
#include <gtest/gtest.h>

#include <vector>

#include "display/resize.h"

TEST(ShareRows, InProportionAboveTheFloors) {
    struct Case {
        std::vector<int> shares;
        int total, current, minimum;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {{24}, 30, 0, 2, {30}},                // one window takes the whole screen
        {{12, 12}, 30, 0, 2, {15, 15}},        // growth in proportion
        {{12, 12}, 20, 1, 2, {10, 10}},        // and so is shrinking
        {{12, 12}, 25, 0, 2, {13, 12}},        // a row left by rounding goes to the current window
        {{12, 12}, 25, 1, 2, {12, 13}},        //
        {{5, 7, 12}, 12, 2, 2, {3, 3, 6}},     // the largest fraction first (2.5, 3.5, 6)
        {{20, 4}, 24, 0, 2, {20, 4}},          // the shares' own total gives them back
        {{20, 4}, 8, 0, 2, {6, 2}},            // none below the floor while the rest shares
        {{16, 4, 4}, 8, 1, 2, {4, 2, 2}},      //
        {{20, 4}, 24, 0, 5, {19, 5}},          // "minrows" raised since the shares were taken
        {{1, 23}, 48, 0, 0, {2, 46}},          // the current window keeps a text row
        {{0, 0}, 10, 0, 2, {5, 5}},            // no shares at all: alike
        {{0, 12}, 12, 1, 2, {2, 10}},          // a window that had no rows gets its floor
        {{12, 12}, 2, 0, 2, {2, 0}},           // too small: the current window first,
        {{12, 12}, 2, 1, 2, {0, 2}},           //
        {{8, 8, 8}, 5, 1, 2, {2, 2, 1}},       // then a status row each from the top, then more
        {{8, 8, 8}, 3, 2, 2, {1, 0, 2}},       //
        {{8, 8, 8}, 1, 0, 2, {1, 0, 0}},       //
        {{8, 8}, 0, 0, 2, {0, 0}},             //
        {{3, 3, 3, 3}, 7, 0, 2, {2, 2, 2, 1}}, //
    };
    for (const Case &c : cases) {
        std::vector<int> rows(c.shares.size(), -1);
        share_rows(c.shares.data(), rows.data(), static_cast<int>(rows.size()), c.total, c.current, c.minimum);
        EXPECT_EQ(rows, c.rows) << "total " << c.total << ", current " << c.current;
    }
}
