// Scenario files: a start (arguments, screen size, environment, files), the
// keys typed, and what the user must then see.  Each scenario runs in a child
// process of its own, so it starts from fresh program state.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Scenario {
    std::string name;
    std::vector<std::string> args;
    int rows = 25;
    int columns = 80;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::pair<std::string, std::string>> files; // name (its folders are made), bytes
    struct Step {
        std::string keys; // in key notation
        int rows = 0;     // a change of the screen's size, when not 0
        int columns = 0;
        bool told = true; // false: the editor is not told, as by a console that sends no event
        // Keys typed while this step's keys are handled: they wait in the
        // console from its start, for a long command to find (a Ctrl-C),
        // and what is left of them is handled after the step's keys.
        std::string during;
    };
    std::vector<Step> steps;
    std::string expect_exit = "running";                  // a number, or "running"
    std::vector<std::pair<int, std::string>> expect_rows; // 1-based row, text
    std::vector<std::pair<std::string, std::string>> expect_files;
    std::string expect_stdout;
    bool check_stdout = false;
    int expect_cursor_row = 0; // 1-based; 0 when not checked
    int expect_cursor_col = 0;
    int expect_beeps = -1;
};

// Parses a scenario; false with a message in error when the text is malformed.
bool parse_scenario(const std::string &name, const std::string &text, Scenario *out, std::string *error);
// Runs it and answers the differences from what was expected (empty: passed).
std::string run_scenario(const Scenario &scenario);

// How keys reach the editor: each alone, the editor done with it before the
// next comes; or typed ahead, every key of a "keys" line waiting in the
// console while the ones before it are handled (a <Wait> still pauses).
enum KeyPace { KEYS_ALONE, KEYS_AHEAD };

struct ScenarioRun {
    std::string diff; // the differences from what was expected, empty when none
    // What the user is left with: while the editor runs, every cell with its
    // colours, the cursor and the bells; how it ended, its output, the files
    // the scenario expects.
    std::string seen;
    long long chars_drawn;
    long long cursor_moves;
};
ScenarioRun run_scenario_paced(const Scenario &scenario, KeyPace pace);
