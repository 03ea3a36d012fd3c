// The parameter table, settings in every form, the change checks and the
// listing of the set command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "display/windows.h"
#include "files/form.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/unit/window_fixture.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

// Applies settings as one string or as split words, then reads back the stored value, the window
// message, the beep count and the cells of an in-memory screen. The parameter table, the message
// and input_state are shared, so fresh() runs before each test and again between the cases of a
// table. Listings are checked both as drawn by the paged display and as lines taken straight from
// the producer. A drawn listing has to be dismissed before the producer is read directly, since
// both use the same read position.
constexpr int SCREEN_ROWS = 20;
constexpr int SCREEN_COLUMNS = 150;

std::u16string text_of(const char16_t *s) { return s ? std::u16string(s) : u"<none>"; }

std::vector<std::u16string> words_of(ParamIndex i) {
    std::vector<std::u16string> out;
    // The loop accepts a null list as well as an array that ends with a null pointer; both a
    // missing and an empty list give no words.
    for (const char16_t *const *w = param_words(i); w && *w; w++) out.emplace_back(*w);
    return out;
}

// Each test starts from freshly initialised parameters.
class Params : public StartedEditorTest<Params> {
  protected:
    void SetUp() override {
        start_editor(SCREEN_ROWS, SCREEN_COLUMNS);
        fresh();
    }

    static void fresh() {
        param_init();
        buffer->flags &= ~BUF_NOEDIT;
        buffer->form_flags = 0; // no file read into it yet
        gs_clear(&window->message);
        input_state = STATE_NORMAL;
        message_state = MS_ALL;
    }

    static std::u16string message() { return gs_text(&window->message); }

    // Hands over a writable copy, as the parser takes a non-const pointer, and so literals can be
    // passed. The result is true only if every word was accepted, though words after a failure are
    // still applied.
    static bool set(const std::u16string &words, bool report = true) {
        std::u16string copy = words;
        return param_set_string(window, copy.data(), report);
    }

    // The set command as the ex parser hands it over: words already split.
    static bool set_command(std::vector<std::u16string> words, bool report = true) {
        // The pointers lead into words, which is a by-value parameter and so lives until the call
        // returns. The closing null is not part of the count passed on.
        std::vector<char16_t *> argv;
        for (auto &w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        return param_set_command(window, static_cast<int>(words.size()), argv.data(), report);
    }

    // What a band of the paged display shows at a row.
    static std::u16string cells(int row, int column, int width) {
        std::u16string out;
        // Columns beyond the screen are left out, so a band may reach past the right edge.
        for (int c = column; c < column + width && c < mem_screen->width; c++) out += mem_screen->cells[row][c];
        while (!out.empty() && out.back() == u' ') out.pop_back();
        return out;
    }

    // The key that ends the paged display, pressed until it has ended.
    static void dismiss_listing() {
        // Ten pages are more than any listing here needs; the limit keeps a display that never
        // ends from hanging the test.
        for (int i = 0; i < 10 && input_state == STATE_DISPLAY; i++) display_page(window);
    }

    static std::vector<std::u16string> listing_lines() {
        std::vector<std::u16string> out;
        // Each line is copied before the next one is asked for. Reading up to the null also leaves
        // the producer at its start for the next caller.
        for (const char16_t *line = param_next_listing_line(); line; line = param_next_listing_line())
            out.emplace_back(line);
        return out;
    }
};

// One setting and its outcome. An empty message also means that no beep is expected. The parameter
// read back need not be the one named in the word: it may be one that changes along with it, or
// one that a refused word must leave alone.
struct SetCase {
    const char16_t *before; // applied silently first, or null
    const char16_t *word;
    bool ok;
    const char16_t *message;
    ParamIndex param;
    int32_t value;
};

// The position in this list is the stored value: dos is 2 and unix is 5. A shortened name such as
// "mac" is refused.
const char16_t *const FORMAT_CHOICES = u"Must be one of: cstring macintosh dos qnx tos unix";

TEST_F(Params, EveryFormOfASetting) {
    const SetCase cases[] = {
        {u"ai", u"noai", true, u"", P_AUTOINDENT, 0},
        {nullptr, u"ai", true, u"", P_AUTOINDENT, 1},
        {nullptr, u"autoindent", true, u"", P_AUTOINDENT, 1},
        {nullptr, u"ai=1", false, u"Invalid set of boolean parameter", P_AUTOINDENT, 0},
        {nullptr, u"AI", false, u"No such parameter", P_AUTOINDENT, 0},
        {nullptr, u"sw=4", true, u"", P_SHIFTWIDTH, 4},
        {nullptr, u"sw:4", true, u"", P_SHIFTWIDTH, 4},
        {nullptr, u"shiftwidth=12", true, u"", P_SHIFTWIDTH, 12},
        {nullptr, u"sw", false, u"Invalid set of numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=4x", false, u"Invalid numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=0x10", true, u"", P_SHIFTWIDTH, 16},
        {nullptr, u"sw=0XaF", true, u"", P_SHIFTWIDTH, 175},
        {u"sw=4", u"sw=010", true, u"", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=017", true, u"", P_SHIFTWIDTH, 15},
        {nullptr, u"sw=08", false, u"Invalid numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=0xg", false, u"Invalid numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=", false, u"Invalid numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"sw=-3", false, u"shiftwidth must be from 1 to 1048576", P_SHIFTWIDTH, 8},
        {u"sw=4", u"sw=0", false, u"shiftwidth must be from 1 to 1048576", P_SHIFTWIDTH, 4},
        {nullptr, u"ts=40", false, u"tabstop must be from 1 to 32", P_TABSTOP, 8},
        {u"ts=4", u"ts=0", false, u"tabstop must be from 1 to 32", P_TABSTOP, 4},
        {nullptr, u"ts=32", true, u"", P_TABSTOP, 32},
        {nullptr, u"ts=1", true, u"", P_TABSTOP, 1},
        {nullptr, u"format=mac", false, FORMAT_CHOICES, P_FORMAT, FORMAT_UNIX},
        {nullptr, u"fmt", false, FORMAT_CHOICES, P_FORMAT, FORMAT_UNIX},
        {nullptr, u"noformat", false, FORMAT_CHOICES, P_FORMAT, FORMAT_UNIX},
        {nullptr, u"fmt=dos", true, u"", P_FORMAT, FORMAT_DOS},
        {nullptr, u"js=on", true, u"", P_JUMPSCROLL, 2},
        {nullptr, u"js=ON", false, u"Must be one of: off auto on", P_JUMPSCROLL, 1},
        {nullptr, u"psv=paranoid", true, u"", P_PRESERVE, 3},
        {nullptr, u"nosw=4", false, u"Can't give \"no\" and a value", P_SHIFTWIDTH, 8},
        {nullptr, u"noai=1", false, u"Can't give \"no\" and a value", P_AUTOINDENT, 0},
        {nullptr, u"nosw", false, u"Invalid set of numeric parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"frobnicate", false, u"No such parameter", P_AUTOINDENT, 0},
        {nullptr, u"lisp", true, u"That parameter is not implemented!", P_LISP, 1},
        {nullptr, u"nomagic", true, u"", P_REGEXTYPE, 0},
        {u"nomagic", u"magic", true, u"", P_REGEXTYPE, 1},
        {u"rt=egrep nomagic", u"magic", true, u"", P_REGEXTYPE, 2},
        {u"nomagic", u"regextype=egrep", true, u"", P_MAGIC, 1},
        {nullptr, u"rt=tags", true, u"", P_MAGIC, 0},
        {nullptr, u"rt=perl", false, u"Must be one of: tags grep egrep", P_REGEXTYPE, 1},
        {nullptr, u"ct=unicode", true, u"", P_CODETYPE, 1},
        {nullptr, u"cp=65001", true, u"", P_CODEPAGE, 65001},
        {u"cp=65001", u"cp=12345", false, u"Invalid code page (12345)", P_CODEPAGE, 65001},
        {u"cp=65001", u"cp=0", true, u"", P_CODEPAGE, 0},
        {u"cp=65001", u"cp=-1", false, u"Invalid code page (-1)", P_CODEPAGE, 65001},
        {nullptr, u"noedit", true, u"", P_EDIT, 0},
        {u"noedit", u"edit", false, u"Can't set edit once it has been unset", P_EDIT, 0},
        {nullptr, u"edit", true, u"", P_EDIT, 1},
        {nullptr, u"sh", false, u"Invalid set of string parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"tags", false, u"Invalid set of list parameter", P_SHIFTWIDTH, 8},
        {nullptr, u"nows", true, u"", P_WRAPSCAN, 0},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(utf8(c.word));
        fresh();
        if (c.before) {
            ASSERT_TRUE(set(c.before, false));
        }
        int beeps = mem_screen->beeps;
        EXPECT_EQ(set_command({c.word}), c.ok);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(param_value(c.param), c.value);
        EXPECT_EQ(mem_screen->beeps > beeps, std::u16string(c.message) != u"");
    }
}

// Each numeric parameter takes the values that mean something for it, its
// ends included, and refuses the others with the values it takes; a number
// too large for 32 bits is refused rather than wrapped into the range.
TEST_F(Params, NumericSettingsKeepToTheirRanges) {
    struct {
        ParamIndex param;
        const char16_t *word;
        bool ok;
        int32_t value; // afterwards
    } cases[] = {
        {P_SHIFTWIDTH, u"sw=1", true, 1},
        {P_SHIFTWIDTH, u"sw=1048576", true, 1048576},
        {P_SHIFTWIDTH, u"sw=1048577", false, 8},
        {P_SHIFTWIDTH, u"sw=-1", false, 8},
        {P_SHIFTWIDTH, u"sw=2147483647", false, 8},
        {P_SHIFTWIDTH, u"sw=-2147483648", false, 8},
        {P_SHIFTWIDTH, u"sw=4294967297", false, 8},
        {P_SHIFTWIDTH, u"sw=0x100000001", false, 8},
        {P_TABSTOP, u"ts=32", true, 32},
        {P_TABSTOP, u"ts=33", false, 8},
        {P_TABSTOP, u"ts=4294967297", false, 8},
        {P_TIMEOUT, u"timeout=0", true, 0},
        {P_TIMEOUT, u"timeout=2147483647", true, 2147483647},
        {P_TIMEOUT, u"timeout=-1", false, 200},
        {P_TIMEOUT, u"timeout=2147483648", false, 200},
        {P_PRESERVETIME, u"psvt=0", true, 0},
        {P_PRESERVETIME, u"psvt=2147483", true, 2147483},
        {P_PRESERVETIME, u"psvt=2147484", false, 5},
        {P_PRESERVETIME, u"psvt=-5", false, 5},
        {P_WRAPMARGIN, u"wm=0", true, 0},
        {P_WRAPMARGIN, u"wm=-1", false, 0},
        {P_REPORT, u"report=0", true, 0},
        {P_REPORT, u"report=-1", false, 5},
        {P_REPORT, u"report=99999999999", false, 5},
        {P_TAGLENGTH, u"tlh=-1", false, 0},
        {P_AUTOSPLIT, u"as=0", true, 0},
        {P_AUTOSPLIT, u"as=-2", false, 2},
        {P_MINROWS, u"min=0", true, 0},
        {P_MINROWS, u"min=-1", false, 2},
        {P_COLOR, u"co=0", true, 0},
        {P_COLOR, u"co=0xff", true, 255},
        {P_COLOR, u"co=256", false, 7},
        {P_ROSCOLOR, u"rst=-1", false, 6},
        {P_STATUSCOLOR, u"st=0x100", false, 2},
        {P_SYSTEMCOLOR, u"sy=1000", false, 7},
        {P_HARDTABS, u"ht=-8", false, 0},
        {P_SCROLL, u"scroll=-1", false, 0},
        {P_WINDOW, u"window=-1", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.word));
        fresh();
        ParamRange range = param_range(c.param);
        GrowString expected = {};
        if (!c.ok) gs_format(&expected, u"%s must be from %d to %d", params[c.param].name, range.least, range.most);
        EXPECT_EQ(set_command({c.word}), c.ok);
        EXPECT_EQ(message(), c.ok ? std::u16string() : std::u16string(gs_text(&expected)));
        EXPECT_EQ(param_value(c.param), c.value);
        gs_free(&expected);
    }
    // Every numeric parameter has a range that holds its default, and only
    // the code page, which its check keeps to the system's pages, takes
    // numbers below 0.
    fresh();
    for (int i = 0; i < PARAM_COUNT; i++) {
        if ((params[i].flags & PARAM_KIND) != PARAM_NUMERIC) continue;
        ParamRange range = param_range(static_cast<ParamIndex>(i));
        SCOPED_TRACE(utf8(params[i].name));
        EXPECT_LE(range.least, params[i].value);
        EXPECT_GE(range.most, params[i].value);
        EXPECT_EQ(range.least < 0, i == P_CODEPAGE);
    }
    EXPECT_EQ(param_range(P_SHIFTWIDTH).most, 1 << 20);
    EXPECT_EQ(param_range(P_TABSTOP).least, 1);
}

TEST_F(Params, FailuresAreSilentWithoutReport) {
    const char16_t *const failing[] = {u"nosw=4", u"frobnicate", u"ai=1",     u"sw=4x", u"ts=40",
                                       u"fmt",    u"format=mac", u"cp=12345", u"sw=-1", u"co=256"};
    for (const char16_t *word : failing) {
        SCOPED_TRACE(utf8(word));
        fresh();
        int beeps = mem_screen->beeps;
        EXPECT_FALSE(set(word, false));
        EXPECT_EQ(message(), u"");
        EXPECT_EQ(mem_screen->beeps, beeps);
    }
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 8);
    EXPECT_EQ(param_value(P_TABSTOP), 8);
    EXPECT_EQ(param_value(P_FORMAT), FORMAT_UNIX);
}

TEST_F(Params, NotImplementedIsStoredQuietlyWithoutReport) {
    // The word after "lisp" shows that an unimplemented parameter does not make the whole string
    // fail.
    EXPECT_TRUE(set(u"lisp sw=3", false));
    EXPECT_EQ(param_value(P_LISP), 1);
    EXPECT_EQ(message(), u"");
}

TEST_F(Params, StringAndListValues) {
    EXPECT_TRUE(set(u"sh=/bin/sh hf=c:\\x\\y.hlp"));
    EXPECT_EQ(text_of(param_text(P_SHELL)), u"/bin/sh");
    EXPECT_EQ(text_of(param_text(P_HELPFILE)), u"c:\\x\\y.hlp");

    EXPECT_EQ(words_of(P_TAGS), (std::vector<std::u16string>{u"tags"}));
    EXPECT_TRUE(set(u"tags=,one,two,,three"));
    EXPECT_EQ(words_of(P_TAGS), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    // A value with no words leaves the list as it was.
    EXPECT_TRUE(set(u"tags=,,,"));
    EXPECT_EQ(words_of(P_TAGS), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    EXPECT_EQ(text_of(param_format(&params[P_TAGS], 0)), u"tags=one two three");
}

TEST_F(Params, DefaultsAfterInit) {
    // Where the build installs the help file, not a drive letter's path.
    EXPECT_EQ(text_of(param_text(P_HELPFILE)), u"" QOM_HELP_DIR "/qom.hlp");
    EXPECT_EQ(text_of(param_text(P_PARAGRAPHS)), u"^($|\\.([ILPQ]P|LI|[plib]p))");
    EXPECT_EQ(text_of(param_text(P_SECTIONS)), u"^({|\\.([NS]H|HU|nh|sh))");
    EXPECT_EQ(text_of(param_text(P_SENTENCES)), u"\\<[A-Z]");
    EXPECT_EQ(text_of(param_text(P_SHELL)), u"<none>");
    // Lines end in LF here, also in a new file.
    EXPECT_EQ(text_of(buffer_format_name(buffer)), u"unix");
    EXPECT_EQ(text_of(buffer_codetype_name(buffer)), u"multibyte");
    EXPECT_EQ(text_of(current_format_name), u"unix");
    EXPECT_EQ(current_format.first_terminator, 10);
    EXPECT_EQ(current_format.second_terminator, -1);
    EXPECT_EQ(param_value(P_MAGIC), 1);
    EXPECT_EQ(param_value(P_REGEXTYPE), 1);
    EXPECT_EQ(param_value(P_COLOR), 0x07);
    EXPECT_EQ(param_value(P_STATUSCOLOR), 0x02);

    // A second start-up forgets what the user set.
    ASSERT_TRUE(set(u"sw=3 sh=/bin/sh fmt=dos"));
    fresh();
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 8);
    EXPECT_EQ(text_of(param_text(P_SHELL)), u"<none>");
    EXPECT_EQ(text_of(current_format_name), u"unix");
    EXPECT_TRUE(set_command({}));
    EXPECT_EQ(cells(0, 0, 50), u"Parameters:");
    EXPECT_EQ(cells(1, 0, 50), u"");
    dismiss_listing();
    EXPECT_EQ(listing_lines(), std::vector<std::u16string>{u"Parameters:"});
}

TEST_F(Params, StartUpSettingsWithOrWithoutSet) {
    ASSERT_TRUE(set(u"set ai sw=4", true));
    EXPECT_EQ(param_value(P_AUTOINDENT), 1);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 4);
    fresh();
    // Blanks and tabs both separate words, and those at either end are ignored.
    ASSERT_TRUE(set(u" ai\tsw=4 ", true));
    EXPECT_EQ(param_value(P_AUTOINDENT), 1);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 4);

    // Every word is tried, and "set" is only skipped in front.
    fresh();
    // Here sw=x fails, ai is applied, "set" is taken for an unknown parameter and ts=4 is applied.
    // The result is false, and the message is that of the last failure.
    EXPECT_FALSE(set(u"sw=x ai set ts=4", true));
    EXPECT_EQ(param_value(P_AUTOINDENT), 1);
    EXPECT_EQ(param_value(P_TABSTOP), 4);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 8);
    EXPECT_EQ(message(), u"No such parameter");
}

TEST_F(Params, SetCommandStopsAtFirstFailure) {
    // Unlike the start-up string, the command leaves the remaining words alone after a failure, so
    // shiftwidth keeps its 8. "all" asks for a listing only in first place; here it is an unknown
    // name.
    EXPECT_FALSE(set_command({u"ai", u"all", u"sw=4"}));
    EXPECT_EQ(param_value(P_AUTOINDENT), 1);
    EXPECT_EQ(param_value(P_SHIFTWIDTH), 8);
    EXPECT_EQ(message(), u"No such parameter");
    EXPECT_EQ(input_state, STATE_NORMAL);
}

TEST_F(Params, ParseNumber) {
    struct Case {
        const char16_t *text;
        int32_t value;
        const char16_t *rest;
    };
    // The cursor is left on the first character not used. In "08" the leading 0 is the octal
    // number and 8 remains; in "0xg" the x is not taken, because no hexadecimal digit follows.
    // "abc" gives 0 with the cursor unmoved, so a caller must look at the cursor to tell a missing
    // number from a real 0. Blanks are skipped before the sign and after it, but not behind the
    // number.
    const Case cases[] = {
        {u" 12x", 12, u"x"}, {u"- 7", -7, u""},  {u"0x1F", 31, u""},  {u"0XaB", 171, u""},      {u"017", 15, u""},
        {u"08", 0, u"8"},    {u"0xg", 0, u"xg"}, {u"abc", 0, u"abc"}, {u"\t-0x10 ", -16, u" "},
    };
    for (const Case &c : cases) {
        const char16_t *cursor = c.text;
        EXPECT_EQ(param_parse_number(&cursor), c.value) << utf8(c.text);
        EXPECT_EQ(std::u16string(cursor), c.rest) << utf8(c.text);
    }
}

TEST_F(Params, FormatOfEachKind) {
    // Written straight into the table, because a setting by name could not store it. Valid values
    // are 0 to 2, for off, auto and on, so 3 and -1 test both sides of the lookup.
    params[P_JUMPSCROLL].value = 3;
    EXPECT_EQ(text_of(param_format(&params[P_JUMPSCROLL], 0)), u"jumpscroll=INTERNAL ERROR");
    params[P_JUMPSCROLL].value = -1;
    EXPECT_EQ(text_of(param_format(&params[P_JUMPSCROLL], 0)), u"jumpscroll=INTERNAL ERROR");
    // The second argument is the number of blanks put in front; a text with nothing to show still
    // gets its equals sign.
    EXPECT_EQ(text_of(param_format(&params[P_ADAPATH], 2)), u"  adapath=");
    EXPECT_EQ(text_of(param_format(&params[P_WRAPSCAN], 0)), u"wrapscan");
    EXPECT_EQ(text_of(param_format(&params[P_LIST], 1)), u" nolist");
    EXPECT_EQ(text_of(param_format(&params[P_TIMEOUT], 0)), u"timeout=200");
}

TEST_F(Params, ListingOfChangedParameters) {
    ASSERT_TRUE(set(u"ai sw=4 lisp ts=8"));
    // The format a file read shows to be other than the default counts as
    // changed too.
    buffer_take_form(buffer, {FORMAT_DOS, CODE_MULTIBYTE, 0, 0});
    const std::vector<std::u16string> expected = {u"Parameters:", u"   autoindent", u"   format=dos",
                                                  u"   shiftwidth=4", u"   tabstop=8"};

    EXPECT_TRUE(set_command({}));
    EXPECT_EQ(input_state, STATE_DISPLAY);
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(cells(static_cast<int>(i), 0, 50), expected[i]) << i;
    EXPECT_EQ(cells(static_cast<int>(expected.size()), 0, SCREEN_COLUMNS), u"");
    dismiss_listing();
    EXPECT_EQ(input_state, STATE_NORMAL);

    // The producer starts over after each end.
    EXPECT_EQ(listing_lines(), expected);
    EXPECT_EQ(listing_lines(), expected);
}

TEST_F(Params, ListingStaysHiddenWithoutReport) {
    // Both calls succeed although nothing is shown, so the return value does not tell whether a
    // display was opened.
    EXPECT_TRUE(set_command({}, false));
    EXPECT_TRUE(set_command({u"all"}, false));
    EXPECT_EQ(input_state, STATE_NORMAL);
}

std::vector<std::u16string> full_listing() {
    std::vector<std::u16string> lines = {
        u"Parameters:",
        u"   noautoindent",
        u"   autosplit=2",
        u"   nocchars",
        u"   codepage=" + std::u16string(u""),
        u"   codetype=multibyte",
        u"   color=7",
        u"   edit",
        u"   noerrorbells",
        u"   extendedkey",
        u"   format=unix",
        u"   helpfile=" QOM_HELP_DIR "/qom.hlp",
        u"   noignorecase",
        u"   jumpscroll=auto",
        u"   nolist",
        u"   magic",
        u"   minrows=2",
        u"   nonumber",
        u"   paragraphs=^($|\\.([ILPQ]P|LI|[plib]p))",
        u"   preserve=standard",
        u"   preservetime=5",
        u"   noreadonly",
        u"   regextype=grep",
        u"   noremap",
        u"   report=5",
        u"   roscolor=6",
        u"   sections=^({|\\.([NS]H|HU|nh|sh))",
        u"   sentences=\\<[A-Z]",
        u"   shell=",
        u"   shiftwidth=8",
        u"   noshowmatch",
        u"   statuscolor=2",
        u"   systemcolor=7",
        u"   tabs",
        u"   tabstop=8",
        u"   taglength=0",
        u"   tags=tags",
        u"   timeout=200",
        u"   novbell",
        u"   wrapmargin=0",
        u"   wrapscan",
    };
    std::string cp = std::to_string(param_value(P_CODEPAGE));
    lines[4] += std::u16string(cp.begin(), cp.end());
    return lines;
}

TEST_F(Params, ListingOfAllParameters) {
    const std::vector<std::u16string> expected = full_listing();
    // 150 columns give three bands of 50; each band holds the rows above the prompt.
    const int band_rows = SCREEN_ROWS - 2;
    // All 41 lines have to fit the 3 * 18 = 54 places of one page; with more, the first band would
    // be used again for a second page and the loop below would not hold.
    ASSERT_LE(expected.size(), static_cast<size_t>(3 * band_rows));
    // A value given after "all" is accepted and does not change the listing.
    EXPECT_TRUE(set_command({u"all=1"}));
    for (size_t i = 0; i < expected.size(); i++) {
        int band = static_cast<int>(i) / band_rows;
        int row = static_cast<int>(i) % band_rows;
        EXPECT_EQ(cells(row, band * 50, 50), expected[i]) << i;
    }
    dismiss_listing();
    EXPECT_EQ(listing_lines(), expected);
}

TEST_F(Params, ListingColumnWidth) {
    struct Case {
        uint32_t columns;
        int band;
    };
    // The first line of a band after the first: what lands at its column.
    const Case cases[] = {{89, 0}, {90, 45}, {134, 67}, {135, 45}, {150, 50}};
    const std::vector<std::u16string> expected = full_listing();
    const uint32_t columns = window->columns;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        // Only the window's idea of its width changes; the screen keeps 150 columns, so text drawn
        // too far right is still seen.
        window->columns = c.columns;
        // Wipes what the previous width drew, which could otherwise pass for a band of this one.
        mem_screen_reset(mem_screen, SCREEN_ROWS, SCREEN_COLUMNS);
        mem_screen->active = true;
        EXPECT_TRUE(set_command({u"all"}));
        const int band_rows = SCREEN_ROWS - 2;
        if (c.band == 0) {
            EXPECT_EQ(cells(0, 0, SCREEN_COLUMNS), u"Parameters:");
        } else {
            EXPECT_EQ(cells(0, 0, c.band), u"Parameters:");
            EXPECT_EQ(cells(0, c.band, c.band), expected[band_rows]);
        }
        // With a single band the 41 lines need three pages of 18, so one press would not end the
        // display.
        dismiss_listing();
    }
    window->columns = columns;
}

TEST_F(Params, EmptyWordListsChangedOnes) {
    ASSERT_TRUE(set(u"nows"));
    // An empty first word counts as no word at all.
    EXPECT_TRUE(set_command({u""}));
    EXPECT_EQ(cells(0, 0, 50), u"Parameters:");
    EXPECT_EQ(cells(1, 0, 50), u"   nowrapscan");
    EXPECT_EQ(cells(2, 0, 50), u"");
    dismiss_listing();
}

// A valid value becomes the window's buffer's own; a refused one changes
// neither the buffer nor the selection.
TEST_F(Params, FormatAndCodeTypeChecks) {
    EXPECT_FALSE(check_format(nullptr, 6, true));
    EXPECT_EQ(message(), u"Invalid text file format (6)");
    EXPECT_FALSE(check_format(window, -1, true));
    EXPECT_EQ(message(), u"Invalid text file format (-1)");
    EXPECT_EQ(text_of(current_format_name), u"unix");
    EXPECT_EQ(text_of(buffer_format_name(buffer)), u"unix");

    gs_clear(&window->message);
    EXPECT_FALSE(check_format(window, 9, false));
    EXPECT_EQ(message(), u"");
    EXPECT_TRUE(check_format(window, FORMAT_DOS, true));
    EXPECT_EQ(text_of(current_format_name), u"dos");
    EXPECT_EQ(current_format.first_terminator, 13);
    EXPECT_EQ(current_format.second_terminator, 10);
    EXPECT_EQ(buffer_format(buffer), FORMAT_DOS);
    EXPECT_TRUE(check_format(window, 0, true));
    EXPECT_EQ(text_of(current_format_name), u"cstring");
    EXPECT_EQ(current_format.first_terminator, 0);
    EXPECT_EQ(text_of(buffer_format_name(buffer)), u"cstring");

    EXPECT_FALSE(check_codetype(window, 3, true));
    EXPECT_EQ(message(), u"Invalid text code type (3)");
    EXPECT_EQ(text_of(current_codetype_name), u"multibyte");
    EXPECT_TRUE(check_codetype(window, 2, false));
    EXPECT_EQ(text_of(current_codetype_name), u"binary");
    EXPECT_EQ(current_codetype, CODE_BINARY);
    EXPECT_EQ(text_of(buffer_codetype_name(buffer)), u"binary");

    EXPECT_FALSE(format_select(FORMAT_COUNT));
    EXPECT_FALSE(codetype_select(-1));
    EXPECT_EQ(text_of(current_codetype_name), u"binary");
    EXPECT_EQ(text_of(current_format_name), u"cstring");
    // The checks leave the default to the set command's store.
    EXPECT_EQ(param_value(P_FORMAT), FORMAT_UNIX);
    EXPECT_EQ(param_value(P_CODETYPE), CODE_MULTIBYTE);
}

// "format" and "codetype" are the current buffer's: setting them changes
// that buffer and the default of buffers with no file of their own yet,
// never another buffer's, and the listing shows the current buffer's own.
TEST_F(Params, FormatAndCodeTypeBelongToTheBuffer) {
    Buffer *other = new_buffer();
    ASSERT_NE(other, nullptr);
    buffer_take_form(other, {FORMAT_DOS, CODE_UNICODE, 0, 0});
    ASSERT_TRUE(set(u"fmt=macintosh ct=binary"));
    EXPECT_EQ(buffer_format(buffer), FORMAT_MACINTOSH);
    EXPECT_EQ(buffer_codetype(buffer), CODE_BINARY);
    EXPECT_EQ(text_of(buffer_format_name(other)), u"dos");
    EXPECT_EQ(text_of(buffer_codetype_name(other)), u"unicode");
    EXPECT_EQ(default_form().format, FORMAT_MACINTOSH);
    EXPECT_EQ(default_form().codetype, CODE_BINARY);
    const std::vector<std::u16string> own = {u"Parameters:", u"   codetype=binary", u"   format=macintosh"};
    EXPECT_EQ(listing_lines(), own);

    current_buffer = other;
    const std::vector<std::u16string> others = {u"Parameters:", u"   codetype=unicode", u"   format=dos"};
    EXPECT_EQ(listing_lines(), others);
    current_buffer = buffer;
    free_buffer(other);
}

TEST_F(Params, CodePageCheck) {
    EXPECT_TRUE(check_codepage(window, 65001, true));
    // The silent call comes before the reported one, so that the message line is still empty when
    // it is checked.
    EXPECT_FALSE(check_codepage(window, 12345, false));
    EXPECT_EQ(message(), u"");
    EXPECT_FALSE(check_codepage(window, 12345, true));
    EXPECT_EQ(message(), u"Invalid code page (12345)");
}

TEST_F(Params, NoEditMarksEveryShownBuffer) {
    // A second window on another buffer, below the first; never drawn.
    Buffer *other = new_buffer();
    ASSERT_NE(other, nullptr);
    Window *below = new_window(window, window->next);
    ASSERT_NE(below, nullptr);
    attach_buffer(below, other);
    // Only a reported setting marks the buffers already shown.
    EXPECT_TRUE(edit_changed(window, 0, false));
    EXPECT_FALSE(other->flags & BUF_NOEDIT);
    EXPECT_TRUE(edit_changed(window, 0, true));
    EXPECT_TRUE(buffer->flags & BUF_NOEDIT);
    // The mark reaches a buffer shown only in another window than the one passed in.
    EXPECT_TRUE(other->flags & BUF_NOEDIT);
    // The window goes first, because it still refers to the buffer.
    free_window(below);
    free_buffer(other);

    // Removes the mark left by the direct call, so that the next check proves what the setting
    // itself does.
    buffer->flags &= ~BUF_NOEDIT;
    EXPECT_TRUE(set(u"noedit"));
    EXPECT_TRUE(buffer->flags & BUF_NOEDIT);
    // edit was stored as 0 just above, and turning it on again is refused even when nothing is
    // reported.
    EXPECT_FALSE(edit_changed(window, 1, false));
    EXPECT_EQ(message(), u"");
    EXPECT_EQ(param_value(P_EDIT), 0);
}

TEST_F(Params, FailedCopyKeepsTheOldValue) {
    ASSERT_TRUE(set(u"sh=/bin/sh"));
    // Only the copies are refused (both texts are 22 units long), so that
    // the messages can still be composed.
    heap_should_fail = [](size_t bytes) { return bytes == 23 * sizeof(char16_t); };
    param_store(P_SHELL, u"/usr/local/bin/bash5.2");
    EXPECT_EQ(message(), u"Can't allocate memory for parameter");
    gs_clear(&window->message);
    param_store(P_TAGS, u"a,b,c,d,e,f,g,h,i,j,kl");
    heap_should_fail = nullptr;
    EXPECT_EQ(message(), u"Can't allocate memory for parameter");
    EXPECT_EQ(text_of(param_text(P_SHELL)), u"/bin/sh");
    EXPECT_EQ(words_of(P_TAGS), (std::vector<std::u16string>{u"tags"}));
}

} // namespace
