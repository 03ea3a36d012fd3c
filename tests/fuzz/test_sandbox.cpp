// The sandbox around the fuzz targets, with the ex target in it: whatever
// names the command lines give, nothing lands where libFuzzer saves what it
// finds, while libFuzzer's own save of the input at work still does, mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/fuzz/sandbox.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The options as libFuzzer takes them back.
std::vector<std::string> initialize(std::vector<std::string> options) {
    std::vector<char *> argv;
    for (std::string &o : options) argv.push_back(o.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(options.size());
    char **given = argv.data();
    LLVMFuzzerInitialize(&argc, &given);
    return std::vector<std::string>(given, given + argc);
}

int run_input(const std::string &input) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

// A save as libFuzzer's makes it.
struct Save {
    std::string path;
    bool made;
};

void save_all(void *arg) {
    for (Save &s : *static_cast<std::vector<Save> *>(arg)) {
        FILE *f = std::fopen(s.path.c_str(), "wb");
        s.made = f != nullptr;
        if (f) std::fclose(f);
    }
}

class FuzzArtifacts : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/qom-artifacts-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(name, resolved), nullptr);
        dir = resolved;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR *d = opendir(dir.c_str());
        if (!d) return names;
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saves made while the editor runs with writes refused, as they are
    // through the ex target's commands; which of them were made.
    std::vector<std::string> save_during_run(const std::string &input, const std::vector<std::string> &paths) {
        std::vector<Save> saves;
        for (const std::string &p : paths) saves.push_back({p, false});
        sandbox_input(reinterpret_cast<const uint8_t *>(input.data()), input.size());
        sandbox_allow_writes(false);
        EXPECT_TRUE(sandbox_run(save_all, &saves));
        sandbox_allow_writes(true);
        std::vector<std::string> made;
        for (const Save &s : saves)
            if (s.made) made.push_back(s.path.substr(dir.size() + 1));
        return made;
    }

    std::string dir;
};

// The fuzzer learns the prefix from the sandbox's own comparisons and types
// it back in command lines, as it did within seconds.
TEST_F(FuzzArtifacts, EditorWritesNothingThere) {
    initialize({"fuzz_ex", "-artifact_prefix=" + dir + "/"});
    const std::string input = "w! " + dir + "/d\n" + "1,3w! " + dir + "/.d\n" + "w >> " + dir + "/e\n" + "w " + dir +
                              "/crash-0000000000000000000000000000000000000000\n" + "w " + dir + "/\n";
    EXPECT_EQ(run_input(input), 0);
    EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(FuzzArtifacts, FuzzerSavesTheInputAtWork) {
    initialize({"fuzz_ex", "-artifact_prefix=" + dir + "/"});
    // The names hold the inputs' SHA-1 (the second is padded into a block
    // of its own).
    const std::string input = "abc", hash = "a9993e364706816aba3e25717850c26c9cd0d89d";
    const std::string longer = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                      longer_hash = "84983e441c3bd26ebaae4aa1f95129e5e54670f1";
    const std::vector<std::string> saved = {"crash-" + hash, "oom-" + hash, "timeout-" + hash};
    const std::vector<std::string> refused = {"crash-" + longer_hash, hash, "crash-" + hash + "0", "crash-",
                                              "slow-" + hash};
    std::vector<std::string> paths;
    for (const auto &list : {saved, refused})
        for (const std::string &name : list) paths.push_back(dir + "/" + name);
    EXPECT_EQ(save_during_run(input, paths), saved);
    EXPECT_EQ(save_during_run(longer, {dir + "/leak-" + longer_hash, dir + "/leak-" + hash}),
              std::vector<std::string>{"leak-" + longer_hash});
    EXPECT_EQ(files(),
              (std::vector<std::string>{"crash-" + hash, "leak-" + longer_hash, "oom-" + hash, "timeout-" + hash}));
}

// -minimize_crash gives its helpers an exact name, which holds the SHA-1 of
// the first input, not of the one at work.
TEST_F(FuzzArtifacts, FuzzerSavesUnderTheExactNameGiven) {
    initialize({"fuzz_ex", "-artifact_prefix=" + dir + "/", "-exact_artifact_path=" + dir + "/min"});
    EXPECT_EQ(
        save_during_run("abc", {dir + "/min", dir + "/min2", dir + "/crash-a9993e364706816aba3e25717850c26c9cd0d89d"}),
        std::vector<std::string>{"min"});
    EXPECT_EQ(files(), std::vector<std::string>{"min"});
}

// The current directory becomes the private folder at the first input,
// after which libFuzzer still reads seeds and saves inputs.
TEST(FuzzerOptions, PathsStayWhereTheyWereGiven) {
    char buffer[PATH_MAX];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    const std::string here = buffer;
    const std::vector<std::string> given = {"build/fuzz_ex", "corpus/ex",     "/seeds",
                                            "-max_len=4096", "-dict=ex.dict", "-exact_artifact_path=/x/min"};
    EXPECT_EQ(initialize(given),
              (std::vector<std::string>{"build/fuzz_ex", here + "/corpus/ex", "/seeds", "-max_len=4096",
                                        "-dict=" + here + "/ex.dict", "-exact_artifact_path=/x/min",
                                        "-artifact_prefix=" + here + "/"}));
    EXPECT_EQ(initialize({"fuzz_ex", "-artifact_prefix=found/"}),
              (std::vector<std::string>{"fuzz_ex", "-artifact_prefix=" + here + "/found/"}));
}

} // namespace
