// Which names stand for one file, and what counts as a file changed since
// it was looked at: what the write checks and the one buffer a file gets
// rest on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "console/locale.h"
#include "files/filestamp.h"

namespace {

class FileStamps : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qom-stamp-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string native(const std::string &name) const { return dir + "/" + name; }
    std::u16string path(const std::string &name) const { return to_utf16(native(name)); }
    void put_file(const std::string &name, const std::string &bytes) const {
        std::ofstream(native(name), std::ios::binary) << bytes;
    }
    // The file's modification time moved back by a day, its size kept.
    void age(const std::string &name) const {
        struct stat st = {};
        ASSERT_EQ(stat(native(name).c_str(), &st), 0);
        struct timeval times[2] = {{st.st_atime, 0}, {st.st_mtime - 86400, 0}};
        ASSERT_EQ(utimes(native(name).c_str(), times), 0);
    }

    std::string dir;
};

TEST_F(FileStamps, NamesOfOneFile) {
    put_file("f", "x");
    put_file("g", "x");
    ASSERT_EQ(mkdir(native("sub").c_str(), 0755), 0);
    ASSERT_EQ(link(native("f").c_str(), native("hard").c_str()), 0);
    ASSERT_EQ(symlink("f", native("soft").c_str()), 0);
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"f", "f", true},
        {"f", "./f", true},
        {"f", "sub/../f", true},
        {"f", "hard", true},
        {"f", "soft", true},
        {"f", "g", false},
        {"f", "missing", false},
        {"missing", "missing", true},
        {"missing", "./missing", false}, // names of no file are only names
    };
    for (const Case &c : cases)
        EXPECT_EQ(file_same(path(c.a).c_str(), path(c.b).c_str()), c.same) << c.a << " and " << c.b;
}

TEST_F(FileStamps, ChangesSinceTheStampWasTaken) {
    put_file("f", "one\n");
    FileStamp before = file_stamp(path("f").c_str());
    EXPECT_TRUE(before.known && before.present && before.regular);
    EXPECT_FALSE(file_stamps_differ(&before, &before));

    age("f"); // the same bytes at another time
    FileStamp aged = file_stamp(path("f").c_str());
    EXPECT_TRUE(file_stamps_differ(&before, &aged));

    put_file("f", "one more\n");
    age("f");
    FileStamp longer = file_stamp(path("f").c_str());
    longer.modified = aged.modified; // only the size tells
    EXPECT_TRUE(file_stamps_differ(&aged, &longer));

    // Another file in its place, as a program that writes a copy and
    // renames it leaves it.
    put_file("g", "one more\n");
    ASSERT_EQ(rename(native("g").c_str(), native("f").c_str()), 0);
    FileStamp replaced = file_stamp(path("f").c_str());
    replaced.size = longer.size;
    replaced.modified = longer.modified;
    EXPECT_TRUE(file_stamps_differ(&longer, &replaced));

    FileStamp none = file_stamp(path("missing").c_str());
    EXPECT_TRUE(none.known);
    EXPECT_FALSE(none.present);
    ASSERT_EQ(mkdir(native("sub").c_str(), 0755), 0);
    FileStamp folder = file_stamp(path("sub").c_str());
    EXPECT_TRUE(folder.present);
    EXPECT_FALSE(folder.regular);
}

} // namespace
