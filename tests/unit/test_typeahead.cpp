// Keys typed ahead: while the next key is already there the screen waits,
// and a burst ends in one update that leaves the screen the keys typed one
// at a time leave, for far less output.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/scenario.h"

namespace {

std::string hundred_lines() {
    std::string text;
    for (int i = 1; i <= 100; i++) text += "|line " + std::to_string(i) + " of the file\n";
    return text;
}

struct Case {
    const char *what;
    std::string keys;
    std::string expect; // scenario lines: rows and cursor
    int saving;         // what typing ahead draws, at most this share of what typing alone does
};

Scenario scenario_of(const std::string &file, const std::string &keys, const std::string &expect) {
    std::string text = "args: f\nsize: 40x10\nfile: f\n" + file + (keys.empty() ? "" : "keys: " + keys + "\n") + expect;
    Scenario sc;
    std::string error;
    EXPECT_TRUE(parse_scenario("typed ahead", text, &sc, &error)) << error;
    return sc;
}

long long drawn(const ScenarioRun &run) { return run.chars_drawn + run.cursor_moves; }

TEST(TypedAhead, BurstLeavesTheScreenOfKeysTypedAloneForFarLessOutput) {
    const Case cases[] = {
        {"characters typed before the text of a line", "Iabcdefghij<Esc>",
         "row 1: abcdefghijline 1 of the file\nrow 2: line 2 of the file\ncursor: 1,10\n", 5},
        {"characters typed at the end of a line", "A and more<Esc>",
         "row 1: line 1 of the file and more\nrow 2: line 2 of the file\ncursor: 1,27\n", 2},
        {"the cursor taken past the window's end", std::string(40, 'j'),
         "row 1: line 34 of the file\nrow 8: line 41 of the file\ncursor: 8,1\n", 4},
        {"a message shown during the burst stays on the status row", "10yyjjj",
         "row 1: line 1 of the file\nrow 9: 10 lines yanked\ncursor: 4,1\n", 1},
        {"a listing asked for at the end of a burst is on the screen", "jjj:set all<CR>",
         "row 1: Parameters:\nrow 2:    noautoindent\nrow 9: [More]\ncursor: 9,8\n", 1},
        {"a command line being typed keeps the cursor at its end", "jjjx:s/in",
         "row 4: ine 4 of the file\nrow 9: :s/in\ncursor: 9,6\n", 1},
    };
    std::string file = hundred_lines();
    ScenarioRun start = run_scenario_paced(scenario_of(file, "", ""), KEYS_ALONE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scenario sc = scenario_of(file, c.keys, c.expect);
        ScenarioRun alone = run_scenario_paced(sc, KEYS_ALONE);
        ScenarioRun ahead = run_scenario_paced(sc, KEYS_AHEAD);
        EXPECT_EQ(alone.diff, "");
        EXPECT_EQ(ahead.diff, "");
        EXPECT_EQ(ahead.seen, alone.seen);
        long long by_keys_alone = drawn(alone) - drawn(start);
        long long by_keys_ahead = drawn(ahead) - drawn(start);
        EXPECT_LE(by_keys_ahead * c.saving, by_keys_alone) << by_keys_ahead << " against " << by_keys_alone;
    }
}

} // namespace
