// The table of named parameters, their defaults, checks and the set command.
#pragma once

#include <array>
#include <cstdint>

struct Window;
struct GrowString;

constexpr uint32_t PARAM_BOOLEAN = 1;
constexpr uint32_t PARAM_NUMERIC = 2;
constexpr uint32_t PARAM_STRING = 4;
constexpr uint32_t PARAM_ENUM = 8;
constexpr uint32_t PARAM_CHANGED = 0x10;
constexpr uint32_t PARAM_LIST = 0x20;
constexpr uint32_t PARAM_KIND = PARAM_BOOLEAN | PARAM_NUMERIC | PARAM_STRING | PARAM_ENUM | PARAM_LIST;

// The change check gets the integer value for boolean, numeric and
// enumeration kinds, and the text (as intptr_t) for string and list kinds.
using ParamCheck = bool (*)(Window *window, intptr_t value, bool report);

struct Parameter {
    const char16_t *name;
    const char16_t *short_name;
    uint32_t flags;
    int32_t value;
    ParamCheck check;
    // string: the owned text or null; enumeration: the null-terminated list
    // of value names; list: the null-terminated array of words, the first
    // word starting the one owned block that holds them all.
    void *pointer;
};

// Indices into the table, in its order.
// clang-format off
enum ParamIndex {
    P_ADA, P_ADAPATH, P_AUTOINDENT, P_AUTOPRINT, P_AUTOSPLIT, P_AUTOWRITE, P_BEAUTIFY, P_CCHARS,
    P_CODEPAGE, P_CODETYPE, P_COLOR, P_DIRECTORY, P_EDCOMPATIBLE, P_EDIT, P_ERRORBELLS, P_EXTENDEDKEY,
    P_FORMAT, P_HARDTABS, P_HELPFILE, P_IGNORECASE, P_JUMPSCROLL, P_LISP, P_LIST, P_MAGIC,
    P_MESG, P_MINROWS, P_MODELINE, P_NUMBER, P_OPEN, P_OPTIMIZE, P_PARAGRAPHS, P_PRESERVE,
    P_PRESERVETIME, P_PROMPT, P_READONLY, P_REDRAW, P_REGEXTYPE, P_REMAP, P_REPORT, P_ROSCOLOR,
    P_SCROLL, P_SECTIONS, P_SENTENCES, P_SHELL, P_SHIFTWIDTH, P_SHOWMATCH, P_SLOWOPEN, P_SOURCEANY,
    P_STATUSCOLOR, P_SYSTEMCOLOR, P_TABS, P_TABSTOP, P_TAGLENGTH, P_TAGS, P_TERM, P_TERSE,
    P_TIMEOUT, P_TTYTYPE, P_VBELL, P_WARN, P_WINDOW, P_WRAPMARGIN, P_WRAPSCAN, P_WRITEANY,
    PARAM_COUNT
};
// clang-format on

// In ParamIndex order, and a last entry whose name is null.
extern std::array<Parameter, PARAM_COUNT + 1> params;

// The integer value, the text of a string parameter (null when none), the
// words of a list parameter.
inline int32_t param_value(ParamIndex i) { return params[i].value; }
inline const char16_t *param_text(ParamIndex i) { return static_cast<const char16_t *>(params[i].pointer); }
inline const char16_t *const *param_words(ParamIndex i) {
    return static_cast<const char16_t *const *>(params[i].pointer);
}

// The values a numeric parameter may be set to, least to most: a setting
// outside them is refused, naming them.  "codepage" takes any number here
// and lets its check keep to the system's pages.
struct ParamRange {
    int32_t least;
    int32_t most;
};
ParamRange param_range(ParamIndex index);

void param_init();
// No listing of the parameters under way.
void reset_param_listing();
// Stores without the change check and without the changed bit.  The integer
// form serves boolean, numeric and enumeration kinds (list, when given,
// replaces an enumeration's value names); the text form string and list kinds.
void param_store(ParamIndex index, int32_t value, const char16_t *const *list = nullptr);
void param_store(ParamIndex index, const char16_t *text);
void param_mark_changed(ParamIndex index);
bool param_set_word(Window *window, char16_t *word, bool report);
bool param_set_command(Window *window, int count, char16_t **words, bool report);
// Every word of a settings text; before each word is tried, before (when
// given) hears of it, so that start-up can say which word an error came from.
bool param_set_string(Window *window, char16_t *text, bool report, void (*before)(const char16_t *word) = nullptr);
int32_t param_parse_number(const char16_t **cursor);
void param_report_choices(Window *window, const Parameter *parameter);
const char16_t *param_format(const Parameter *parameter, int indentation);
const char16_t *param_next_listing_line();

bool check_not_implemented(Window *window, intptr_t value, bool report);
bool check_magic(Window *window, intptr_t value, bool report);
bool check_regextype(Window *window, intptr_t value, bool report);
