// Settings in the forms name, noname and name=value; the set command and
// its listing.
#include "display/errornotes.h"
#include "display/message.h"
#include "display/screen.h"
#include "files/form.h"
#include "params/params.h"
#include "text/chars.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

// Where the listing stands between calls of param_next_listing_line.
struct Listing {
    // Index of the first row not yet looked at; it is moved on before a row is tested, so a
    // skipped row is not met again.
    int next;
    bool header_shown;
    // When false, the listing leaves out rows whose PARAM_CHANGED bit is clear.
    bool all;
};
Listing listing = {0, false, false};

// The one buffer behind the text param_format returns, so that text holds only until the next call
// of param_format.
GrowString listing_line = {};

// The answer is still null when neither window exists, which is why param_set_command tests it
// before listing.
Window *report_window(Window *window) { return window ? window : current_window; }

bool is_ascii_space(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

int digit_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // 99 is above the bases used here (8, 10 and 16), so one comparison with the base refuses
    // other characters and also stops at the terminating 0.
    return 99;
}

// More than any setting takes, and not so much that it can overflow.
constexpr uint64_t TOO_LARGE = uint64_t{1} << 32;

// Digits of the base from *cursor on; unsigned so that a long run wraps
// instead of overflowing.  *whole, held at TOO_LARGE, tells how large the
// number really is.
uint32_t read_digits(const char16_t **cursor, uint32_t base, uint64_t *whole) {
    uint32_t n = 0;
    const char16_t *c = *cursor;
    for (; static_cast<uint32_t>(digit_value(*c)) < base; c++) {
        auto digit = static_cast<uint32_t>(digit_value(*c));
        n = n * base + digit;
        *whole = *whole * base + digit;
        if (*whole > TOO_LARGE) *whole = TOO_LARGE;
    }
    *cursor = c;
    return n;
}

// The number with the cursor after it; *fits tells whether it is the
// number typed or one that 32 bits wrapped.
int32_t parse_number(const char16_t **cursor, bool *fits) {
    const char16_t *c = *cursor;
    while (is_ascii_space(*c)) c++;
    bool negative = *c == u'-';
    if (negative) {
        c++;
        while (is_ascii_space(*c)) c++;
    }
    uint32_t n = 0;
    uint64_t whole = 0;
    if (*c == u'0' && (c[1] == u'x' || c[1] == u'X') && digit_value(c[2]) < 16) {
        c += 2;
        n = read_digits(&c, 16, &whole);
    } else if (*c == u'0') {
        c++;
        n = read_digits(&c, 8, &whole);
    } else {
        n = read_digits(&c, 10, &whole);
    }
    *cursor = c;
    *fits = whole <= (negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX});
    return static_cast<int32_t>(negative ? 0u - n : n);
}

Parameter *find_parameter(const char16_t *name) {
    for (Parameter *p = params.data(); p->name; p++)
        if (wstr_cmp(p->name, name) == 0 || wstr_cmp(p->short_name, name) == 0) return p;
    return nullptr;
}

void report_choices(Window *w, const Parameter *p, bool report) {
    GrowString text = {};
    gs_format(&text, u"Must be one of:");
    const auto *names = static_cast<const char16_t *const *>(p->pointer);
    if (p->flags & PARAM_ENUM)
        for (int i = 0; names && names[i]; i++) gs_format(&text, u" %s", names[i]);
    report_error(report, w, u"%s", gs_text(&text));
    gs_free(&text);
}

// The form of the word (with or without a value) must suit the kind.
bool form_fits(Window *w, const Parameter *p, bool has_value, bool report) {
    const char16_t *message = nullptr;
    switch (p->flags & PARAM_KIND) {
    case PARAM_BOOLEAN: message = has_value ? u"Invalid set of boolean parameter" : nullptr; break;
    case PARAM_STRING: message = has_value ? nullptr : u"Invalid set of string parameter"; break;
    case PARAM_NUMERIC: message = has_value ? nullptr : u"Invalid set of numeric parameter"; break;
    case PARAM_LIST: message = has_value ? nullptr : u"Invalid set of list parameter"; break;
    case PARAM_ENUM:
        if (has_value) return true;
        report_choices(w, p, report);
        return false;
    default: return false;
    }
    if (message) report_error(report, w, u"%s", message);
    return !message;
}

bool has_digit(const char16_t *from, const char16_t *to) {
    for (; from < to; from++)
        if (*from >= u'0' && *from <= u'9') return true;
    return false;
}

// A value with no digit at all ("sw=") is refused like one with letters
// after the number, rather than read as 0.  A value that means nothing for
// the parameter (a shift of -1 columns, a tab of 0) is refused with the
// values it takes; so is one too large for 32 bits, which would wrap.
bool numeric_value(Window *w, const Parameter *p, const char16_t *text, bool report, intptr_t *out) {
    const char16_t *cursor = text;
    bool fits = true;
    int32_t n = parse_number(&cursor, &fits);
    if (*cursor || !has_digit(text, cursor)) {
        report_error(report, w, u"Invalid numeric parameter");
        return false;
    }
    ParamRange range = param_range(static_cast<ParamIndex>(p - params.data()));
    if (!fits || n < range.least || n > range.most) {
        report_error(report, w, u"%s must be from %d to %d", p->name, range.least, range.most);
        return false;
    }
    *out = n;
    return true;
}

bool enum_value(Window *w, const Parameter *p, const char16_t *text, bool report, intptr_t *out) {
    const auto *names = static_cast<const char16_t *const *>(p->pointer);
    for (int i = 0; names && names[i]; i++) {
        if (wstr_cmp(names[i], text) == 0) {
            *out = i;
            return true;
        }
    }
    report_choices(w, p, report);
    return false;
}

bool new_value(Window *w, const Parameter *p, bool on, const char16_t *text, bool report, intptr_t *out) {
    switch (p->flags & PARAM_KIND) {
    case PARAM_BOOLEAN: *out = on; return true;
    case PARAM_NUMERIC: return numeric_value(w, p, text, report, out);
    case PARAM_ENUM: return enum_value(w, p, text, report, out);
    default: *out = reinterpret_cast<intptr_t>(text); return true;
    }
}

void store_value(Parameter *p, intptr_t value) {
    auto index = static_cast<ParamIndex>(p - params.data());
    if (p->flags & (PARAM_STRING | PARAM_LIST))
        param_store(index, reinterpret_cast<const char16_t *>(value));
    else
        p->value = static_cast<int32_t>(value);
    p->flags |= PARAM_CHANGED;
}

// A colon separates only when the word has no equals sign at all: "ts:4" is split at the colon,
// "a:b=c" at the equals sign.
char16_t *value_separator(char16_t *word) {
    for (char16_t *c = word; *c; c++)
        if (*c == u'=') return c;
    for (char16_t *c = word; *c; c++)
        if (*c == u':') return c;
    return nullptr;
}

bool asks_for_listing(int count, char16_t **words) {
    if (count == 0) return true;
    // Only the first three characters are compared, so any single word that begins with "all" asks
    // for the listing. A single empty word counts as no word.
    return count == 1 && (!words[0][0] || wstr_ncmp(words[0], u"all", 3) == 0);
}

// "format" and "codetype" belong to each buffer: what is shown of them is
// the current buffer's, and the parameter itself holds the default.
int32_t shown_value(const Parameter *p) {
    if (p == &params[P_FORMAT] && current_buffer) return buffer_format(current_buffer);
    if (p == &params[P_CODETYPE] && current_buffer) return buffer_codetype(current_buffer);
    return p->value;
}

// Set by the user, or (the buffer's own) not what the default is.
bool changed(const Parameter *p) { return (p->flags & PARAM_CHANGED) || shown_value(p) != p->value; }

// Splits the width into two parts from 90 columns and three from 135, so a divided window gives at
// least 45 columns a part: 90 / 2 and 135 / 3 are both 45.
uint32_t listing_width(const Window *w) {
    if (w->columns < 90) return w->columns;
    if (w->columns < 135) return w->columns / 2;
    return w->columns / 3;
}

} // namespace

void reset_param_listing() {
    listing = {0, false, false};
    gs_free(&listing_line);
}

int32_t param_parse_number(const char16_t **cursor) {
    bool fits = true;
    return parse_number(cursor, &fits);
}

bool param_set_word(Window *window, char16_t *word, bool report) {
    Window *w = report_window(window);
    bool on = true;
    if (word[0] == u'n' && word[1] == u'o') {
        word += 2;
        on = false;
    }
    const char16_t *text = nullptr;
    if (char16_t *sep = value_separator(word)) {
        if (!on) {
            report_error(report, w, u"Can't give \"no\" and a value");
            return false;
        }
        *sep = 0;
        text = sep + 1;
    }
    Parameter *p = find_parameter(word);
    if (!p) {
        report_error(report, w, u"No such parameter");
        return false;
    }
    intptr_t value = 0;
    if (!form_fits(w, p, text != nullptr, report) || !new_value(w, p, on, text, report, &value)) return false;
    if (p->check && !p->check(w, value, report)) return false;
    store_value(p, value);
    return true;
}

bool param_set_command(Window *window, int count, char16_t **words, bool report) {
    Window *w = report_window(window);
    if (asks_for_listing(count, words)) {
        // Without a window or without reporting there is nowhere to list, and the request counts
        // as done.
        if (!report || !w) return true;
        // The state has to be reset before display_start is handed the function that reads it, or
        // a listing left half shown would be continued.
        listing = {0, false, count == 1 && words[0][0] != 0};
        display_start(w, param_next_listing_line, listing_width(w), false);
        return true;
    }
    bool ok = true;
    // Stops at the first word that fails, while the settings made by earlier words stay.
    for (int i = 0; i < count && ok; i++) ok = param_set_word(window, words[i], report);
    if (report) redraw_all();
    return ok;
}

bool param_set_string(Window *window, char16_t *text, bool report, void (*before)(const char16_t *word)) {
    bool ok = true;
    bool first = true;
    char16_t *c = text;
    for (;;) {
        while (is_space_or_tab(*c)) c++;
        if (!*c) break;
        char16_t *word = c;
        while (*c && *c != u' ' && *c != u'\t') c++;
        if (*c) *c++ = 0;
        bool skip = first && wstr_cmp(word, u"set") == 0;
        first = false;
        if (skip) continue;
        if (before) before(word);
        if (!param_set_word(window, word, report)) ok = false;
    }
    if (report) redraw_all();
    return ok;
}

void param_report_choices(Window *window, const Parameter *parameter) {
    report_choices(report_window(window), parameter, true);
}

const char16_t *param_format(const Parameter *parameter, int indentation) {
    GrowString *s = &listing_line;
    gs_clear(s);
    for (int i = 0; i < indentation; i++) gs_putc(s, u' ');
    const char16_t *name = parameter->name;
    switch (parameter->flags & PARAM_KIND) {
    case PARAM_BOOLEAN: gs_format(s, u"%s%s", parameter->value ? empty_text : u"no", name); break;
    case PARAM_NUMERIC: gs_format(s, u"%s=%d", name, parameter->value); break;
    case PARAM_STRING: {
        const auto *text = static_cast<const char16_t *>(parameter->pointer);
        gs_format(s, u"%s=%s", name, text ? text : empty_text);
        break;
    }
    case PARAM_ENUM: {
        const auto *names = static_cast<const char16_t *const *>(parameter->pointer);
        const char16_t *value = u"INTERNAL ERROR";
        int32_t shown = shown_value(parameter);
        for (int i = 0; names && names[i] && shown >= 0; i++)
            if (i == shown) value = names[i];
        gs_format(s, u"%s=%s", name, value);
        break;
    }
    case PARAM_LIST: {
        const auto *words = static_cast<const char16_t *const *>(parameter->pointer);
        gs_format(s, u"%s=%s", name, words && words[0] ? words[0] : empty_text);
        for (int i = 1; words && words[0] && words[i]; i++) gs_format(s, u" %s", words[i]);
        break;
    }
    default: break;
    }
    return gs_text(s);
}

const char16_t *param_next_listing_line() {
    if (!listing.header_shown) {
        listing.header_shown = true;
        return u"Parameters:";
    }
    while (listing.next < PARAM_COUNT) {
        const Parameter *p = &params[listing.next++];
        if (p->check == check_not_implemented) continue;
        if (!listing.all && !changed(p)) continue;
        return param_format(p, 3);
    }
    listing.next = 0;
    listing.header_shown = false;
    return nullptr;
}
