// The parameter table, its defaults, storage and the checks that tie
// "magic" and "regextype" together.
#include <array>

#include "console/console.h"
#include "console/platform.h"
#include "display/message.h"
#include "files/format.h"
#include "files/textfile.h"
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

const char16_t *const jumpscroll_names[] = {u"off", u"auto", u"on", nullptr};
const char16_t *const preserve_names[] = {u"unsafe", u"standard", u"safe", u"paranoid", nullptr};
const char16_t *const regextype_names[] = {u"tags", u"grep", u"egrep", nullptr};

const char16_t *const list_delimiters = u" \t,";

} // namespace

// Texts, lists and value-name lists are filled in by param_init; the rest of
// a row is its default.
Parameter params[PARAM_COUNT + 1] = {
    {u"ada", u"ada", B, 0, NI, nullptr},
    {u"adapath", u"adapath", S, 0, NI, nullptr},
    {u"autoindent", u"ai", B, 0, nullptr, nullptr},
    {u"autoprint", u"ap", B, 0, NI, nullptr},
    {u"autosplit", u"as", N, 2, nullptr, nullptr},
    {u"autowrite", u"aw", B, 0, NI, nullptr},
    {u"beautify", u"bf", B, 0, NI, nullptr},
    {u"cchars", u"cchars", B, 0, nullptr, nullptr},
    {u"codepage", u"cp", N, 0, check_codepage, nullptr},
    {u"codetype", u"ct", E, 0, check_codetype, nullptr},
    {u"color", u"co", N, 7, nullptr, nullptr},
    {u"directory", u"dir", S, 0, NI, nullptr},
    {u"edcompatible", u"edcompatible", B, 0, NI, nullptr},
    {u"edit", u"edit", B, 1, edit_changed, nullptr},
    {u"errorbells", u"eb", B, 0, nullptr, nullptr},
    {u"extendedkey", u"ek", B, 1, nullptr, nullptr},
    {u"format", u"fmt", E, 2, check_format, nullptr},
    {u"hardtabs", u"ht", N, 0, NI, nullptr},
    {u"helpfile", u"hf", S, 0, nullptr, nullptr},
    {u"ignorecase", u"ic", B, 0, nullptr, nullptr},
    {u"jumpscroll", u"js", E, 1, nullptr, nullptr},
    {u"lisp", u"lisp", B, 0, NI, nullptr},
    {u"list", u"ls", B, 0, nullptr, nullptr},
    {u"magic", u"magic", B, 1, check_magic, nullptr},
    {u"mesg", u"mesg", B, 0, NI, nullptr},
    {u"minrows", u"min", N, 2, nullptr, nullptr},
    {u"modeline", u"modeline", B, 0, NI, nullptr},
    {u"number", u"nu", B, 0, nullptr, nullptr},
    {u"open", u"open", B, 0, NI, nullptr},
    {u"optimize", u"opt", B, 0, NI, nullptr},
    {u"paragraphs", u"para", S, 0, nullptr, nullptr},
    {u"preserve", u"psv", E, 1, nullptr, nullptr},
    {u"preservetime", u"psvt", N, 5, nullptr, nullptr},
    {u"prompt", u"prompt", B, 0, NI, nullptr},
    {u"readonly", u"ro", B, 0, nullptr, nullptr},
    {u"redraw", u"redraw", B, 0, NI, nullptr},
    {u"regextype", u"rt", E, 1, check_regextype, nullptr},
    {u"remap", u"remap", B, 0, nullptr, nullptr},
    {u"report", u"report", N, 5, nullptr, nullptr},
    {u"roscolor", u"rst", N, 6, nullptr, nullptr},
    {u"scroll", u"scroll", N, 0, NI, nullptr},
    {u"sections", u"sections", S, 0, nullptr, nullptr},
    {u"sentences", u"sentences", S, 0, nullptr, nullptr},
    {u"shell", u"sh", S, 0, nullptr, nullptr},
    {u"shiftwidth", u"sw", N, 8, nullptr, nullptr},
    {u"showmatch", u"sm", B, 0, nullptr, nullptr},
    {u"slowopen", u"slowopen", B, 0, NI, nullptr},
    {u"sourceany", u"sourceany", B, 0, NI, nullptr},
    {u"statuscolor", u"st", N, 2, nullptr, nullptr},
    {u"systemcolor", u"sy", N, 7, nullptr, nullptr},
    {u"tabs", u"tabs", B, 1, nullptr, nullptr},
    {u"tabstop", u"ts", N, 8, nullptr, nullptr},
    {u"taglength", u"tlh", N, 0, nullptr, nullptr},
    {u"tags", u"tags", L, 0, nullptr, nullptr},
    {u"term", u"term", S, 0, NI, nullptr},
    {u"terse", u"terse", B, 0, NI, nullptr},
    {u"timeout", u"timeout", N, 200, nullptr, nullptr},
    {u"ttytype", u"ttytype", S, 0, NI, nullptr},
    {u"vbell", u"vb", B, 0, nullptr, nullptr},
    {u"warn", u"warn", B, 0, NI, nullptr},
    {u"window", u"window", N, 0, NI, nullptr},
    {u"wrapmargin", u"wm", N, 0, nullptr, nullptr},
    {u"wrapscan", u"ws", B, 1, nullptr, nullptr},
    {u"writeany", u"wa", B, 0, NI, nullptr},
    {nullptr, nullptr, 0, 0, nullptr, nullptr},
};

namespace {

// The dialect "nomagic" put aside, for "magic" to bring back.
int32_t saved_regextype = 1;

// The rows as compiled in, so that a second param_init (a test's fresh
// start) gives back the same defaults, changed bits cleared.
const std::array<Parameter, PARAM_COUNT + 1> pristine = [] {
    std::array<Parameter, PARAM_COUNT + 1> rows{};
    for (int i = 0; i <= PARAM_COUNT; i++) rows[i] = params[i];
    return rows;
}();

uint32_t kind_of(ParamIndex index) { return params[index].flags & PARAM_KIND; }

void free_words(Parameter *p) {
    auto **words = static_cast<char16_t **>(p->pointer);
    if (!words) return;
    free_mem(words[0]);
    free_mem(words);
    p->pointer = nullptr;
}

void store_text(Parameter *p, const char16_t *text) {
    char16_t *copy = nullptr;
    if (text) {
        copy = dup_string(text);
        if (!copy) {
            show_error(current_window, u"Can't allocate memory for parameter");
            return;
        }
    }
    free_mem(p->pointer);
    p->pointer = copy;
}

// The words must start the copy, so that freeing words[0] frees the block:
// leading delimiters are left out of the copy.
void store_list(Parameter *p, const char16_t *text) {
    if (!text) return;
    while (*text && wstr_chr(list_delimiters, *text)) text++;
    char16_t *copy = dup_string(text);
    if (!copy) {
        show_error(current_window, u"Can't allocate memory for parameter");
        return;
    }
    char16_t **words = nullptr;
    int count = split_words(copy, list_delimiters, &words);
    if (count <= 0 || !words || words[0] != copy) {
        free_mem(words);
        free_mem(copy);
        return;
    }
    free_words(p);
    p->pointer = words;
}

void reset_to_pristine() {
    for (int i = 0; i < PARAM_COUNT; i++) {
        Parameter *p = &params[i];
        if (p->flags & PARAM_STRING) free_mem(p->pointer);
        if (p->flags & PARAM_LIST) free_words(p);
        *p = pristine[i];
    }
}

void run_checks() {
    for (int i = 0; i < PARAM_COUNT; i++) {
        const Parameter *p = &params[i];
        if (!p->check || p->check == check_not_implemented) continue;
        bool text = p->flags & (PARAM_STRING | PARAM_LIST);
        p->check(nullptr, text ? reinterpret_cast<intptr_t>(p->pointer) : p->value, false);
    }
}

} // namespace

void param_store(ParamIndex index, int32_t value, const char16_t *const *list) {
    Parameter *p = &params[index];
    switch (kind_of(index)) {
    case PARAM_BOOLEAN:
    case PARAM_NUMERIC: p->value = value; break;
    case PARAM_ENUM:
        p->value = value;
        if (list) p->pointer = const_cast<char16_t **>(list);
        break;
    default: break;
    }
}

void param_store(ParamIndex index, const char16_t *text) {
    Parameter *p = &params[index];
    if (kind_of(index) == PARAM_STRING) store_text(p, text);
    if (kind_of(index) == PARAM_LIST) store_list(p, text);
}

void param_mark_changed(ParamIndex index) { params[index].flags |= PARAM_CHANGED; }

void param_init() {
    reset_to_pristine();
    saved_regextype = 1;

    param_store(P_HELPFILE, u"c:\\usr\\lib\\help.qom");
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

bool check_not_implemented(Window *window, intptr_t, bool report) {
    if (report) show_error(window ? window : current_window, u"That parameter is not implemented!");
    return true;
}

// With "magic" off only the literal dialect makes sense; the dialect in use
// before comes back when "magic" is turned on again.
bool check_magic(Window *, intptr_t value, bool) {
    int32_t regextype = param_value(P_REGEXTYPE);
    if (!value && regextype != 0) {
        saved_regextype = regextype;
        param_store(P_REGEXTYPE, 0);
    } else if (value && regextype == 0) {
        param_store(P_REGEXTYPE, saved_regextype);
    }
    return true;
}

bool check_regextype(Window *, intptr_t value, bool) {
    if (value < 0 || value > 2) return false;
    param_store(P_MAGIC, value != 0);
    return true;
}
