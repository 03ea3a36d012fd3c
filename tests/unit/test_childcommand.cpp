// The program a Windows child runs and the command line it gets: never a
// name the system would look for in the current folder, and a path with
// blanks kept whole.
#include <gtest/gtest.h>

#include <string>

#include "console/childcommand.h"
#include "console/locale.h"
#include "text/growstring.h"

namespace {

const char16_t SYSTEM[] = u"C:\\Windows\\system32";

std::string text_of(GrowString *s) { return from_utf16(std::u16string_view(gs_text(s), s->length)); }

std::string program_of(const char *shell, const char16_t *system_folder = SYSTEM) {
    GrowString program = {};
    std::u16string wide = to_utf16(shell);
    std::string text = shell_program(&program, wide.c_str(), system_folder) ? text_of(&program) : "<refused>";
    gs_free(&program);
    return text;
}

TEST(ChildCommand, TheShellIsAFullPathOrOneOfTheSystemFolder) {
    const struct {
        const char *shell;
        ShellName kind;
        const char *program;
    } cases[] = {
        {"C:\\Windows\\system32\\cmd.exe", SHELL_FULL_PATH, "C:\\Windows\\system32\\cmd.exe"},
        {"C:\\Program Files\\sh ell\\cmd.exe", SHELL_FULL_PATH, "C:\\Program Files\\sh ell\\cmd.exe"},
        {"\"C:\\Program Files\\sh ell\\cmd.exe\"", SHELL_FULL_PATH, "C:\\Program Files\\sh ell\\cmd.exe"},
        {"d:/tools/sh.exe", SHELL_FULL_PATH, "d:/tools/sh.exe"},
        {"\\\\server\\share\\cmd.exe", SHELL_FULL_PATH, "\\\\server\\share\\cmd.exe"},
        {"\\\\?\\C:\\deep\\cmd.exe", SHELL_FULL_PATH, "\\\\?\\C:\\deep\\cmd.exe"},
        // A bare name is the system folder's, never the current folder's.
        {"cmd.exe", SHELL_BARE_NAME, "C:\\Windows\\system32\\cmd.exe"},
        {"cmd", SHELL_BARE_NAME, "C:\\Windows\\system32\\cmd.exe"},
        {"\"cmd.exe\"", SHELL_BARE_NAME, "C:\\Windows\\system32\\cmd.exe"},
        {"my shell.com", SHELL_BARE_NAME, "C:\\Windows\\system32\\my shell.com"},
        // Anything relative to the current folder, or to a drive's, is refused.
        {".\\cmd.exe", SHELL_RELATIVE, "<refused>"},
        {"bin\\sh.exe", SHELL_RELATIVE, "<refused>"},
        {"bin/sh.exe", SHELL_RELATIVE, "<refused>"},
        {"\\tools\\cmd.exe", SHELL_RELATIVE, "<refused>"},
        {"C:cmd.exe", SHELL_RELATIVE, "<refused>"},
        {"..", SHELL_RELATIVE, "<refused>"},
        {"\"\"", SHELL_RELATIVE, "<refused>"},
        {"", SHELL_RELATIVE, "<refused>"},
    };
    for (const auto &c : cases) {
        std::u16string wide = to_utf16(c.shell);
        EXPECT_EQ(shell_name(wide.c_str()), c.kind) << c.shell;
        EXPECT_EQ(program_of(c.shell), c.program) << c.shell;
    }
    // A system folder at a drive's root ends in its separator already.
    EXPECT_EQ(program_of("cmd.exe", u"C:\\"), "C:\\cmd.exe");
}

TEST(ChildCommand, FiltersRunTheSystemFoldersCmd) {
    for (const char16_t *folder : {SYSTEM, u"C:\\Windows\\system32\\"}) {
        GrowString program = {};
        ASSERT_TRUE(filter_program(&program, folder));
        EXPECT_EQ(text_of(&program), "C:\\Windows\\system32\\cmd.exe");
        gs_free(&program);
    }
}

TEST(ChildCommand, TheProgramsPathIsQuotedAndTheCommandKeepsItsOwnQuotes) {
    const char16_t *spaced = u"C:\\Program Files\\sh ell\\cmd.exe";
    const struct {
        const char16_t *program;
        const char *command; // null: the shell alone
        const char *line;
    } cases[] = {
        {u"C:\\Windows\\system32\\cmd.exe", "dir", "\"C:\\Windows\\system32\\cmd.exe\" /C dir"},
        {spaced, "dir", "\"C:\\Program Files\\sh ell\\cmd.exe\" /C dir"},
        {spaced, "echo \"q  w\"", "\"C:\\Program Files\\sh ell\\cmd.exe\" /C echo \"q  w\""},
        // /C takes off the first and the last quote of a line that begins
        // with one: the command goes inside one more pair.
        {spaced, "\"my prog.exe\" \"a b\"", "\"C:\\Program Files\\sh ell\\cmd.exe\" /C \"\"my prog.exe\" \"a b\"\""},
        {spaced, "  \"x\"", "\"C:\\Program Files\\sh ell\\cmd.exe\" /C \"  \"x\"\""},
        {spaced, nullptr, "\"C:\\Program Files\\sh ell\\cmd.exe\""},
    };
    for (const auto &c : cases) {
        GrowString line = {};
        std::u16string command = c.command ? to_utf16(c.command) : u"";
        ASSERT_TRUE(child_command_line(&line, c.program, c.command ? command.c_str() : nullptr));
        EXPECT_EQ(text_of(&line), c.line) << (c.command ? c.command : "(none)");
        gs_free(&line);
    }
}

} // namespace
