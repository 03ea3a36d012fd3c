// Runs every scenario file (*.scn) of the folders named on the command line.
//
// With --typed-ahead each scenario runs twice, its keys typed alone and then
// typed ahead, and must pass both ways and leave the user the same: keys
// that arrive together may be drawn together, never drawn differently.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/harness/scenario.h"

namespace {

struct Totals {
    long long alone = 0;
    long long ahead = 0;
};

std::string run_both_ways(const Scenario &sc, Totals *totals) {
    ScenarioRun alone = run_scenario_paced(sc, KEYS_ALONE);
    ScenarioRun ahead = run_scenario_paced(sc, KEYS_AHEAD);
    totals->alone += alone.chars_drawn + alone.cursor_moves;
    totals->ahead += ahead.chars_drawn + ahead.cursor_moves;
    std::string diff = alone.diff;
    if (ahead.diff != alone.diff) diff += "typed ahead:\n" + ahead.diff;
    if (alone.seen != ahead.seen)
        diff += "typed ahead, the user sees otherwise; typed alone:\n" + alone.seen + "typed ahead:\n" + ahead.seen;
    return diff;
}

} // namespace

int main(int argc, char **argv) {
    bool both_ways = false;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--typed-ahead") == 0) {
            both_ways = true;
            continue;
        }
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(p))
                if (entry.path().extension() == ".scn") paths.push_back(entry.path());
        } else {
            paths.push_back(p);
        }
    }
    std::sort(paths.begin(), paths.end());
    int passed = 0, failed = 0;
    Totals totals;
    for (const auto &path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        Scenario sc;
        std::string error;
        std::string name = path.filename().string();
        std::string diff;
        if (!parse_scenario(name, text.str(), &sc, &error))
            diff = error + "\n";
        else
            diff = both_ways ? run_both_ways(sc, &totals) : run_scenario(sc);
        if (diff.empty()) {
            passed++;
        } else {
            failed++;
            std::printf("FAIL %s\n%s\n", name.c_str(), diff.c_str());
        }
    }
    std::printf("scenarios: %d passed, %d failed\n", passed, failed);
    if (both_ways)
        std::printf("characters drawn and cursor moves: %lld typed alone, %lld typed ahead\n", totals.alone,
                    totals.ahead);
    return failed == 0 && passed > 0 ? 0 : 1;
}
