// The parameter table, its defaults, storage and the checks that tie
// "magic" and "regextype" together.
#include <array>
#include <iterator>

#include "console/console.h"
#include "console/platform.h"
#include "display/message.h"
#include "files/format.h"
#include "files/textfile.h"
#include "normal/operators.h"
#include "params/defaults.h"
#include "params/params.h"
#include "text/marks.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

constexpr uint32_t B = PARAM_BOOLEAN;
constexpr uint32_t N = PARAM_NUMERIC;
constexpr uint32_t S = PARAM_STRING;
constexpr uint32_t E = PARAM_ENUM;
constexpr uint32_t L = PARAM_LIST;
constexpr ParamCheck NI = check_not_implemented;

// The position of a name is the value stored for it, so the order in these lists is fixed by the
// defaults: 1 stands for "auto" here and for "standard" below.
const char16_t *const jumpscroll_names[] = {u"off", u"auto", u"on", nullptr};
const char16_t *const preserve_names[] = {u"unsafe", u"standard", u"safe", u"paranoid", nullptr};
// The order is relied on elsewhere: check_magic and check_regextype treat 0 as the literal
// dialect, and translate_pattern compares the value with 0, 1 and 2.
const char16_t *const regextype_names[] = {u"tags", u"grep", u"egrep", nullptr};

// Shared by the skipping of leading delimiters and the split itself, which have to agree on what a
// delimiter is.
const char16_t *const list_delimiters = u" \t,";

// A row as compiled in, with the index it must have.
struct ParamRow {
    ParamIndex index;
    Parameter parameter;
};

// Texts, lists and value-name lists are filled in by param_init; the rest of
// a row is its default.  Each row names its index, for the check below.
// clang-format off
constexpr ParamRow compiled_rows[] = {
    {P_ADA, {u"ada", u"ada", B, 0, NI, nullptr}},
    {P_ADAPATH, {u"adapath", u"adapath", S, 0, NI, nullptr}},
    {P_AUTOINDENT, {u"autoindent", u"ai", B, 0, nullptr, nullptr}},
    {P_AUTOPRINT, {u"autoprint", u"ap", B, 0, NI, nullptr}},
    {P_AUTOSPLIT, {u"autosplit", u"as", N, 2, nullptr, nullptr}},
    {P_AUTOWRITE, {u"autowrite", u"aw", B, 0, NI, nullptr}},
    {P_BEAUTIFY, {u"beautify", u"bf", B, 0, NI, nullptr}},
    {P_CCHARS, {u"cchars", u"cchars", B, 0, nullptr, nullptr}},
    {P_CODEPAGE, {u"codepage", u"cp", N, 0, check_codepage, nullptr}},
    {P_CODETYPE, {u"codetype", u"ct", E, 0, check_codetype, nullptr}},
    {P_COLOR, {u"color", u"co", N, 7, nullptr, nullptr}},
    {P_DIRECTORY, {u"directory", u"dir", S, 0, NI, nullptr}},
    {P_EDCOMPATIBLE, {u"edcompatible", u"edcompatible", B, 0, NI, nullptr}},
    {P_EDIT, {u"edit", u"edit", B, 1, edit_changed, nullptr}},
    {P_ERRORBELLS, {u"errorbells", u"eb", B, 0, nullptr, nullptr}},
    {P_EXTENDEDKEY, {u"extendedkey", u"ek", B, 1, nullptr, nullptr}},
    {P_FORMAT, {u"format", u"fmt", E, 2, check_format, nullptr}},
    {P_HARDTABS, {u"hardtabs", u"ht", N, 0, NI, nullptr}},
    {P_HELPFILE, {u"helpfile", u"hf", S, 0, nullptr, nullptr}},
    {P_IGNORECASE, {u"ignorecase", u"ic", B, 0, nullptr, nullptr}},
    {P_JUMPSCROLL, {u"jumpscroll", u"js", E, 1, nullptr, nullptr}},
    {P_LISP, {u"lisp", u"lisp", B, 0, NI, nullptr}},
    {P_LIST, {u"list", u"ls", B, 0, nullptr, nullptr}},
    {P_MAGIC, {u"magic", u"magic", B, 1, check_magic, nullptr}},
    {P_MESG, {u"mesg", u"mesg", B, 0, NI, nullptr}},
    {P_MINROWS, {u"minrows", u"min", N, 2, nullptr, nullptr}},
    {P_MODELINE, {u"modeline", u"modeline", B, 0, NI, nullptr}},
    {P_NUMBER, {u"number", u"nu", B, 0, nullptr, nullptr}},
    {P_OPEN, {u"open", u"open", B, 0, NI, nullptr}},
    {P_OPTIMIZE, {u"optimize", u"opt", B, 0, NI, nullptr}},
    {P_PARAGRAPHS, {u"paragraphs", u"para", S, 0, nullptr, nullptr}},
    {P_PRESERVE, {u"preserve", u"psv", E, 1, nullptr, nullptr}},
    {P_PRESERVETIME, {u"preservetime", u"psvt", N, 5, nullptr, nullptr}},
    {P_PROMPT, {u"prompt", u"prompt", B, 0, NI, nullptr}},
    {P_READONLY, {u"readonly", u"ro", B, 0, nullptr, nullptr}},
    {P_REDRAW, {u"redraw", u"redraw", B, 0, NI, nullptr}},
    {P_REGEXTYPE, {u"regextype", u"rt", E, 1, check_regextype, nullptr}},
    {P_REMAP, {u"remap", u"remap", B, 0, nullptr, nullptr}},
    {P_REPORT, {u"report", u"report", N, 5, nullptr, nullptr}},
    {P_ROSCOLOR, {u"roscolor", u"rst", N, 6, nullptr, nullptr}},
    {P_SCROLL, {u"scroll", u"scroll", N, 0, NI, nullptr}},
    {P_SECTIONS, {u"sections", u"sections", S, 0, nullptr, nullptr}},
    {P_SENTENCES, {u"sentences", u"sentences", S, 0, nullptr, nullptr}},
    {P_SHELL, {u"shell", u"sh", S, 0, nullptr, nullptr}},
    {P_SHIFTWIDTH, {u"shiftwidth", u"sw", N, 8, nullptr, nullptr}},
    {P_SHOWMATCH, {u"showmatch", u"sm", B, 0, nullptr, nullptr}},
    {P_SLOWOPEN, {u"slowopen", u"slowopen", B, 0, NI, nullptr}},
    {P_SOURCEANY, {u"sourceany", u"sourceany", B, 0, NI, nullptr}},
    {P_STATUSCOLOR, {u"statuscolor", u"st", N, 2, nullptr, nullptr}},
    {P_SYSTEMCOLOR, {u"systemcolor", u"sy", N, 7, nullptr, nullptr}},
    {P_TABS, {u"tabs", u"tabs", B, 1, nullptr, nullptr}},
    {P_TABSTOP, {u"tabstop", u"ts", N, 8, nullptr, nullptr}},
    {P_TAGLENGTH, {u"taglength", u"tlh", N, 0, nullptr, nullptr}},
    {P_TAGS, {u"tags", u"tags", L, 0, nullptr, nullptr}},
    {P_TERM, {u"term", u"term", S, 0, NI, nullptr}},
    {P_TERSE, {u"terse", u"terse", B, 0, NI, nullptr}},
    {P_TIMEOUT, {u"timeout", u"timeout", N, 200, nullptr, nullptr}},
    {P_TTYTYPE, {u"ttytype", u"ttytype", S, 0, NI, nullptr}},
    {P_VBELL, {u"vbell", u"vb", B, 0, nullptr, nullptr}},
    {P_WARN, {u"warn", u"warn", B, 0, NI, nullptr}},
    {P_WINDOW, {u"window", u"window", N, 0, NI, nullptr}},
    {P_WRAPMARGIN, {u"wrapmargin", u"wm", N, 0, nullptr, nullptr}},
    {P_WRAPSCAN, {u"wrapscan", u"ws", B, 1, nullptr, nullptr}},
    {P_WRITEANY, {u"writeany", u"wa", B, 0, NI, nullptr}},
    {PARAM_COUNT, {nullptr, nullptr, 0, 0, nullptr, nullptr}},
};
// clang-format on

constexpr int32_t NO_LIMIT = INT32_MAX;
// Colours are console attributes: a background and a foreground of 16 each.
constexpr int32_t LAST_COLOUR = 255;
// The pause before a preserve is waited in milliseconds, in 32 bits.
constexpr int32_t LONGEST_PAUSE = INT32_MAX / 1000;
constexpr int32_t WIDEST_TAB = 32;

struct RangeRow {
    ParamIndex index;
    ParamRange range;
};

// A row for every numeric parameter, in table order.
constexpr RangeRow range_rows[] = {
    {P_AUTOSPLIT, {0, NO_LIMIT}},      {P_CODEPAGE, {INT32_MIN, INT32_MAX}}, {P_COLOR, {0, LAST_COLOUR}},
    {P_HARDTABS, {0, NO_LIMIT}},       {P_MINROWS, {0, NO_LIMIT}},           {P_PRESERVETIME, {0, LONGEST_PAUSE}},
    {P_REPORT, {0, NO_LIMIT}},         {P_ROSCOLOR, {0, LAST_COLOUR}},       {P_SCROLL, {0, NO_LIMIT}},
    {P_SHIFTWIDTH, {1, INDENT_LIMIT}}, {P_STATUSCOLOR, {0, LAST_COLOUR}},    {P_SYSTEMCOLOR, {0, LAST_COLOUR}},
    {P_TABSTOP, {1, WIDEST_TAB}},      {P_TAGLENGTH, {0, NO_LIMIT}},         {P_TIMEOUT, {0, NO_LIMIT}},
    {P_WINDOW, {0, NO_LIMIT}},         {P_WRAPMARGIN, {0, NO_LIMIT}},
};

constexpr bool ranges_fit_numeric_rows() {
    size_t next = 0;
    for (int i = 0; i < PARAM_COUNT; i++) {
        bool numeric = compiled_rows[i].parameter.flags == PARAM_NUMERIC;
        bool ranged = next < std::size(range_rows) && range_rows[next].index == i;
        if (numeric != ranged) return false;
        if (ranged) {
            const ParamRange &r = range_rows[next++].range;
            int32_t value = compiled_rows[i].parameter.value;
            if (r.least > r.most || value < r.least || value > r.most) return false;
        }
    }
    return next == std::size(range_rows);
}
static_assert(ranges_fit_numeric_rows(), "every numeric parameter needs a range that holds its default");

constexpr bool rows_in_index_order() {
    if (std::size(compiled_rows) != PARAM_COUNT + 1) return false;
    for (int i = 0; i <= PARAM_COUNT; i++)
        if (compiled_rows[i].index != i) return false;
    return true;
}
static_assert(rows_in_index_order(), "the parameter rows and ParamIndex disagree in order");

constexpr std::array<Parameter, PARAM_COUNT + 1> compiled_params() {
    std::array<Parameter, PARAM_COUNT + 1> rows{};
    for (int i = 0; i <= PARAM_COUNT; i++) rows[i] = compiled_rows[i].parameter;
    return rows;
}

} // namespace

constinit std::array<Parameter, PARAM_COUNT + 1> params = compiled_params();

namespace {

// The dialect "nomagic" put aside, for "magic" to bring back.
int32_t saved_regextype = 1;

// Masks out PARAM_CHANGED, without which a parameter once set would no longer match its kind in a
// comparison or switch.
uint32_t kind_of(ParamIndex index) { return params[index].flags & PARAM_KIND; }

void free_words(Parameter *p) {
    auto **words = static_cast<char16_t **>(p->pointer);
    if (!words) return;
    // Two blocks belong to a list: the characters, which start at words[0], and the array of
    // pointers. The characters have to go first, as their address is read from the array.
    free_mem(words[0]);
    free_mem(words);
    p->pointer = nullptr;
}

// A null text clears the parameter. When the copy cannot be made, the old text stays in place.
void store_text(Parameter *p, const char16_t *text) {
    char16_t *copy = nullptr;
    if (text) {
        copy = dup_string(text);
        if (!copy) {
            show_error(current_window, u"Can't allocate memory for parameter");
            return;
        }
    }
    // The old text is freed only after the copy exists, so text may be the parameter's own current
    // value.
    free_mem(p->pointer);
    p->pointer = copy;
}

// The words must start the copy, so that freeing words[0] frees the block:
// leading delimiters are left out of the copy.
void store_list(Parameter *p, const char16_t *text) {
    // A null text leaves the list as it is, unlike store_text, where null clears the value.
    if (!text) return;
    while (*text && wstr_chr(list_delimiters, *text)) text++;
    char16_t *copy = dup_string(text);
    if (!copy) {
        show_error(current_window, u"Can't allocate memory for parameter");
        return;
    }
    char16_t **words = nullptr;
    int count = split_words(copy, list_delimiters, &words);
    // A text with no words, such as " ,", is dropped here without a message and the old list
    // stays. The last test guards what free_words needs: the first word has to be the start of the
    // block.
    if (count <= 0 || !words || words[0] != copy) {
        free_mem(words);
        free_mem(copy);
        return;
    }
    // Done only when the new array is complete, so the earlier returns leave a usable list behind.
    free_words(p);
    p->pointer = words;
}

// A second param_init (a test's fresh start) gives back the same defaults,
// changed bits cleared.
void reset_to_pristine() {
    for (int i = 0; i < PARAM_COUNT; i++) {
        Parameter *p = &params[i];
        if (p->flags & PARAM_STRING) free_mem(p->pointer);
        if (p->flags & PARAM_LIST) free_words(p);
        *p = compiled_rows[i].parameter;
    }
}

// Lets the checks act on the defaults just stored, in table order, with no window and no messages;
// their answers are ignored.
void run_checks() {
    for (int i = 0; i < PARAM_COUNT; i++) {
        const Parameter *p = &params[i];
        if (!p->check || p->check == check_not_implemented) continue;
        // Passes the form ParamCheck expects: the pointer for strings and lists, the integer for
        // the other kinds.
        bool text = p->flags & (PARAM_STRING | PARAM_LIST);
        p->check(nullptr, text ? reinterpret_cast<intptr_t>(p->pointer) : p->value, false);
    }
}

} // namespace

// A call for a string or list parameter does nothing. The names in list are kept by pointer, not
// copied, so they must outlive their use in the table.
void param_store(ParamIndex index, int32_t value, const char16_t *const *list) {
    Parameter *p = &params[index];
    switch (kind_of(index)) {
    case PARAM_BOOLEAN:
    case PARAM_NUMERIC: p->value = value; break;
    case PARAM_ENUM:
        p->value = value;
        // Without a list the names already in the row stay, so a later store may give the value
        // alone.
        if (list) p->pointer = const_cast<char16_t **>(list);
        break;
    default: break;
    }
}

// The text is copied, so the caller keeps its own; a call for a boolean, numeric or enumeration
// parameter does nothing.
void param_store(ParamIndex index, const char16_t *text) {
    Parameter *p = &params[index];
    if (kind_of(index) == PARAM_STRING) store_text(p, text);
    if (kind_of(index) == PARAM_LIST) store_list(p, text);
}

ParamRange param_range(ParamIndex index) {
    for (const RangeRow &row : range_rows)
        if (row.index == index) return row.range;
    return {INT32_MIN, INT32_MAX};
}

void param_mark_changed(ParamIndex index) { params[index].flags |= PARAM_CHANGED; }

void param_init() {
    reset_to_pristine();
    saved_regextype = 1;

    param_store(P_HELPFILE, platform_helpfile());
    param_store(P_PARAGRAPHS, u"^($|\\.([ILPQ]P|LI|[plib]p))");
    param_store(P_SECTIONS, u"^({|\\.([NS]H|HU|nh|sh))");
    param_store(P_SENTENCES, u"\\<[A-Z]");
    param_store(P_TAGS, platform_tags());

    param_store(P_CODETYPE, 0, codetype_names);
    param_store(P_FORMAT, platform_format(), format_names);
    param_store(P_JUMPSCROLL, 1, jumpscroll_names);
    param_store(P_PRESERVE, 1, preserve_names);
    param_store(P_REGEXTYPE, 1, regextype_names);

    param_store(P_CODEPAGE, platform_console_codepage());
    ConsoleInitColors();
    run_checks();
}

// Answers true, so the value is stored even though the message appears. Its address also marks a
// row: run_checks and the listing compare with it to pass the row over.
bool check_not_implemented(Window *window, intptr_t, bool report) {
    if (report) show_error(window ? window : current_window, u"That parameter is not implemented!");
    return true;
}

// With "magic" off only the literal dialect makes sense; the dialect in use
// before comes back when "magic" is turned on again.
bool check_magic(Window *, intptr_t value, bool) {
    // Both checks change the partner through param_store, which runs no check, so they do not call
    // each other endlessly, and the partner gets no changed bit.
    int32_t regextype = param_value(P_REGEXTYPE);
    if (!value && regextype != 0) {
        // With "egrep" in use, "nomagic" saves 2 and stores 0, and "magic" then stores 2 again. A
        // second "nomagic" finds 0 and does not get here, so the saved 2 is not lost.
        saved_regextype = regextype;
        param_store(P_REGEXTYPE, 0);
    } else if (value && regextype == 0) {
        param_store(P_REGEXTYPE, saved_regextype);
    }
    return true;
}

// The dialect itself is stored by the caller afterwards; this only brings "magic" into line.
// "rt=tags" turns it off and leaves saved_regextype alone, so a later "magic" restores the dialect
// saved last, or 1 if none was.
bool check_regextype(Window *, intptr_t value, bool) {
    if (value < 0 || value > 2) return false;
    param_store(P_MAGIC, value != 0);
    return true;
}
