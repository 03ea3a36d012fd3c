// The ex command line: addresses and ranges, the command word with its
// abbreviations, the argument kinds, file name expansion, the parser's
// errors, and the commands the executor carries out itself.
#include "tests/unit/window_fixture.h"

#include <cstdlib>
#include <unistd.h>

#include "console/keys.h"
#include "display/message.h"
#include "display/screen.h"
#include "ex/ex.h"
#include "ex/parse.h"
#include "files/textfile.h"
#include "text/marks.h"

namespace {

constexpr int NONE = -1; // no line addressed

class Ex : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(12, 40);
        // Lines "1".."10", except line 3 which starts with blanks.
        Buffer *b = numbered_buffer(10);
        grow_line(line_at(b, 3), 4);
        wstr_copy(line_at(b, 3)->text, u"   3");
        show(b);
        set_cursor(window, line_at(b, 2), 0);
        set_mark(u'a', b, Position{line_at(b, 4), 0});
        redraw_screen();
    }
    void TearDown() override {
        free_mem(current_buffer ? current_buffer->filename : nullptr);
        if (current_buffer) current_buffer->filename = nullptr;
        WindowTest::TearDown();
    }
    static int number_of(const Line *line) { return line ? static_cast<int>(line_number(line)) : NONE; }
    int cursor_line() const { return static_cast<int>(line_number(window->cursor->line)); }
    void set_name(char16_t **slot, const char16_t *name) {
        free_mem(*slot);
        *slot = name ? dup_string(name) : nullptr;
    }
};

// What one command line parses into.  first, last and destination are line
// numbers (0 the line before the first, NONE none).
struct ParseCase {
    const char16_t *line;
    // The command's number, 1 for an address alone, 0 when an address is refused, or one of the
    // EX_ codes.
    int number;
    int first;
    int last;
    bool bang;
    const char *argument; // nullptr: no argument
    int destination;
};

TEST_F(Ex, CommandLinesParseIntoCommandRangeBangAndArgument) {
    const ParseCase cases[] = {
        // Addresses on their own go to a line; the cursor is on line 2.
        {u"", EX_GO_TO_LINE, NONE, NONE, false, nullptr, NONE},
        {u"5", EX_GO_TO_LINE, 5, 5, false, nullptr, NONE},
        {u"0", EX_GO_TO_LINE, 0, 0, false, nullptr, NONE},
        {u"999", EX_GO_TO_LINE, 10, 10, false, nullptr, NONE},
        {u"99999999999999", EX_GO_TO_LINE, 10, 10, false, nullptr, NONE},
        {u".", EX_GO_TO_LINE, 2, 2, false, nullptr, NONE},
        {u"$", EX_GO_TO_LINE, 10, 10, false, nullptr, NONE},
        {u"'a", EX_GO_TO_LINE, 4, 4, false, nullptr, NONE},
        {u"  7", EX_GO_TO_LINE, 7, 7, false, nullptr, NONE},
        // Offsets: one per address, from the cursor line when alone.
        {u"+3", EX_GO_TO_LINE, 5, 5, false, nullptr, NONE},
        {u"+", EX_GO_TO_LINE, 3, 3, false, nullptr, NONE},
        {u"-", EX_GO_TO_LINE, 1, 1, false, nullptr, NONE},
        {u"++", EX_GO_TO_LINE, 4, 4, false, nullptr, NONE},
        {u"+++", EX_GO_TO_LINE, 5, 5, false, nullptr, NONE},
        {u"---", EX_GO_TO_LINE, 1, 1, false, nullptr, NONE},
        {u".-5", EX_GO_TO_LINE, 1, 1, false, nullptr, NONE},
        {u"$-2", EX_GO_TO_LINE, 8, 8, false, nullptr, NONE},
        {u"$+5", EX_GO_TO_LINE, 10, 10, false, nullptr, NONE},
        {u"5 + 2", EX_GO_TO_LINE, 7, 7, false, nullptr, NONE},
        {u"5+ 2", EX_GO_TO_LINE, 7, 7, false, nullptr, NONE},
        {u"0+1", EX_GO_TO_LINE, 1, 1, false, nullptr, NONE},
        {u"'a+1", EX_GO_TO_LINE, 5, 5, false, nullptr, NONE},
        {u"5++p", EX_PRINT, 7, 7, false, nullptr, NONE},
        // A second offset stays in the text and spoils the command word.
        {u"5+1+1", EX_UNRECOGNIZED, 6, 6, false, nullptr, NONE},
        // Ranges.
        {u"5,$p", EX_PRINT, 5, 10, false, nullptr, NONE},
        {u"3,1p", EX_PRINT, 1, 3, false, nullptr, NONE},
        {u"%d", EX_DELETE, 1, 10, false, nullptr, NONE},
        {u" % d", EX_DELETE, 1, 10, false, nullptr, NONE},
        {u",5p", EX_PRINT, 2, 5, false, nullptr, NONE},
        {u"4,p", EX_PRINT, 2, 4, false, nullptr, NONE},
        {u"4 , 6 p", EX_PRINT, 4, 6, false, nullptr, NONE},
        {u"1;+2p", EX_PRINT, 1, 3, false, nullptr, NONE},
        {u"1,+2p", EX_PRINT, 1, 4, false, nullptr, NONE},
        {u"6;-p", EX_PRINT, 5, 6, false, nullptr, NONE},
        {u"0;+1p", 0, 0, 2, false, nullptr, NONE},
        {u"0,$r x", EX_READ, 0, 10, false, "x", NONE},
        {u"1,0d", 0, 0, 1, false, nullptr, NONE},
        // Command words, abbreviations settled by priority.
        {u"a", EX_APPEND, NONE, NONE, false, nullptr, NONE},
        {u"c", EX_CHANGE, NONE, NONE, false, nullptr, NONE},
        {u"ch", EX_CHANGE, NONE, NONE, false, nullptr, NONE},
        {u"e", EX_EDIT, NONE, NONE, false, nullptr, NONE},
        {u"n", EX_NEXT, NONE, NONE, false, nullptr, NONE},
        {u"p", EX_PRINT, NONE, NONE, false, nullptr, NONE},
        {u"r", EX_READ, NONE, NONE, false, nullptr, NONE},
        {u"s", EX_SUBSTITUTE, NONE, NONE, false, "", NONE},
        {u"u", EX_UNDO, NONE, NONE, false, nullptr, NONE},
        {u"w", EX_WRITE, NONE, NONE, false, nullptr, NONE},
        {u"v", EX_V, NONE, NONE, false, "", NONE},
        {u"se", EX_SET, NONE, NONE, false, nullptr, NONE},
        {u"x", EX_XIT, NONE, NONE, false, nullptr, NONE},
        {u"ma", EX_AMBIGUOUS, NONE, NONE, false, nullptr, NONE},
        {u"map", EX_MAP, NONE, NONE, false, nullptr, NONE},
        {u"mark a", EX_MARK, NONE, NONE, false, "a", NONE},
        {u"marka", EX_MARK, NONE, NONE, false, "a", NONE},
        {u"q", EX_QUIT, NONE, NONE, false, nullptr, NONE},
        {u"q!", EX_QUIT, NONE, NONE, true, nullptr, NONE},
        {u"quit! now", EX_QUIT, NONE, NONE, true, nullptr, NONE},
        {u"q  ", EX_QUIT, NONE, NONE, false, nullptr, NONE},
        {u"q x", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"d3", EX_UNRECOGNIZED, NONE, NONE, false, nullptr, NONE},
        {u"printx", EX_UNRECOGNIZED, NONE, NONE, false, nullptr, NONE},
        {u"p!", EX_UNRECOGNIZED, NONE, NONE, false, nullptr, NONE},
        {u"!!", EX_BANG_REFUSED, NONE, NONE, false, nullptr, NONE},
        {u"v!", EX_BANG_REFUSED, NONE, NONE, false, nullptr, NONE},
        {u"=", EX_LINE_NUMBER, NONE, NONE, false, nullptr, NONE},
        {u"5=", EX_LINE_NUMBER, 5, 5, false, nullptr, NONE},
        {u"#", EX_NUMBER, NONE, NONE, false, nullptr, NONE},
        {u"|", EX_BAR, NONE, NONE, false, nullptr, NONE},
        // Letters.
        {u"ka", EX_K, NONE, NONE, false, "a", NONE},
        {u"k a", EX_K, NONE, NONE, false, "a", NONE},
        {u"3k  z", EX_K, 3, 3, false, "z", NONE},
        {u"k A", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"kA", EX_UNRECOGNIZED, NONE, NONE, false, nullptr, NONE},
        {u"k", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"k ", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"kab", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"k ab", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        // Destinations; text after them is ignored.
        {u"co", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        {u"co0", EX_COPY, NONE, NONE, false, nullptr, 0},
        {u"co 5", EX_COPY, NONE, NONE, false, nullptr, 5},
        {u"3,4t.", EX_COPY, 3, 4, false, nullptr, 2},
        {u"t$ junk", EX_COPY, NONE, NONE, false, nullptr, 10},
        {u"m0", EX_MOVE, NONE, NONE, false, nullptr, 0},
        {u"m'a-1", EX_MOVE, NONE, NONE, false, nullptr, 3},
        {u"m x", EX_BAD_ARGUMENTS, NONE, NONE, false, nullptr, NONE},
        // Rest and pattern arguments are taken as they stand.
        {u"!ls", EX_BANG_COMMAND, NONE, NONE, false, "ls", NONE},
        {u"! ls -l", EX_BANG_COMMAND, NONE, NONE, false, " ls -l", NONE},
        {u"2,3!sort", EX_BANG_COMMAND, 2, 3, false, "sort", NONE},
        {u"s/a/b/", EX_SUBSTITUTE, NONE, NONE, false, "/a/b/", NONE},
        {u"%s/a/b/g", EX_SUBSTITUTE, 1, 10, false, "/a/b/g", NONE},
        {u"g/x/d", EX_GLOBAL, NONE, NONE, false, "/x/d", NONE},
        {u"g!/x/d", EX_GLOBAL, NONE, NONE, true, "/x/d", NONE},
        {u"v/x/d", EX_V, NONE, NONE, false, "/x/d", NONE},
        {u"&g", EX_SUBSTITUTE_AGAIN, NONE, NONE, false, "g", NONE},
        {u"~", EX_SUBSTITUTE_SEARCH, NONE, NONE, false, "", NONE},
        {u"*a", EX_EXECUTE, NONE, NONE, false, "a", NONE},
        {u"@ b", EX_EXECUTE, NONE, NONE, false, " b", NONE},
        {u"\" a comment", EX_COMMENT, NONE, NONE, false, " a comment", NONE},
        // Text arguments lose the blanks before them, not after.
        {u"e! name ", EX_EDIT, NONE, NONE, true, "name ", NONE},
        {u"e    ", EX_EDIT, NONE, NONE, false, nullptr, NONE},
        {u"w!", EX_WRITE, NONE, NONE, true, nullptr, NONE},
        {u"w  out", EX_WRITE, NONE, NONE, false, "out", NONE},
        {u"0r name", EX_READ, 0, 0, false, "name", NONE},
        // A command or an append right after the name is the argument; a
        // "!" there is the bang only for a command that takes one.
        {u"r!date", EX_READ, NONE, NONE, false, "!date", NONE},
        {u"$r !ls -l", EX_READ, 10, 10, false, "!ls -l", NONE},
        {u"w !wc -l", EX_WRITE, NONE, NONE, false, "!wc -l", NONE},
        {u"w!wc", EX_WRITE, NONE, NONE, true, "wc", NONE},
        {u"w! !wc", EX_WRITE, NONE, NONE, true, "!wc", NONE},
        {u"2,3w>>log", EX_WRITE, 2, 3, false, ">>log", NONE},
        {u"w >> log", EX_WRITE, NONE, NONE, false, ">> log", NONE},
        {u"wq>>log", EX_WQ, NONE, NONE, false, ">>log", NONE},
        {u"0put", EX_PUT, 0, 0, false, nullptr, NONE},
        {u"tag! main", EX_TAG, NONE, NONE, true, "main", NONE},
        // Line 0 only where the command allows it.
        {u"0d", 0, 0, 0, false, nullptr, NONE},
        {u"0p", 0, 0, 0, false, nullptr, NONE},
        // An address that fails ends the command before its word is read.
        {u"'zp", 0, NONE, NONE, false, nullptr, NONE},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(utf8(c.line));
        set_cursor(window, line_at(current_buffer, 2), 0);
        ExParse x;
        ex_parse(c.line, &x);
        EXPECT_EQ(x.number, c.number);
        EXPECT_EQ(number_of(x.first), c.first);
        EXPECT_EQ(number_of(x.last), c.last);
        if (x.number > 0) {
            EXPECT_EQ(x.bang, c.bang);
            EXPECT_EQ(utf8(x.argument), c.argument ? c.argument : "<none>");
            EXPECT_EQ(number_of(x.destination), c.destination);
        }
        ex_parse_free(&x);
    }
}

TEST_F(Ex, SemicolonMovesTheCursorBeforeTheSecondAddress) {
    ExParse x;
    ex_parse(u"5;.", &x);
    EXPECT_EQ(number_of(x.first), 5);
    EXPECT_EQ(number_of(x.last), 5);
    EXPECT_EQ(cursor_line(), 5);
    ex_parse_free(&x);
    ex_parse(u"4,.", &x);
    EXPECT_EQ(number_of(x.first), 4);
    EXPECT_EQ(number_of(x.last), 5); // "," leaves the cursor where it was
    ex_parse_free(&x);
}

TEST_F(Ex, WordsSplitAtBlanksAndTabsWithBackslashesKeepingThem) {
    struct {
        const char16_t *line;
        std::vector<std::string> words;
    } cases[] = {
        {u"set ai ts=4", {"ai", "ts=4"}},
        {u"set\tai\t\tts=4  ", {"ai", "ts=4"}},
        {u"map x\\ y dd", {"x y", "dd"}},
        {u"map! jj \\\t", {"jj", "\t"}},
        {u"set", {}},
        {u"echo   ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.line));
        ExParse x;
        ex_parse(c.line, &x);
        std::vector<std::string> got;
        for (int i = 0; i < x.word_count; ++i) got.push_back(utf8(x.words[i]));
        EXPECT_EQ(got, c.words);
        ex_parse_free(&x);
    }
}

// Where names cannot hold quotes, a quoted name is the name without them,
// and for a list of names the blanks inside quotes stay in their name.
TEST_F(Ex, QuotesComeOutOfNamesAndKeepTheirBlanks) {
    struct {
        const char16_t *text;
        std::vector<std::string> name, words;
    } cases[] = {
        {u"\"C:\\my files\\a.txt\"", {"C:\\my files\\a.txt"}, {"C:\\my files\\a.txt"}},
        {u"\"sub dir\"", {"sub dir"}, {"sub dir"}},
        {u"\"a b.txt\" c.txt", {"a b.txt c.txt"}, {"a b.txt", "c.txt"}},
        {u"a \"b\tc\"d \"e\"", {"a b\tcd e"}, {"a", "b\tcd", "e"}},
        {u">> \"log file\"", {">> log file"}, {">>", "log file"}},
        {u"\"open to the end", {"open to the end"}, {"open to the end"}},
        {u"plain", {"plain"}, {"plain"}},
        {u"\"\"", {""}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.text));
        for (bool words : {false, true}) {
            char16_t *out = unquoted_names(c.text, words);
            ASSERT_NE(out, nullptr);
            std::vector<std::string> got;
            if (!words) {
                got.push_back(utf8(out));
            } else {
                char16_t **list = nullptr;
                int n = split_words(out, u" \t", &list);
                for (int i = 0; i < n; ++i) got.push_back(utf8(list[i]));
                free_mem(list);
            }
            EXPECT_EQ(got, words ? c.words : c.name);
            free_mem(out);
        }
    }
}

// Here a name may hold a double quote: what is typed is the name.
TEST_F(Ex, QuotesStayInNamesWhereNamesTakeThem) {
    ASSERT_TRUE(file_names_take_quotes());
    for (const char16_t *line : {u"w \"a b\"", u"e \"x\"", u"cd \"sub dir\""}) {
        ExParse x;
        ex_parse(line, &x);
        EXPECT_EQ(utf8(x.argument), utf8(wstr_chr(line, u'"'))) << utf8(line);
        ex_parse_free(&x);
    }
}

TEST_F(Ex, PercentAndHashBecomeTheFileNames) {
    set_name(&current_buffer->filename, u"x.c");
    set_name(&alternate_file.name, u"y.c");
    struct {
        // A backslash before % or # is dropped and the sign stays plain, while one before another
        // character is kept. A lone backslash at the end is dropped only when the text holds a
        // sign to expand.
        const char16_t *argument;
        const char *expanded;
    } cases[] = {
        {u"%.bak #", "x.c.bak y.c"}, {u"\\%", "%"},   {u"\\#x %", "#x x.c"},
        {u"a\\b %", "a\\b x.c"},     {u"%\\", "x.c"}, {u"%%##", "x.cx.cy.cy.c"},
        {u"plain\\", "plain\\"}, // no "%" or "#": left exactly as typed
    };
    for (const auto &c : cases) EXPECT_EQ(utf8(ex_expand_names(c.argument)), c.expanded) << utf8(c.argument);
    const char16_t *plain = u"a\\b";
    // This compares addresses, not text: with no sign to expand, the argument itself comes back.
    EXPECT_EQ(ex_expand_names(plain), plain);
}

// A sign with no name behind it is refused, not kept as a file name; one
// a backslash keeps is no sign.
TEST_F(Ex, ASignWithoutItsNameRefusesTheExpansion) {
    const char *const no_current = "No current file name to substitute for %";
    const char *const no_alternate = "No alternate file name to substitute for #";
    struct {
        const char16_t *current;
        const char16_t *alternate;
        const char16_t *argument;
        const char *expanded; // nullptr: refused
        const char *message;
    } cases[] = {
        {nullptr, nullptr, u"% # \\%", nullptr, no_current},
        {nullptr, nullptr, u"x #", nullptr, no_alternate},
        {nullptr, nullptr, u"\\% \\#", "% #", ""},
        {nullptr, u"y.c", u"%#", nullptr, no_current},
        {nullptr, u"y.c", u"\\%#", "%y.c", ""},
        {u"x.c", nullptr, u"%.o #", nullptr, no_alternate},
        {u"x.c", nullptr, u"%.o \\#", "x.c.o #", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.argument));
        set_name(&current_buffer->filename, c.current);
        set_name(&alternate_file.name, c.alternate);
        show_message(window, u"");
        const char16_t *got = ex_expand_names(c.argument);
        EXPECT_EQ(got ? utf8(got) : "<refused>", c.expanded ? c.expanded : "<refused>");
        EXPECT_EQ(utf8(gs_text(&window->message)), c.message);
        show_message(window, u"");
        got = ex_expand_shell_names(c.argument);
        EXPECT_EQ(got == nullptr, c.expanded == nullptr);
        EXPECT_EQ(utf8(gs_text(&window->message)), c.message);
    }
}

TEST_F(Ex, OnlyCommandsWithTheExpandFlagExpandAndWordsSplitAfterwards) {
    set_name(&current_buffer->filename, u"my file");
    set_name(&alternate_file.name, u"alt");
    struct {
        const char16_t *line;
        const char *argument;
    } cases[] = {
        {u"e %.old", "my file.old"},
        {u"w! #", "alt"},
        {u"s/%/x/", "/%/x/"},
        {u"\"%", "%"},
        {u"r %", "my file"},
        // A command for the shell gets the name as one word.
        {u"!wc %", "wc 'my file'"},
        {u"r !wc %", "!wc 'my file'"},
        {u"w !wc \\% %", "!wc % 'my file'"},
    };
    for (const auto &c : cases) {
        ExParse x;
        ex_parse(c.line, &x);
        EXPECT_EQ(utf8(x.argument), c.argument) << utf8(c.line);
        ex_parse_free(&x);
    }
    ExParse x;
    ex_parse(u"echo %", &x);
    ASSERT_EQ(x.word_count, 2);
    EXPECT_EQ(utf8(x.words[0]), "my");
    EXPECT_EQ(utf8(x.words[1]), "file");
    ex_parse_free(&x);
}

// Memory running out while the argument is made whole (a long name put in
// for "%", the quotes taken out) fails with the message: a command never
// runs on part of its argument, nor on the text as typed.
TEST_F(Ex, ArgumentNotMadeWholeFailsTheCommand) {
    const std::u16string long_name(300, u'n');
    set_name(&current_buffer->filename, long_name.c_str());
    auto fail_growth = [](size_t bytes) { return bytes >= 256 && bytes < 100000; };
    heap_should_fail = fail_growth;
    ExParse x;
    ex_parse(u"w %.bak", &x);
    heap_should_fail = nullptr;
    EXPECT_EQ(x.number, 0);
    EXPECT_EQ(x.argument, nullptr);
    EXPECT_EQ(message_of(window), "Not enough memory!");
    ex_parse_free(&x);

    gs_clear(&window->message);
    const std::u16string quoted = u"\"" + long_name + u"\"";
    heap_should_fail = fail_growth;
    char16_t *names = unquoted_names(quoted.c_str(), false);
    heap_should_fail = nullptr;
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(message_of(window), "Not enough memory!");
    free_mem(names);
}

// The parser's errors show only for typed commands; line 0 shows always.
TEST_F(Ex, ParserErrorsAreSilentWithTheReportFlagClear) {
    struct {
        const char16_t *line;
        const char *message;
        bool always;
    } cases[] = {
        {u"d3", "Unrecognized command", false},
        {u"kA", "Unrecognized command", false},
        {u"q x", "Inappropriate arguments given", false},
        {u"k A", "Inappropriate arguments given", false},
        {u"co", "Inappropriate arguments given", false},
        {u"!!", "Inappropriate use of !", false},
        {u"v!", "Inappropriate use of !", false},
        {u"ma", "Ambiguous command", false},
        {u"append", "Unimplemented command.", false},
        {u"undo", "Unimplemented command.", false},
        {u"|", "Unimplemented command.", false},
        {u"source", "Missing filename", false},
        {u"read", "Unrecognized command", false},
        {u"0d", "Specification of line 0 not allowed", true},
        {u"0,3y", "Specification of line 0 not allowed", true},
        {u"'q", "Unknown mark", true},
    };
    for (const auto &c : cases) {
        for (bool report : {true, false}) {
            SCOPED_TRACE(utf8(c.line) + (report ? " typed" : " sourced"));
            // A known text on the status row shows whether the command wrote there; a silent error
            // must leave it.
            show_message(window, u"before");
            int beeps = mem_screen->beeps;
            ex_execute(c.line, report);
            bool shown = report || c.always;
            EXPECT_EQ(status(), shown ? c.message : "before");
            EXPECT_EQ(mem_screen->beeps, beeps + (shown ? 1 : 0));
            // No refused line moves the cursor.
            EXPECT_EQ(cursor_line(), 2);
        }
    }
}

TEST_F(Ex, AnAddressAloneGoesToTheFirstNonBlankOfItsLine) {
    struct {
        const char16_t *line;
        int row;
        int index;
    } cases[] = {
        {u"3", 3, 3}, {u"0", 1, 0}, {u"1", 1, 0}, {u"999", 10, 0}, {u"'a", 4, 0}, {u"2;+1", 2, 0}, {u"", 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.line));
        set_cursor(window, line_at(current_buffer, 2), 0);
        ex_execute(c.line, true);
        EXPECT_EQ(cursor_line(), c.row);
        EXPECT_EQ(window->cursor->index, c.index);
    }
    // A jump can be undone with the previous-context mark.
    set_cursor(window, line_at(current_buffer, 2), 0);
    ex_execute(u"9", true);
    Position *back = find_mark(u'\'', current_buffer);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(line_number(back->line), 2u);
}

TEST_F(Ex, EqualsShowsTheLineNumber) {
    // Without an address the cursor's line is shown, not the last line of the buffer.
    ex_execute(u"=", true);
    EXPECT_EQ(status(), "Line 2");
    ex_execute(u"$=", true);
    EXPECT_EQ(status(), "Line 10");
    ex_execute(u"'a=", true);
    EXPECT_EQ(status(), "Line 4");
    // An address given to = is only reported; the cursor does not go there.
    EXPECT_EQ(cursor_line(), 2);
}

TEST_F(Ex, VersionShowsTheBanner) {
    ex_execute(u"version", true);
    EXPECT_EQ(utf8(gs_text(&window->message)), "qom 0.4 for POSIX terminals");
    gs_clear(&window->message);
    ex_execute(u"ve", true);
    EXPECT_EQ(utf8(gs_text(&window->message)), "qom 0.4 for POSIX terminals");
}

TEST_F(Ex, MarkSetsALetterAtTheStartOfTheLine) {
    set_cursor(window, line_at(current_buffer, 3), 2);
    ex_execute(u"kb", true);
    ex_execute(u"6mark c", true);
    ex_execute(u"k A", true);
    Position *b = find_mark(u'b', current_buffer);
    Position *c = find_mark(u'c', current_buffer);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(line_number(b->line), 3u);
    EXPECT_EQ(b->index, 0);
    EXPECT_EQ(line_number(c->line), 6u);
    EXPECT_EQ(find_mark(u'A', current_buffer), nullptr);
    ExParse x;
    ex_parse(u"'b,'cp", &x);
    EXPECT_EQ(number_of(x.first), 3);
    EXPECT_EQ(number_of(x.last), 6);
    ex_parse_free(&x);
}

TEST_F(Ex, EchoShowsTheWordsWithABlankAfterEach) {
    ex_execute(u"echo hello   world", true);
    EXPECT_EQ(status(), "hello world");
    // The message keeps the blank after the last word, which the status text above does not show.
    EXPECT_EQ(utf8(gs_text(&window->message)), "hello world ");
    // It stops after the word that fills the row.
    ex_execute(u"echo aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffff", true);
    EXPECT_EQ(utf8(gs_text(&window->message)), "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd ");
    // With no words the message becomes empty and replaces the earlier one.
    ex_execute(u"echo", true);
    EXPECT_EQ(status(), "");
}

TEST_F(Ex, CommentsChangeNothing) {
    show_message(window, u"before");
    ex_execute(u"\" 5d", true);
    // An address before a comment is read but does not move the cursor.
    ex_execute(u"3\" anything", true);
    EXPECT_EQ(status(), "before");
    EXPECT_EQ(cursor_line(), 2);
}

TEST_F(Ex, PrintListAndNumberShowTheRangeInThePagedDisplay) {
    struct {
        const char16_t *line;
        std::vector<std::string> rows;
    } cases[] = {
        {u"p", {"2"}},
        {u"3,1p", {"1", "2", "   3"}},
        {u"1;+2p", {"1", "2", "   3"}},
        {u"2,3#", {"     2  2", "     3     3"}},
        {u"$nu", {"    10  10"}},
        {u"3l", {"   3$"}},
        {u"9,$list", {"9$", "10$"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.line));
        set_cursor(window, line_at(current_buffer, 2), 0);
        ex_execute(c.line, true);
        EXPECT_EQ(input_state, STATE_DISPLAY);
        size_t r = 0;
        for (; r < c.rows.size(); ++r) EXPECT_EQ(row(static_cast<int>(r)), c.rows[r]);
        EXPECT_EQ(row(static_cast<int>(r)), "");
        EXPECT_EQ(row(11), "[Hit return to continue]");
        dispatch_event(InputEvent{EVENT_KEY, CTRL_M});
        EXPECT_EQ(input_state, STATE_NORMAL);
    }
}

TEST_F(Ex, TheNumberAndListParametersApplyToPrint) {
    param_store(P_NUMBER, 1);
    param_store(P_LIST, 1);
    ex_execute(u"4p", true);
    EXPECT_EQ(row(0), "     4  4$");
    dispatch_event(InputEvent{EVENT_KEY, CTRL_M});
    param_store(P_NUMBER, 0);
    param_store(P_LIST, 0);
}

TEST_F(Ex, FileSetsTheNameAndForgetsThePreserveName) {
    // A preserve name belongs to the old file name, so giving the buffer a new name has to drop
    // it.
    set_name(&current_buffer->preserve_name, u"old.$$$");
    ex_execute(u"file new.txt", true);
    EXPECT_EQ(utf8(current_buffer->filename), "new.txt");
    EXPECT_EQ(current_buffer->preserve_name, nullptr);
    EXPECT_NE(status().find("new.txt"), std::string::npos);
    // Without an argument the command leaves the name as it is.
    ex_execute(u"f", true);
    EXPECT_EQ(utf8(current_buffer->filename), "new.txt");
}

TEST_F(Ex, SetAndMapReachTheParametersAndTheKeyMapper) {
    ex_execute(u"set ts=4 sw=2", true);
    EXPECT_EQ(param_value(P_TABSTOP), 4);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 2);
    show_message(window, u"before");
    int beeps = mem_screen->beeps;
    ex_execute(u"set nosuchthing", false);
    EXPECT_EQ(mem_screen->beeps, beeps);
    EXPECT_EQ(status(), "before");
    ex_execute(u"map Q dd", true);
    ASSERT_NE(command_maps, nullptr);
    EXPECT_EQ(command_maps->lhs[0], u'Q');
    EXPECT_EQ(command_maps->lhs[1], 0);
    EXPECT_EQ(command_maps->rhs[0], u'd');
    EXPECT_EQ(command_maps->rhs[1], u'd');
    EXPECT_EQ(command_maps->rhs[2], 0);
    ex_execute(u"unmap Q", true);
    EXPECT_EQ(command_maps, nullptr);
}

// Adds a temporary folder and remembers the starting directory. The cd command changes the
// directory of the whole test process, so every test has to end by going back.
class ExDirectory : public Ex {
  protected:
    void SetUp() override {
        Ex::SetUp();
        // Called with a null buffer, getcwd allocates the result, which is copied and then freed
        // here.
        char *was = getcwd(nullptr, 0);
        ASSERT_NE(was, nullptr);
        start = was;
        std::free(was);
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/qom-cd-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        // The process leaves the folder before it is removed, and later tests start from the usual
        // directory.
        EXPECT_EQ(chdir(start.c_str()), 0);
        rmdir(dir.c_str());
        Ex::TearDown();
    }
    // Asks the system and not the editor, so it shows where the process really is; a failed call
    // gives an empty string.
    static std::string here() {
        char *now = getcwd(nullptr, 0);
        std::string s = now ? now : "";
        std::free(now);
        return s;
    }
    std::string start;
    std::string dir;
};

TEST_F(ExDirectory, CdChangesTheDirectoryAndShowsIt) {
    ex_execute((u"cd " + u16(dir)).c_str(), true);
    EXPECT_EQ(here(), dir);
    EXPECT_EQ(status(), dir);
    ex_execute(u"chdir /", true);
    EXPECT_EQ(here(), "/");
    EXPECT_EQ(status(), "/");
    // Without an argument, cd shows the current directory and stays there.
    ex_execute(u"cd", true);
    EXPECT_EQ(here(), "/");
    EXPECT_EQ(status(), "/");
}

TEST_F(ExDirectory, CdFromACommandFileChangesSilently) {
    show_message(window, u"before");
    // With report false the directory still changes, but the status row is left alone.
    ex_execute((u"cd " + u16(dir)).c_str(), false);
    EXPECT_EQ(here(), dir);
    EXPECT_EQ(status(), "before");
}

TEST_F(ExDirectory, CdShowsTheSystemsReasonAndStays) {
    // Unlike a successful change, a failure shows its message and beeps whether or not the command
    // was typed.
    for (bool report : {true, false}) {
        int beeps = mem_screen->beeps;
        ex_execute((u"cd " + u16(dir) + u"/missing").c_str(), report);
        EXPECT_EQ(here(), start);
        EXPECT_EQ(status(), "No such file or directory");
        EXPECT_EQ(mem_screen->beeps, beeps + 1);
    }
}

TEST_F(ExDirectory, CdExpandsTheFileName) {
    // The folder's path is stored as the alternate file name, so # expands to it and cd receives
    // the whole path.
    set_name(&alternate_file.name, u16(dir).c_str());
    ex_execute(u"cd #", true);
    EXPECT_EQ(here(), dir);
}

} // namespace
