// Runs every scenario file (*.scn) of the folders named on the command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/harness/scenario.h"

// Gathers scenario paths from the arguments, walking folders for *.scn and taking a plain file
// whatever its extension. Sorting them makes the run order independent of the directory walk. Each
// text is then parsed and run, failures are printed as they occur, and the totals come last.
int main(int argc, char **argv) {
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; i++) {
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
    for (const auto &path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        Scenario sc;
        std::string error;
        std::string name = path.filename().string();
        // An empty diff means success, so the newline keeps a parse failure non-empty even when
        // error is.
        std::string diff = parse_scenario(name, text.str(), &sc, &error) ? run_scenario(sc) : error + "\n";
        if (diff.empty()) {
            passed++;
        } else {
            failed++;
            std::printf("FAIL %s\n%s\n", name.c_str(), diff.c_str());
        }
    }
    std::printf("scenarios: %d passed, %d failed\n", passed, failed);
    // A run that found no scenario also exits with 1.
    return failed == 0 && passed > 0 ? 0 : 1;
}
