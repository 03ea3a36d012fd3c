// How windows share the rows of a screen that changed size.
#include <gtest/gtest.h>

#include <vector>

#include "display/resize.h"

TEST(ShareRows, BottomWindowGainsOrGivesFirst) {
    struct Case {
        std::vector<int> before;
        int total;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{24}, 30, {30}},          // one window takes the whole screen
        {{12, 12}, 30, {12, 18}},  // growth goes to the bottom window
        {{12, 12}, 20, {12, 8}},   // so does shrinking
        {{12, 12}, 6, {4, 2}},     // no window below 2 rows while possible
        {{8, 8, 8}, 5, {2, 2, 1}}, // then below 2, again from the bottom
        {{8, 8, 8}, 2, {1, 1, 0}}, // a screen too small for every status row
        {{8, 8}, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<int> rows = c.before;
        share_rows(rows.data(), static_cast<int>(rows.size()), c.total);
        EXPECT_EQ(rows, c.after) << "total " << c.total;
        int sum = 0;
        for (int r : rows) sum += r;
        EXPECT_EQ(sum, c.total);
    }
}
