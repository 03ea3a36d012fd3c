// The editor's one growable text, which can also be read from its front as
// a queue, and the small formatter every message is composed with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct GrowString {
    char16_t *chars;   // null while capacity is 0
    uint32_t capacity; // in code units
    uint32_t read_pos; // next unread code unit
    uint32_t length;   // code units stored
};

// One shared empty text, handed out wherever an empty string is wanted.
extern const char16_t empty_text[1];

bool gs_putc(GrowString *s, char16_t ch);
bool gs_append(GrowString *s, const char16_t *text, size_t count);
const char16_t *gs_text(GrowString *s);
char16_t gs_getc(GrowString *s);
void gs_clear(GrowString *s);
void gs_free(GrowString *s);

// Conversions: %s (char16_t text), %c (a char16_t or an int32_t code unit),
// %d, %u, %ld, %lu (int32_t: the "l" is read and changes nothing, so cast
// wider values first), %%; flags "-" and "0", width and precision.  Returns
// false on a format error or a failed append; what was appended before stays.
//
// The front end below takes only those argument types: any other (a long, a
// size_t, a bool, a char string) is refused where the call is compiled, and
// so is a literal format whose conversions do not fit the arguments.

// One argument as the formatter reads it.
enum FormatKind : uint8_t { FORMAT_NUMBER, FORMAT_TEXT };
struct FormatArg {
    FormatKind kind;
    int32_t number;
    const char16_t *text;
};

constexpr FormatArg format_arg(int32_t number) { return {FORMAT_NUMBER, number, nullptr}; }
constexpr FormatArg format_arg(char16_t unit) { return {FORMAT_NUMBER, unit, nullptr}; }
constexpr FormatArg format_arg(const char16_t *text) { return {FORMAT_TEXT, 0, text}; }
constexpr FormatArg format_arg(char16_t *text) { return {FORMAT_TEXT, 0, text}; }
// Any other type picks this one, an exact match, and fails to build: a long
// or a size_t must be cast to int32_t where it is passed.
template <typename T> FormatArg format_arg(T) = delete;

// One conversion after its "%": the grammar shared by the formatter and the
// compile-time check of literal formats.  conversion is 0 on a format error.
struct FormatDirective {
    uint32_t width;
    uint32_t precision; // 0: none
    bool left_justify;
    bool zero;
    char16_t conversion;
    const char16_t *next; // after the conversion
};

constexpr uint32_t read_format_decimal(const char16_t **format) {
    uint32_t value = 0;
    for (; **format >= u'0' && **format <= u'9'; ++*format) value = value * 10 + static_cast<uint32_t>(**format - u'0');
    return value;
}

constexpr FormatDirective parse_format_directive(const char16_t *f) {
    FormatDirective directive{};
    if (*f == u'-') {
        directive.left_justify = true;
        ++f;
    }
    if (*f == u'0') {
        if (directive.left_justify) return directive;
        directive.zero = true;
        ++f;
    }
    directive.width = read_format_decimal(&f);
    if (*f == u'.') {
        ++f;
        directive.precision = read_format_decimal(&f);
    }
    char16_t conversion = *f;
    if (conversion == u'l') {
        conversion = *++f;
        if (conversion != u'd' && conversion != u'u') return directive;
    }
    bool known =
        conversion == u'%' || conversion == u'c' || conversion == u's' || conversion == u'd' || conversion == u'u';
    if (!known) return directive;
    directive.conversion = conversion;
    directive.next = f + 1;
    return directive;
}

// Whether the literal's conversions take exactly the arguments, in kind.
constexpr bool format_fits(const char16_t *f, const FormatKind *kinds, uint32_t count) {
    uint32_t used = 0;
    while (*f) {
        if (*f++ != u'%') continue;
        FormatDirective directive = parse_format_directive(f);
        if (directive.conversion == 0) return false;
        f = directive.next;
        if (directive.conversion == u'%') continue;
        FormatKind wanted = directive.conversion == u's' ? FORMAT_TEXT : FORMAT_NUMBER;
        if (used == count || kinds[used++] != wanted) return false;
    }
    return used == count;
}

// A format chosen at run time (a table, a message passed along) skips the
// compile-time check; the formatter still refuses a conversion whose
// argument is missing or of the other kind.
struct RuntimeFormat {
    const char16_t *text;
};
constexpr RuntimeFormat runtime_format(const char16_t *text) { return {text}; }

// Called only when a literal format does not fit: being no constant
// expression, it turns the mismatch into a compile error naming it.
void format_does_not_fit_its_arguments();

template <typename... Args> struct FormatText {
    const char16_t *text;
    consteval FormatText(const char16_t *format) : text(format) {
        const FormatKind kinds[sizeof...(Args) + 1] = {format_arg(Args{}).kind..., FORMAT_NUMBER};
        if (!format_fits(format, kinds, sizeof...(Args))) format_does_not_fit_its_arguments();
    }
    constexpr FormatText(RuntimeFormat format) : text(format.text) {}
};

// The arguments tagged, and a spare record so that no arguments is no empty
// array.
template <typename... Args> struct FormatList {
    FormatArg items[sizeof...(Args) + 1];
    static constexpr uint32_t count = sizeof...(Args);
    constexpr explicit FormatList(Args... args) : items{format_arg(args)..., FormatArg{}} {}
};

// The formatting core, over arguments already tagged.
bool gs_format_list(GrowString *s, const char16_t *format, const FormatArg *args, uint32_t count);

template <typename... Args>
bool gs_format(GrowString *s, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    return gs_format_list(s, format.text, list.items, list.count);
}
