// The pattern engine: what compiles (and the messages of what does not), what
// matches where with which groups, and replacement templates.

#include <string>
#include <vector>

#include "core/input.h"
#include "core/startup.h"
#include "patterns/regex.h"
#include "tests/unit/window_fixture.h"
#include "text/growstring.h"

namespace {

class Regex : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(10, 80);
        show(make_buffer({u""}));
    }

    // Compiles with pattern errors shown, the message row cleared first.
    RegexProgram *compile(const std::u16string &pattern) {
        gs_clear(&window->message);
        message_state = MS_ALL;
        return regex_compile(pattern.c_str());
    }

    std::u16string message() { return gs_text(&window->message); }
};

std::string u8(const char16_t *text) { return mem_utf8(text, static_cast<int>(wstr_len(text))); }

// The nodes in memory order, with the operands of literals and sets.
std::u16string disassemble(const RegexProgram *program) {
    // The index is the node kind itself, so the names must stay in the order of kinds 0 to 11.
    // Groups lie outside the table: 21 to 29 open and 31 to 39 close, the last digit being the
    // group's number.
    static const char16_t *names[] = {u"END", u"BOL",  u"EOL", u"ANY",   u"IN",   u"NOTIN",
                                      u"ALT", u"BACK", u"LIT", u"EMPTY", u"STAR", u"PLUS"};
    const char16_t *code = regex_code(program);
    std::u16string out;
    // The unit before the first node is a mark, not a node, and is stepped over. Nodes take three
    // units with the kind first. The walk goes straight through memory and follows no branches, so
    // every arm of an alternative is listed, and BACK shows where it lies.
    for (const char16_t *node = code + 1;; node += 3) {
        char16_t kind = node[0];
        if (!out.empty()) out += u' ';
        if (kind < 12)
            out += names[kind];
        else if (kind > 20 && kind < 30)
            out += u"OPEN" + std::u16string(1, u'0' + (kind - 20));
        else if (kind > 30 && kind < 40)
            out += u"CLOSE" + std::u16string(1, u'0' + (kind - 30));
        else
            out += kind == NodeWordStart ? u"WSTART" : kind == NodeWordEnd ? u"WEND" : u"?";
        if (kind == NodeLiteral || kind == NodeInSet || kind == NodeNotInSet) {
            out += u'(';
            // The operand follows the three units and ends at a 0. For LIT(ab) at n the letters
            // are at n+3 and n+4 and the 0 at n+5; stepping back to n+3 lets the loop's own step
            // reach n+6, the next node.
            for (node += 3; *node; node++) out += *node;
            out += u')';
            node -= 2; // the loop's step lands just past the operand's 0
        }
        // The only way out of the loop, so a program without an END node would be read past its
        // block.
        if (kind == NodeEnd) return out;
    }
}

// "start:text" of the whole match, then " n@start:text" for each group that
// took part; "none" when there is no match.
std::u16string describe(const RegexProgram *program, const char16_t *subject) {
    // Positions are pointer differences, so subject must be the start of the very string that was
    // matched, not an equal copy.
    auto span = [&](int n) {
        std::string at = std::to_string(program->match_starts[n] - subject);
        return std::u16string(at.begin(), at.end()) + u':' +
               std::u16string(program->match_starts[n], program->match_ends[n]);
    };
    std::u16string out = span(0);
    for (int n = 1; n < 10; n++) {
        // Two null pointers mark a group that took no part. A group that matched nothing has its
        // pointers set and is still listed, with no text after the colon.
        if (!program->match_starts[n] && !program->match_ends[n]) continue;
        out += u' ' + std::u16string(1, u'0' + n) + u'@' + span(n);
    }
    return out;
}

// A closure binds to one character, so "ab*" splits its literal into LIT(a) and STAR LIT(b). A
// group under * cannot use STAR and becomes alternatives with a BACK node. Ranges are written out
// member by member: "[^-b-e]" holds -bcde, its leading hyphen being an ordinary member.
TEST_F(Regex, CompiledShapes) {
    struct Case {
        const char16_t *pattern;
        const char16_t *nodes;
    } cases[] = {
        {u"a*", u"ALT STAR LIT(a) END"},
        {u"ab*", u"ALT LIT(a) STAR LIT(b) END"},
        {u"abc+", u"ALT LIT(ab) PLUS LIT(c) END"},
        {u"[a-a]", u"ALT IN(a) END"},
        {u"[]a]", u"ALT IN(]a) END"},
        {u"[a-]", u"ALT IN(a-) END"},
        {u"[^-b-e]", u"ALT NOTIN(-bcde) END"},
        {u"x^y", u"ALT LIT(x) BOL LIT(y) END"},
        {u"(ab)*", u"ALT ALT OPEN1 ALT LIT(ab) CLOSE1 BACK ALT EMPTY END"},
        {u"a|", u"ALT LIT(a) ALT EMPTY END"},
        {u"\\<\\.\\>", u"ALT WSTART LIT(.) WEND END"},
        {u"(a*)?", u"ALT ALT OPEN1 ALT STAR LIT(a) CLOSE1 ALT EMPTY END"},
    };
    for (const Case &c : cases) {
        RegexProgram *program = compile(c.pattern);
        ASSERT_NE(program, nullptr) << u8(c.pattern);
        EXPECT_EQ(disassemble(program), c.nodes) << u8(c.pattern);
        EXPECT_EQ(message(), u"");
        free_mem(program);
    }
}

// The hints are a fixed first character, an anchor at the line's start, and a literal that a match
// must contain. In these cases the last one appears for patterns opening with a closure. The
// longest literal is kept, and the later of equals: "x*ab.*cd" gives cd, "x*abc.*de" gives abc. An
// anchor inside a group does not count.
TEST_F(Regex, StartHints) {
    struct Case {
        const char16_t *pattern;
        char16_t first;
        bool anchored;
        const char16_t *required;
    } cases[] = {
        {u"^abc", 0, true, nullptr},  {u"abc", u'a', false, nullptr}, {u".*foo", 0, false, u"foo"},
        {u"a|b", 0, false, nullptr},  {u"x*ab.*cd", 0, false, u"cd"}, {u"x*abc.*de", 0, false, u"abc"},
        {u"(^a)", 0, false, nullptr}, {u"a*", 0, false, nullptr},
    };
    for (const Case &c : cases) {
        RegexProgram *program = compile(c.pattern);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->first_char, c.first) << u8(c.pattern);
        EXPECT_EQ(program->anchored != 0, c.anchored) << u8(c.pattern);
        std::u16string required = program->required ? std::u16string(program->required, program->required_length) : u"";
        EXPECT_EQ(required, c.required ? c.required : u"") << u8(c.pattern);
        free_mem(program);
    }
}

TEST_F(Regex, CompileErrors) {
    std::u16string too_wide = u"[\u0001-\uFFFF]";
    std::u16string widest = u"[\u0001-\u7FF3]"; // 32,766 units in all
    std::u16string one_over = u"[\u0001-\u7FF4]";
    struct Case {
        std::u16string pattern;
        const char16_t *message; // null: compiles
    } cases[] = {
        {u"(a*)*", u"*+ operand could be empty"},
        {u"(a*)+", u"*+ operand could be empty"},
        {u"\\<*", u"*+ operand could be empty"},
        {u"(a|)*", u"*+ operand could be empty"},
        {u"(a*)?", nullptr},
        {u"(a|b)*", nullptr},
        {u"a**", u"Nested *?+"},
        {u"(ab)+?", u"Nested *?+"},
        {u"*a", u"?+* follows nothing"},
        {u"a|+b", u"?+* follows nothing"},
        {u"(?)", u"?+* follows nothing"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)", nullptr},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", u"Too many ()"},
        {u"((((((((((a))))))))))", u"Too many ()"},
        {u"[z-a]", u"Invalid [] range"},
        {u"[abc", u"Unmatched []"},
        {u"[", u"Unmatched []"},
        {u"(ab", u"Unmatched ()"},
        {u"ab)", u"Unmatched ()"},
        {u"ab\\", u"Trailing \\"},
        {too_wide, u"Regular expression too big"},
        {widest, nullptr},
        {one_over, u"Regular expression too big"},
    };
    for (const Case &c : cases) {
        RegexProgram *program = compile(c.pattern);
        if (c.message) {
            EXPECT_EQ(program, nullptr) << u8(c.pattern.c_str());
            EXPECT_EQ(message(), c.message) << u8(c.pattern.c_str());
        } else {
            EXPECT_NE(program, nullptr) << u8(c.pattern.c_str());
            EXPECT_EQ(message(), u"") << u8(c.pattern.c_str());
        }
        free_mem(program);
    }
    gs_clear(&window->message);
    message_state = MS_ALL;
    EXPECT_EQ(regex_compile(nullptr), nullptr);
    EXPECT_EQ(message(), u"NULL argument");
}

TEST_F(Regex, OneMessagePerCommand) {
    gs_clear(&window->message);
    message_state = MS_ALL;
    EXPECT_EQ(regex_compile(u"[abc"), nullptr);
    EXPECT_EQ(message_state & (MS_PATTERN_ERRORS | MS_NO_MATCH), 0u);
    EXPECT_NE(message_state & MS_REPORT, 0u);
    EXPECT_EQ(regex_compile(u"a**"), nullptr);
    EXPECT_EQ(message(), u"Unmatched []");

    gs_clear(&window->message);
    message_state = MS_NO_MATCH;
    EXPECT_EQ(regex_compile(u"*"), nullptr);
    EXPECT_EQ(message(), u"");
    EXPECT_EQ(message_state, 0u);
}

TEST_F(Regex, OutOfMemory) {
    // Only the program's block fails: showing the message needs memory too.
    heap_should_fail = [](size_t bytes) { return bytes > 30000; };
    // The set has 20,000 members of two bytes each, so the block passes the 30,000 bytes at which
    // allocation fails, while staying under the 32,766 units a program may have. Memory, not size,
    // is what stops it.
    RegexProgram *program = compile(u"[\u0001-\u4E20]");
    heap_should_fail = nullptr;
    EXPECT_EQ(program, nullptr);
    EXPECT_EQ(message(), u"Not enough memory!");
}

struct MatchCase {
    const char16_t *pattern;
    std::u16string subject;
    const char16_t *expected;
    size_t offset = 0; // where the subject handed over starts (flag clear if not 0)
    bool ignorecase = false;
    bool line_start = true;
};

// The first alternative that lets the whole pattern match wins, not the longest: "a|ab" on "ab"
// gives a. A repeated group keeps its last round, so "(ab)+" on "xababx" reports group 1 at 3.
// Ignoring case folds literals one character to one, so ß does not match SS, and it leaves sets
// alone: "[a-z]" does not match Q.
TEST_F(Regex, Matches) {
    const MatchCase cases[] = {
        // literals, any, sets
        {u"abc", u"xxabcx", u"2:abc"},
        {u"abc", u"abxabd", u"none"},
        {u"a.c", u"xabc", u"1:abc"},
        {u"a.c", u"ac", u"none"},
        {u"a\\.b", u"axb a.b", u"4:a.b"},
        {u"\\*", u"a*", u"1:*"},
        {u"[b-d]+", u"abcde", u"1:bcd"},
        {u"[^a-c]+", u"abcdef", u"3:def"},
        {u"[]a]+", u"x]a]y", u"1:]a]"},
        {u"[a-]+", u"b-a-c", u"1:-a-"},
        {u"[^]a]", u"]ab", u"2:b"},
        {u"[а-я]+", u"abc где", u"4:где"},
        // closures
        {u"x*", u"abc", u"0:"},
        {u"x*", u"xxa", u"0:xx"},
        {u"ab*c", u"ac abbc", u"0:ac"},
        {u"ab+c", u"ac abbc", u"3:abbc"},
        {u"a+", u"bbb", u"none"},
        {u"a*ab", u"aaab", u"0:aaab"},
        {u".*b", u"abab", u"0:abab"},
        {u"[ab]*b", u"abac", u"0:ab"},
        {u"colou?r", u"color colour", u"0:color"},
        {u"colou?r", u"colur colour", u"6:colour"},
        {u"(ab)*c", u"xababc", u"1:ababc 1@3:ab"},
        {u"(ab)+", u"xababx", u"1:abab 1@3:ab"},
        {u"(a|b)+c", u"abbac", u"0:abbac 1@3:a"},
        {u"(ab)?c", u"xabc", u"1:abc 1@1:ab"},
        {u"(ab)?c", u"xc", u"1:c"},
        // alternatives and groups
        {u"cat|dog", u"hotdog", u"3:dog"},
        {u"(a|ab)(c|bcd)", u"abcd", u"0:abcd 1@0:a 2@1:bcd"},
        {u"a|ab", u"ab", u"0:a"},
        {u"((a)b)c", u"abc", u"0:abc 1@0:ab 2@0:a"},
        {u"(x)|y", u"y", u"0:y"},
        {u"(|a)b", u"ab", u"0:ab 1@0:a"},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)", u"abcdefghi",
         u"0:abcdefghi 1@0:a 2@1:b 3@2:c 4@3:d 5@4:e 6@5:f 7@6:g 8@7:h 9@8:i"},
        {u"", u"abc", u"0:"},
        // anchors
        {u"^a", u"ab", u"0:a"},
        {u"^a", u"ab", u"none", 0, false, false},
        {u"^abc", u"xabc", u"none"},
        {u"x^y", u"x^y xy", u"none"},
        {u"$", u"abc", u"3:"},
        {u"c$", u"abcc", u"3:c"},
        {u"a$b", u"a$b", u"none"},
        {u".*", u"", u"0:"},
        // word boundaries
        {u"\\<the\\>", u"in the end", u"3:the"},
        {u"\\<the\\>", u"other", u"none"},
        {u"\\<the\\>", u"there", u"none"},
        {u"\\<a", u"abc", u"0:a"},
        {u"\\<b", u"abc", u"none", 1},
        {u"\\<b", u"a-bc", u"2:b", 2},
        {u"o\\>", u"foo bar", u"2:o"},
        {u"o\\>", u"foo", u"2:o"},
        {u"\\>", u"", u"none"},
        {u"\\<x", u"éx -x", u"4:x"},
        {u"\\<мир\\>", u"мирный мир", u"7:мир"},
        {u"\\<_a", u"b_a _a", u"4:_a"},
        // case folding
        {u"abc", u"ABC", u"0:ABC", 0, true},
        {u"abc", u"xaBc", u"1:aBc", 0, true},
        {u"ABC", u"abc", u"0:abc", 0, true},
        {u"abc", u"ABC", u"none"},
        {u"[a-z]", u"Q", u"none", 0, true},
        {u"a*B", u"AAb", u"0:AAb", 0, true},
        {u"a*b", u"AAB", u"none"},
        {u"a+", u"xAaA", u"1:AaA", 0, true},
        {u"é", u"É", u"0:É", 0, true},
        {u"straße", u"STRASSE STRAßE", u"8:STRAßE", 0, true},
        // the required literal
        {u".*xyz", u"abc", u"none"},
        {u".*xyz", u"aXYZ", u"none"},
        {u".*xyz", u"aXYZ", u"0:aXYZ", 0, true},
    };
    for (const MatchCase &c : cases) {
        params[P_IGNORECASE].value = c.ignorecase;
        RegexProgram *program = compile(c.pattern);
        ASSERT_NE(program, nullptr) << u8(c.pattern);
        const char16_t *subject = c.subject.c_str() + c.offset;
        // With the flag clear, ^ cannot match at the subject's start and a word boundary depends
        // on the character before it: "\<b" handed "bc" out of "abc" fails because of the a.
        bool flag = c.line_start && c.offset == 0;
        // describe gets the whole subject, so positions count from its beginning even when
        // matching started further on: "a-bc" handed over at 2 reports 2, not 0.
        std::u16string got = regex_exec(program, subject, flag) ? describe(program, c.subject.c_str()) : u"none";
        EXPECT_EQ(got, c.expected) << u8(c.pattern) << " on " << u8(c.subject.c_str());
        EXPECT_EQ(message(), u"");
        free_mem(program);
    }
}

// One compiled program gives both answers, so a program kept for later use follows a change of the
// parameter without being compiled again.
TEST_F(Regex, IgnorecaseIsReadWhenMatching) {
    RegexProgram *program = compile(u"ab");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(regex_exec(program, u"AB", true));
    params[P_IGNORECASE].value = 1;
    EXPECT_TRUE(regex_exec(program, u"AB", true));
    free_mem(program);
}

TEST_F(Regex, BadProgramsAndArguments) {
    RegexProgram *program = compile(u"(a)");
    ASSERT_NE(program, nullptr);
    message_state = MS_ALL;
    EXPECT_FALSE(regex_exec(nullptr, u"a", true));
    EXPECT_EQ(message(), u"NULL parameter");
    message_state = MS_ALL;
    EXPECT_FALSE(regex_exec(program, nullptr, true));
    EXPECT_EQ(message(), u"NULL parameter");

    GrowString out{};
    message_state = MS_ALL;
    regsubst(program, nullptr, &out);
    EXPECT_EQ(message(), u"NULL parameter to regsubst");

    regex_code(program)[0] = 0;
    message_state = MS_ALL;
    EXPECT_FALSE(regex_exec(program, u"a", true));
    EXPECT_EQ(message(), u"Corrupted program");
    message_state = MS_ALL;
    regsubst(program, u"&", &out);
    EXPECT_EQ(message(), u"Damaged regexp fed to regsubst");
    EXPECT_EQ(out.length, 0u);
    free_mem(program);
    gs_free(&out);
}

// The first two patterns can divide a run of a's in a huge number of ways before failing. The
// third would match, but needs 50,000 rounds of its group. False therefore does not always mean
// that there is no match; the message tells the two apart.
TEST_F(Regex, RunawayPatternsEnd) {
    struct Case {
        const char16_t *pattern;
        std::u16string subject;
    } cases[] = {
        {u"(a+)+b", std::u16string(60, u'a')},
        {u"(a|aa)*c", std::u16string(60, u'a') + u"bc"},
        {u"(ab)*c",
         [] {
             std::u16string s;
             for (int i = 0; i < 50000; i++) s += u"ab";
             return s + u"c";
         }()},
    };
    for (const Case &c : cases) {
        RegexProgram *program = compile(c.pattern);
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(regex_exec(program, c.subject.c_str(), true)) << u8(c.pattern);
        EXPECT_EQ(message(), u"Pattern too complex for this line: match abandoned") << u8(c.pattern);
        free_mem(program);
    }
    // Well short of the limits, the same shapes match.
    RegexProgram *program = compile(u"(ab)*c");
    std::u16string subject;
    for (int i = 0; i < 1000; i++) subject += u"ab";
    subject += u"c";
    ASSERT_TRUE(regex_exec(program, subject.c_str(), true));
    // A thousand pairs and the c make 2,001 characters, and the last pair starts at 1998.
    EXPECT_EQ(program->match_ends[0] - program->match_starts[0], 2001);
    EXPECT_EQ(program->match_starts[1] - subject.c_str(), 1998);
    EXPECT_EQ(message(), u"");
    free_mem(program);
}

// A Ctrl-C waiting while a match runs long stops it: no match, and not the
// message of a pattern too complex, for the size was not the reason.
TEST_F(Regex, AnInterruptStopsALongMatchQuietly) {
    RegexProgram *program = compile(u"(a+)+b");
    ASSERT_NE(program, nullptr);
    std::u16string subject(60, u'a');
    const int32_t ctrl_c = 3;
    mem_type_ahead(&ctrl_c, 1);
    EXPECT_FALSE(regex_exec(program, subject.c_str(), true));
    EXPECT_EQ(message(), u"");
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(mem_take_typed_key(), -1) << "the Ctrl-C was taken";
    // Until the command is over every match stops at once, even one that
    // would succeed, so that the loops around it stop too.
    RegexProgram *plain = compile(u"a");
    EXPECT_FALSE(regex_exec(plain, u"a", true));
    interrupted = 0;
    report_interrupt = 0;
    EXPECT_TRUE(regex_exec(plain, u"a", true));
    free_mem(plain);
    free_mem(program);
}

TEST_F(Regex, Substitution) {
    RegexProgram *program = compile(u"(a+)(b+)?(c)");
    ASSERT_NE(program, nullptr);
    const char16_t *subject = u"xaacy";
    ASSERT_TRUE(regex_exec(program, subject, true));
    struct Case {
        const char16_t *template_text;
        const char16_t *expected;
    } cases[] = {
        {u"&", u"aac"},     {u"\\0", u"aac"},   {u"[\\1]", u"[aa]"}, {u"<\\2>", u"<>"}, {u"\\3\\1", u"caa"},
        {u"\\&", u"&"},     {u"\\\\", u"\\"},   {u"\\n", u"n"},      {u"a\\", u"a\\"},  {u"\\9", u""},
        {u"&&", u"aacaac"}, {u"\\u&", u"uaac"}, {u"", u""},
    };
    for (const Case &c : cases) {
        GrowString out{};
        gs_putc(&out, u'>');
        regsubst(program, c.template_text, &out);
        EXPECT_EQ(std::u16string(gs_text(&out)), std::u16string(u">").append(c.expected)) << u8(c.template_text);
        gs_free(&out);
    }
    EXPECT_EQ(message(), u"");
    free_mem(program);
}

} // namespace
