// Names quoted for the shells: the POSIX quoting is tried on a real shell,
// the cmd.exe quoting against the lines cmd.exe must be given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/locale.h"
#include "console/shellquote.h"
#include "text/growstring.h"

namespace {

// The command with the name quoted after what comes before it.
std::string quoted(bool (*quote)(GrowString *, const char16_t *), const std::string &before, const std::string &name) {
    GrowString out = {};
    std::u16string wide_before = to_utf16(before), wide = to_utf16(name);
    bool ok = gs_append(&out, wide_before.data(), wide_before.size()) && quote(&out, wide.c_str());
    std::string text = ok ? from_utf16(std::u16string_view(gs_text(&out), out.length)) : "<failed>";
    gs_free(&out);
    return text;
}

// What /bin/sh hands printf as its one argument.
std::string through_sh(const std::string &word) {
    std::string command = "printf '[%s]' " + word;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "<no shell>";
    std::string out;
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
}

// Bare, or inside quotes the user typed around "%".
TEST(ShellQuote, ShellSeesOneWordAsItIs) {
    const char *names[] = {"a;touch INJ1;b",
                           "$(touch INJ2)",
                           "`touch INJ3`",
                           "a|touch INJ4",
                           "a&&touch INJ5",
                           "it's",
                           "''",
                           "two  blanks",
                           "tab\there",
                           "$HOME\\n*?[a]~",
                           "-n",
                           "\"q\" \\\"",
                           "l\xc3\xadnea \xc3\xbc"};
    const struct {
        const char *before, *after, *seen_before, *seen_after;
    } contexts[] = {
        {"", "", "", ""},           {"\"", "\"", "", ""},     {"'", "'", "", ""},
        {"x\"", ".c\"", "x", ".c"}, {"\\\"'", "'", "\"", ""}, {"'\\'\"", "\"", "\\", ""},
    };
    for (const auto &c : contexts)
        for (const char *name : names)
            EXPECT_EQ(through_sh(quoted(quote_for_sh, c.before, name) + c.after),
                      std::string("[") + c.seen_before + name + c.seen_after + "]")
                << c.before << name << c.after;
}

TEST(ShellQuote, CmdGetsDoubleQuotesAndPercentOutside) {
    const struct {
        const char *name, *line;
    } cases[] = {
        {"a;touch INJ1;b", "\"a;touch INJ1;b\""},
        {"a&&del x", "\"a&&del x\""},
        {"(x)^y<z>", "\"(x)^y<z>\""},
        {"50%", "\"50\"^%\"\""},
        {"%PATH%", "\"\"^%\"PATH\"^%\"\""},
        {"a\"b", "\"ab\""}, // no Windows name holds one
        {"!x! y", "\"!x! y\""},
        {"", "\"\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoted(quote_for_cmd, "echo ", c.name), "echo " + std::string(c.line)) << c.name;
    // A quote the command opened is used, whether or not ^ came before.
    EXPECT_EQ(quoted(quote_for_cmd, "type \"", "a&b%"), "type \"a&b\"^%\"");
    EXPECT_EQ(quoted(quote_for_cmd, "echo ^\"", "a&b"), "echo ^\"\"a&b\"");
    EXPECT_EQ(quoted(quote_for_cmd, "\"x\"^^\"", "a&b"), "\"x\"^^\"a&b");
}

} // namespace
