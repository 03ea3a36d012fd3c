// Screens of every small size, down to one cell: an ex command typed on the
// status row still runs, however little of it the row can show.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/scenario.h"

namespace {

Scenario small_screen(int columns, int rows, const std::string &keys) {
    std::string text = "args: f\nsize: " + std::to_string(columns) + "x" + std::to_string(rows) +
                       "\nfile: f\n|one\n|two\nkeys: " + keys + "\nexit: 0\n";
    Scenario sc;
    std::string error;
    EXPECT_TRUE(parse_scenario("small screen", text, &sc, &error)) << error;
    return sc;
}

TEST(SmallScreens, EverySizeRunsAnExCommand) {
    const char *const sessions[] = {
        ":q!<CR>",                 // as started
        "x:q!<CR>",                // a change to throw away
        ":set ts=4<CR>:q!<CR>",    // a command that stays, then the one that leaves
        "x:w<CR>:q<CR>",           // written, then left
        ":split<CR>:q!<CR>:q!<CR>" // a second window on a screen with no room for one
    };
    for (int rows = 1; rows <= 4; rows++)
        for (int columns = 1; columns <= 30; columns++)
            for (const char *keys : sessions) {
                std::string diff = run_scenario(small_screen(columns, rows, keys));
                EXPECT_EQ(diff, "") << columns << "x" << rows << " " << keys;
            }
    for (const char *keys : sessions)
        for (int columns : {80, 200})
            EXPECT_EQ(run_scenario(small_screen(columns, 2, keys)), "") << columns << " " << keys;
}

} // namespace
