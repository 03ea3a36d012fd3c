// Tags files: which line names an identifier, how it splits into the file
// name and the address, and the answers for a missing file or a bad line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "console/locale.h"
#include "params/params.h"
#include "patterns/tags.h"
#include "tests/unit/window_fixture.h"
#include "text/model.h"

namespace {

std::string utf8(const char16_t *s) {
    std::string out;
    for (; s && *s; ++s) out += static_cast<char>(*s);
    return out;
}

class TagsFile : public ::testing::Test {
  protected:
    std::string dir;

    void SetUp() override {
        reset_editor_state();
        param_store(P_CODEPAGE, 65001);
        char tmpl[] = "/tmp/qom-tags-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }

    void TearDown() override {
        std::system(("rm -rf '" + dir + "'").c_str());
        reset_editor_state();
    }

    std::u16string write_tags(const std::string &bytes) const {
        std::ofstream(dir + "/tags", std::ios::binary) << bytes;
        return to_utf16(dir + "/tags");
    }
};

const char *const TAGS = "alpha\talpha.c\t/^int alpha(/\n"
                         "abstract\tabs.c\t?^abstract?\n"
                         "beta\tbeta.c\t42\n"
                         "gamma gamma.c\t\t7\r\n";

struct LookupCase {
    const char *identifier;
    int taglength;
    int answer;
    const char *file;
    const char *pattern;
};

TEST_F(TagsFile, LinesThatNameTheIdentifier) {
    const LookupCase cases[] = {
        {"alpha", 0, TAG_FOUND, "alpha.c", "/^int alpha(/"},
        {"abstract", 0, TAG_FOUND, "abs.c", "?^abstract?"},
        {"beta", 0, TAG_FOUND, "beta.c", "42"},
        // A blank ends the tag too; the final CR LF is no part of the address.
        {"gamma", 0, TAG_FOUND, "gamma.c", "7"},
        // A tag is the whole identifier, not a prefix of it or of the tag.
        {"alp", 0, TAG_NOT_FOUND, "", ""},
        {"alphabet", 0, TAG_NOT_FOUND, "", ""},
        {"Alpha", 0, TAG_NOT_FOUND, "", ""},
        {"delta", 0, TAG_NOT_FOUND, "", ""},
        // Only "taglength" characters count: the first line that begins so.
        {"abcd", 2, TAG_FOUND, "abs.c", "?^abstract?"},
        {"alphabet", 5, TAG_FOUND, "alpha.c", "/^int alpha(/"},
        {"betamax", 3, TAG_FOUND, "beta.c", "42"},
        {"be", 3, TAG_NOT_FOUND, "", ""},
    };
    std::u16string tags = write_tags(TAGS);
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " taglength " + std::to_string(c.taglength));
        param_store(P_TAGLENGTH, c.taglength);
        char16_t *file = nullptr, *pattern = nullptr;
        std::u16string id = to_utf16(c.identifier);
        EXPECT_EQ(search_tags_file(id.c_str(), tags.c_str(), &file, &pattern), c.answer);
        if (c.answer == TAG_FOUND) {
            EXPECT_EQ(utf8(file), c.file);
            EXPECT_EQ(utf8(pattern), c.pattern);
        }
    }
}

// The address of a line with extension fields ends where its pattern closes
// or its digits end; a ';"' before that is text of the pattern.
TEST_F(TagsFile, ExtensionFieldsAreNoPartOfTheAddress) {
    const struct {
        const char *line;
        const char *pattern;
    } cases[] = {
        {"f\tf.c\t/^int f(void)$/;\"\tf\ttyperef:typename:int\n", "/^int f(void)$/"},
        {"f\tf.c\t?^f?;\"\tf\n", "?^f?"},
        {"f\tf.c\t12;\"\td\r\n", "12"},
        {"f\tf.c\t/^f(\";\");$/;\"\tv\n", "/^f(\";\");$/"},
        {"f\tf.c\t/^f(a \\/ b);\"$/;\"\tv\n", "/^f(a \\/ b);\"$/"},
        {"f\tf.c\t/^f(\\\\\\\\);\"/;\"\tv\n", "/^f(\\\\\\\\);\"/"},
        // No closing delimiter: nothing is taken for fields.
        {"f\tf.c\t/^f;\"\tv\n", "/^f;\"\tv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::u16string tags = write_tags(c.line);
        char16_t *file = nullptr, *pattern = nullptr;
        ASSERT_EQ(search_tags_file(u"f", tags.c_str(), &file, &pattern), TAG_FOUND);
        EXPECT_EQ(utf8(file), "f.c");
        EXPECT_EQ(utf8(pattern), c.pattern);
    }
}

TEST_F(TagsFile, FileThatCannotBeOpened) {
    char16_t *file = nullptr, *pattern = nullptr;
    std::u16string missing = to_utf16(dir + "/none");
    EXPECT_EQ(search_tags_file(u"alpha", missing.c_str(), &file, &pattern), TAG_NO_FILE);
}

TEST_F(TagsFile, IllFormedLines) {
    const char *const lines[] = {
        "alpha\t\n",                // blanks only
        "alpha\talpha.c\n",         // no tab after the file name
        "alpha alpha.c /^alpha/\n", // blanks where the tab belongs
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        std::u16string tags = write_tags(std::string("other\to.c\t1\n") + line + "beta\tbeta.c\t42\n");
        char16_t *file = nullptr, *pattern = nullptr;
        EXPECT_EQ(search_tags_file(u"alpha", tags.c_str(), &file, &pattern), TAG_FORMAT_ERROR);
        // The lines before and after are not spoilt by the bad one.
        EXPECT_EQ(search_tags_file(u"beta", tags.c_str(), &file, &pattern), TAG_FOUND);
        EXPECT_EQ(utf8(file), "beta.c");
    }
}

TEST_F(TagsFile, EmptyFileHoldsNoTag) {
    std::u16string tags = write_tags("");
    char16_t *file = nullptr, *pattern = nullptr;
    EXPECT_EQ(search_tags_file(u"alpha", tags.c_str(), &file, &pattern), TAG_NOT_FOUND);
}

// The lookups that fail: one message, and the window keeps its buffer.
class TagLookup : public WindowTest {
  protected:
    std::string dir;

    void SetUp() override {
        open_screen(10, 100);
        param_store(P_CODEPAGE, 65001);
        show(make_buffer({u"text"}));
        char tmpl[] = "/tmp/qom-tagl-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir + "/b", std::ios::binary) << "other\to.c\t1\n";
        std::ofstream(dir + "/bad", std::ios::binary) << "beta\tbeta.c\n";
    }

    void TearDown() override {
        std::system(("rm -rf '" + dir + "'").c_str());
        WindowTest::TearDown();
    }
};

TEST_F(TagLookup, FailuresReportTheLastFileTried) {
    struct Case {
        const char *tags; // names relative to the test's directory
        const char *message;
    };
    const Case cases[] = {
        {"none b", "Tag not found"},
        {"b none", "Can't open tags file \"D/none\""},
        {"none", "Can't open tags file \"D/none\""},
        {"bad", "Format error in tags file \"D/bad\""},
        {"b bad", "Format error in tags file \"D/bad\""},
        {"bad b", "Tag not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tags);
        std::string list, expected = c.message;
        for (const char *at = c.tags; *at; ++at) list += *at == ' ' ? "," + dir + "/" : std::string(1, *at);
        list = dir + "/" + list;
        // The directory's own name may end in D: look for the next D/ after what was put in.
        for (size_t d = 0; (d = expected.find("D/", d)) != std::string::npos; d += dir.size() + 1)
            expected.replace(d, 1, dir);
        param_store(P_TAGS, to_utf16(list).c_str());
        Buffer *before = window->buffer;
        EXPECT_FALSE(tag_lookup(window, u"beta", false, true));
        EXPECT_EQ(status(), expected);
        EXPECT_EQ(window->buffer, before);
        EXPECT_EQ(window_count, 1);
    }
}

TEST_F(TagLookup, NothingToLookUp) {
    EXPECT_FALSE(tag_lookup(window, u"", false, true));
    EXPECT_EQ(status(), "Usage: :tag <identifier>");
    EXPECT_FALSE(tag_lookup(window, nullptr, false, true));
    EXPECT_EQ(status(), "Usage: :tag <identifier>");
    // The set command keeps the old list rather than store an empty one, so
    // only the table itself can be left without a word.
    void *words = params[P_TAGS].pointer;
    const char16_t *none[] = {nullptr};
    params[P_TAGS].pointer = none;
    EXPECT_FALSE(tag_lookup(window, u"beta", false, true));
    params[P_TAGS].pointer = words;
    EXPECT_EQ(status(), "No tags parameter set!");
}

} // namespace
