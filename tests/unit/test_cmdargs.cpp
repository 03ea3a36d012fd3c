// The command line as start-up reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cmdargs.h"
#include "core/startup.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"

namespace {

// Feeds word lists to read_command_line and checks which are refused, what the accepted ones leave
// in StartArgs and which parameters they set. The last test checks the help file name made from a
// program path. Parameters are global, so the fixture resets them before each test.
struct Parsed {
    bool ok;
    StartArgs args;
};

Parsed parse(std::vector<std::u16string> words) {
    // Static, so that pointers into the words outlive the call; the next call replaces them.
    static std::vector<std::u16string> storage;
    static std::vector<char16_t *> argv;
    storage = std::move(words);
    storage.insert(storage.begin(), u"qom");
    argv.clear();
    // Pointers are taken only after the insert, which moves the strings and with them the
    // characters of short ones.
    for (auto &w : storage) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed p;
    // The count includes the program name but not the closing null.
    p.ok = read_command_line(nullptr, static_cast<int>(storage.size()), argv.data(), &p.args);
    return p;
}

std::u16string text(const char16_t *s) { return s ? std::u16string(s) : u"<none>"; }

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override { reset_editor_state(); }
};

TEST_F(CommandLine, UsageErrors) {
    const std::vector<std::vector<std::u16string>> bad = {
        {u"+12"},
        {u"-t"},
        {u"-t", u"main", u"f"},
        {u"-x"},
        {u"+12", u"f", u"g"},
        {u"-"},
        {u"-s"},
        {u"+x", u"f"},
        {u"+3", u"f", u"-t", u"main"},
        {u"+/abc"},
        {u"+", u"f", u"g"},
        {u"-tmain", u"f"},
        // After -- every argument is a file name, which a tag or a "+" file excludes.
        {u"-t", u"main", u"--", u"f"},
        {u"+3", u"f", u"--", u"g"},
        {u"--help"},
        {u"--version"},
    };
    for (const auto &words : bad) {
        std::u16string joined;
        for (const auto &w : words) joined += w + u" ";
        EXPECT_FALSE(parse(words).ok) << std::string(joined.begin(), joined.end());
    }
}

TEST_F(CommandLine, AcceptedForms) {
    Parsed p = parse({u"+/abc", u"f"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(text(p.args.pattern), u"abc");
    EXPECT_EQ(p.args.file_count, 1);
    EXPECT_EQ(text(p.args.files[0]), u"f");

    // Digits are read up to the first other character, so +7x gives 7. A bare + gives 0, which
    // differs from the -1 left when there is no + at all.
    for (auto [arg, line] :
         std::vector<std::pair<std::u16string, int>>{{u"+", 0}, {u"+0", 0}, {u"+12", 12}, {u"+7x", 7}}) {
        p = parse({arg, u"f"});
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.args.line, line);
        EXPECT_EQ(p.args.file_count, 1);
    }

    p = parse({u"-t", u"main"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(text(p.args.tag), u"main");
    EXPECT_EQ(p.args.file_count, 0);

    p = parse({u"-tmain", u"+", u"f"}); // the file wins over the tag
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.file_count, 1);

    p = parse({u"f", u"g", u"h"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.file_count, 3);
    EXPECT_EQ(text(p.args.files[2]), u"h");
    EXPECT_EQ(p.args.line, -1);

    p = parse({});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.file_count, 0);
    EXPECT_EQ(p.args.tag, nullptr);
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
    Parsed p = parse({u"--", u"-notes"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.file_count, 1);
    EXPECT_EQ(text(p.args.files[0]), u"-notes");

    param_init();
    p = parse({u"-s", u"sw=3", u"--", u"-s", u"sw=4", u"+2", u"--"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 3); // the second -s is a file's name
    ASSERT_EQ(p.args.file_count, 4);
    EXPECT_EQ(text(p.args.files[0]), u"-s");
    EXPECT_EQ(text(p.args.files[3]), u"--");
    EXPECT_EQ(p.args.line, -1);

    p = parse({u"--"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.file_count, 0);

    p = parse({u"-t", u"main", u"--"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(text(p.args.tag), u"main");

    // A "+" argument's file is the next argument, whatever it looks like.
    p = parse({u"+3", u"--"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(text(p.args.files[0]), u"--");
}

TEST(InfoRequest, FoundAmongTheOptionsOnly) {
    struct Case {
        std::vector<std::u16string> words;
        InfoRequest asked;
    };
    const Case cases[] = {
        {{u"--help"}, INFO_HELP},
        {{u"--version"}, INFO_VERSION},
        {{u"--version", u"--help"}, INFO_VERSION},
        {{u"--help", u"-x"}, INFO_HELP},
        {{u"-s", u"ai", u"--version"}, INFO_VERSION},
        {{u"-sai", u"-tmain", u"--help"}, INFO_HELP},
        {{u"+3", u"f", u"--help"}, INFO_HELP},
        {{}, INFO_NONE},
        {{u"f", u"--help"}, INFO_NONE},     // a file's name
        {{u"--", u"--version"}, INFO_NONE}, // so is this
        {{u"-t", u"--help"}, INFO_NONE},    // a tag
        {{u"-s", u"--version"}, INFO_NONE}, // a setting
        {{u"+", u"--version"}, INFO_NONE},  // the file of "+"
        {{u"-x", u"--help"}, INFO_NONE},    // the usage text answers -x first
        {{u"--helpme"}, INFO_NONE},
        {{u"--ver"}, INFO_NONE},
    };
    for (const Case &c : cases) {
        std::vector<std::u16string> words = c.words;
        words.insert(words.begin(), u"qom");
        std::vector<char16_t *> argv;
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::u16string joined;
        for (const auto &w : c.words) joined += w + u" ";
        EXPECT_EQ(info_request(static_cast<int>(words.size()), argv.data()), c.asked)
            << std::string(joined.begin(), joined.end());
    }
}

TEST_F(CommandLine, SettingsApplyInEitherForm) {
    for (const auto &words : std::vector<std::vector<std::u16string>>{{u"-s", u"ai", u"f"}, {u"-sai", u"f"}}) {
        // Resetting for each form, and clearing autoindent, means that the 1 can only come from
        // the words just parsed.
        param_init();
        params[P_AUTOINDENT].value = 0;
        ASSERT_TRUE(parse(words).ok);
        EXPECT_EQ(param_value(P_AUTOINDENT), 1);
    }
    param_init();
    ASSERT_TRUE(parse({u"+12", u"f", u"-s", u"sw=4"}).ok);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 4);
}

TEST(HelpFile, ExtensionReplacedOrAppended) {
    // Only a dot in the last path part starts an extension: /opt/qom.d/qom gets .hlp appended,
    // while /opt/x.y/qom.bin has .bin replaced.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"d:\\tools\\qom.exe", u"d:\\tools\\qom.hlp"}, {u"/usr/local/bin/qom", u"/usr/local/bin/qom.hlp"},
        {u"/opt/qom.d/qom", u"/opt/qom.d/qom.hlp"},     {u"/opt/x.y/qom.bin", u"/opt/x.y/qom.hlp"},
        {u"c:\\a.b\\qom", u"c:\\a.b\\qom.hlp"},
    };
    for (const auto &[program, help] : cases) {
        // The zero fill ends the copied name, and the spare room takes the appended extension.
        char16_t buf[64] = {};
        std::copy(program.begin(), program.end(), buf);
        help_file_name(buf);
        EXPECT_EQ(std::u16string(buf), help);
    }
}

} // namespace
