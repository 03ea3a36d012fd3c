// Typed patterns in the three dialects, searching a buffer both ways with and
// without wrapping, and substitutions on lines, over a window made by hand.
#include <string>
#include <vector>

#include "core/startup.h"
#include "patterns/search.h"
#include "patterns/substitute.h"
#include "tests/unit/window_fixture.h"

namespace {

class Search : public WindowTest {
  protected:
    void SetUp() override { open_screen(10, 40); }
    void load(const std::vector<std::u16string> &lines) { show(make_buffer(lines)); }
    std::string text(int n) { return utf8(line_at(window->buffer, static_cast<uint32_t>(n))->text); }
    // "line,column" of a search from line n, column c, or "none".
    std::string where(Position *p) {
        return p ? std::to_string(line_number(p->line)) + "," + std::to_string(p->index) : "none";
    }
    std::string search(int n, int c, bool backward, const std::u16string &typed) {
        Position start{line_at(window->buffer, static_cast<uint32_t>(n)), c};
        const char16_t *cursor = typed.c_str();
        return where(search_text(window, &start, backward, &cursor));
    }
};

struct DialectCase {
    int regextype;
    const char *typed;
    const char *subject;
    int found; // column of the match, -1 none
};

// In type 0 only the anchors work here: ".*" finds itself at column 3 of "abc.*". Type 1 adds ".",
// sets and "\<", but takes "+", "?", "|" and bare parentheses as plain text, so "a+" skips "aaa"
// and matches at 4. Type 2 makes those operators, and a backslash makes them plain again. A "]"
// first in a set is a member, and a trailing backslash stands for itself.
TEST_F(Search, DialectsDecideWhatIsAnOperator) {
    const DialectCase cases[] = {
        {1, "a\\(b\\)c", "xabc", 1}, {1, "a(b)c", "xa(b)c", 1},   {1, "a(b)c", "abc", -1},   {1, "a+", "aaa a+", 4},
        {1, "a.c", "abc", 0},        {1, "[xy]z", "ayz", 1},      {1, "[]]", "a]", 1},       {1, "[^a]", "aab", 2},
        {1, "a|b", "b a|b", 2},      {2, "a(b|c)+d", "xacbd", 1}, {2, "a(b|c)+d", "ad", -1}, {2, "\\(", "x(", 1},
        {2, "a?b", "xb", 1},         {0, ".*", "abc.*", 3},       {0, ".*", "abc", -1},      {0, "^foo$", "foo", 0},
        {0, "^foo$", "foo bar", -1}, {0, "[a]", "a [a]", 2},      {1, "\\<he", "the he", 4}, {1, "x\\", "ax\\", 1},
        {1, "\\.", "a.", 1},         {1, "a\\?b", "ab a?b", 3},   {2, "\\|", "a|", 1},
    };
    for (const DialectCase &c : cases) {
        // Set before the parse, so that parsing and matching both run under the case's dialect.
        param_store(P_REGEXTYPE, c.regextype);
        std::u16string typed = u16(c.typed);
        load({u16(c.subject)});
        ASSERT_NE(parse_pattern(typed.c_str(), u'/', false), nullptr) << c.typed;
        Position *m = match_in_line(window->buffer->first, 0);
        EXPECT_EQ(m ? m->index : -1, c.found) << c.regextype << " " << c.typed << " in " << c.subject;
    }
}

// The columns tell which pattern was built: "/" first stands at 3, "a/b" at 2 and "a?b" at 10. An
// escaped delimiter belongs to the pattern, and so does one inside a set. The pointer returned is
// just past the closing delimiter.
TEST_F(Search, DelimiterEndsThePatternOnlyOutsideASet) {
    load({u"x a/b [/] a?b"});
    struct {
        const char16_t *typed;
        char16_t delimiter;
        int found;
        const char16_t *rest;
    } cases[] = {
        {u"a\\/b/rest", u'/', 2, u"rest"},
        {u"[/]/", u'/', 3, u""},
        {u"a\\?b?", u'?', 10, u""},
        {u"a?b", u'?', 2, u"b"}, // the pattern is "a"
    };
    for (auto &c : cases) {
        const char16_t *after = parse_pattern(c.typed, c.delimiter, false);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(utf8(after), utf8(c.rest));
        Position *m = match_in_line(window->buffer->first, 0);
        EXPECT_EQ(m ? m->index : -1, c.found) << utf8(c.typed);
    }
}

// The order of the calls matters: an empty pattern fails while nothing is remembered and succeeds
// once "b" has been parsed.
TEST_F(Search, EmptyAndUnterminatedPatterns) {
    load({u"abc"});
    EXPECT_EQ(parse_pattern(u"", u'/', false), nullptr); // nothing to reuse yet
    EXPECT_EQ(parse_pattern(u"/", u'/', false), nullptr);
    EXPECT_EQ(parse_pattern(u"b", u'/', true), nullptr); // needs its closing "/"
    EXPECT_EQ(last_pattern, nullptr);
    ASSERT_NE(parse_pattern(u"b/", u'/', true), nullptr);
    PatternRef *b = last_pattern;
    EXPECT_NE(parse_pattern(u"", u'/', false), nullptr);
    EXPECT_EQ(utf8(parse_pattern(u"/x", u'/', true)), "x");
    // The same pointer, not just an equal pattern: reuse puts no new object in its place, and
    // neither does the refused pattern below.
    EXPECT_EQ(last_pattern, b);
    EXPECT_EQ(parse_pattern(u"a**/", u'/', true), nullptr); // refused by the compiler
    EXPECT_EQ(last_pattern, b);
}

// A match at the start itself does not count at first: from 1,4 the next "x" is at 3,0. With
// wrapping the search comes round to its start at last, so "two" from 2,0 finds 2,0 again. A "$"
// match is put on the last character, column 4 of the five in "one x", not past it.
TEST_F(Search, ForwardAndBackwardWithAndWithoutWrap) {
    load({u"one x", u"two", u"x three x", u"four"});
    struct {
        int line, column;
        bool backward, wrap;
        const char16_t *typed;
        const char *found;
    } cases[] = {
        {1, 0, false, true, u"x", "1,4"},   {1, 4, false, true, u"x", "3,0"},
        {3, 8, false, true, u"x", "1,4"},   {3, 8, false, false, u"x", "none"},
        {2, 0, false, true, u"two", "2,0"}, {2, 0, false, false, u"two", "none"},
        {3, 0, true, true, u"x", "1,4"},    {3, 8, true, true, u"x", "3,0"},
        {1, 4, true, false, u"x", "none"},  {1, 4, true, true, u"x", "3,8"},
        {1, 1, false, true, u"$", "1,4"},   {1, 4, false, true, u"$", "2,2"},
        {4, 0, true, true, u"^", "3,0"},    {2, 1, false, true, u"o", "2,2"},
        {3, 5, true, true, u"t", "3,2"},    {1, 0, false, true, u"nothing", "none"},
    };
    for (auto &c : cases) {
        param_store(P_WRAPSCAN, c.wrap);
        EXPECT_EQ(search(c.line, c.column, c.backward, c.typed), c.found)
            << utf8(c.typed) << " from " << c.line << "," << c.column << (c.backward ? " back" : "");
    }
}

TEST_F(Search, FixedPatternLeavesTheLastPatternAlone) {
    load({u"a", u"", u"b", u"", u"c"});
    ASSERT_NE(parse_pattern(u"c", u'/', false), nullptr);
    PatternRef *c = last_pattern;
    Position start{window->buffer->first, 0};
    EXPECT_EQ(where(search_fixed(window, &start, false, u"^$")), "2,0");
    start = Position{line_at(window->buffer, 4), 0};
    EXPECT_EQ(where(search_fixed(window, &start, false, u"^$")), "none"); // no wrap
    EXPECT_EQ(where(search_fixed(window, &start, true, u"^$")), "2,0");
    EXPECT_EQ(where(search_fixed(window, &start, true, u"(")), "none");
    EXPECT_EQ(last_pattern, c);
    EXPECT_EQ(search(1, 0, false, u""), "5,0");
}

// The argument starts with its delimiter; changed is the return value, which counts lines and not
// replacements: three in "banana" still give 1.
struct SubstCase {
    const char *line;
    const char *argument;
    const char *result;
    int changed;
};

TEST_F(Search, SubstituteOneLine) {
    const SubstCase cases[] = {
        {"banana", "/a/o/", "bonana", 1}, {"banana", "/a/o/g", "bonono", 1},    {"abc", "/x*/-/g", "-a-b-c-", 1},
        {"abc", "/b*/-/g", "-a-c-", 1},   {"aaa", "/a*/-/g", "-", 1},           {"abc", "/b/\\&/", "a&c", 1},
        {"abc", "/b/[&&]/", "a[bb]c", 1}, {"ab", "/\\(a\\)b/\\1\\1/", "aa", 1}, {"a#b", "#\\##-#", "a-b", 1},
        {"abc", "/b/x", "axc", 1},        {"abc", "/z/x/", "abc", 0},           {"a/c", "/\\//x\\/y/", "ax/yc", 1},
        {"abc", "/$/!/", "abc!", 1},      {"abc", "/^/> /", "> abc", 1},        {"abc", "/b/x\\/", "ax/c", 1},
    };
    for (const SubstCase &c : cases) {
        load({u16(c.line)});
        std::u16string argument = u16(c.argument);
        EXPECT_EQ(substitute_command(window, nullptr, nullptr, argument.c_str()), c.changed) << c.argument;
        EXPECT_EQ(text(1), c.result) << c.argument;
    }
}

TEST_F(Search, SubstituteUsageAndRepeats) {
    load({u"a c", u"a c"});
    EXPECT_EQ(substitute_command(window, nullptr, nullptr, u"/a"), 0);
    EXPECT_EQ(status(), "Usage: :s/search pattern/replacement/");
    message_state = MS_ALL;
    EXPECT_EQ(repeat_substitute(window, nullptr, nullptr, u""), 0);
    EXPECT_EQ(status(), "No substitute to repeat!");
    Line *second = line_at(window->buffer, 2);
    EXPECT_EQ(substitute_command(window, nullptr, nullptr, u"/a/b/"), 1);
    ASSERT_NE(parse_pattern(u"c", u'/', false), nullptr);
    EXPECT_EQ(repeat_substitute_search(window, second, second, u""), 1);
    EXPECT_EQ(text(2), "a b");
    EXPECT_EQ(repeat_substitute(window, second, second, u""), 0); // "c" is the pattern now
    EXPECT_EQ(text(2), "a b");
    EXPECT_EQ(text(1), "b c");
    Line *first = window->buffer->first;
    EXPECT_EQ(repeat_substitute(window, first, first, u""), 1);
    EXPECT_EQ(text(1), "b b");
    EXPECT_EQ(search(2, 0, false, u""), "none"); // no "c" left anywhere
}

} // namespace
