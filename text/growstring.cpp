// The growable string and the formatter every message is composed with.
#include <cstdlib>
#include <cstring>

#include "text/growstring.h"
#include "text/model.h"

const char16_t empty_text[1] = {0};

namespace {

constexpr uint32_t GROW_STEP = 64;

// Formatter state.  Static: nothing formats from inside the formatter and
// the editor has one thread.
uint32_t width;
uint32_t precision;
bool left_justify;
char16_t one_char[2];
constexpr int DIGIT_AREA = 12; // "-2147483648" and a terminator
char16_t digits[DIGIT_AREA];

} // namespace

bool gs_putc(GrowString *s, char16_t ch) {
    if (s->read_pos >= s->length) s->read_pos = s->length = 0;
    if (s->length >= s->capacity) {
        if (s->capacity == 0) {
            char16_t *chars = alloc_wchars(GROW_STEP);
            if (!chars) return false;
            s->chars = chars;
            s->capacity = GROW_STEP;
        } else {
            uint32_t capacity = s->length + GROW_STEP;
            void *chars = heap_realloc(s->chars, capacity * sizeof(char16_t));
            if (!chars) {
                // A later growth failure is silent and empties the string; the
                // old block goes too, so that a zero capacity means no storage.
                free_mem(s->chars);
                *s = GrowString{};
                return false;
            }
            s->chars = static_cast<char16_t *>(chars);
            s->capacity = capacity;
        }
    }
    s->chars[s->length++] = ch;
    return true;
}

// The same storage as that many gs_putc calls would leave, in one step.
bool gs_append(GrowString *s, const char16_t *text, size_t count) {
    if (count == 0) return true;
    if (s->read_pos >= s->length) s->read_pos = s->length = 0;
    if (s->length + count > s->capacity) {
        size_t wanted = (s->length + count + GROW_STEP - 1) / GROW_STEP * GROW_STEP;
        if (wanted > UINT32_MAX) return false;
        void *chars = s->capacity == 0 ? alloc_wchars(wanted) : heap_realloc(s->chars, wanted * sizeof(char16_t));
        if (!chars) {
            if (s->capacity) free_mem(s->chars);
            *s = GrowString{};
            return false;
        }
        s->chars = static_cast<char16_t *>(chars);
        s->capacity = static_cast<uint32_t>(wanted);
    }
    std::memcpy(s->chars + s->length, text, count * sizeof(char16_t));
    s->length += static_cast<uint32_t>(count);
    return true;
}

const char16_t *gs_text(GrowString *s) {
    if (s->read_pos >= s->length) return empty_text;
    if (!gs_putc(s, 0)) return empty_text;
    --s->length;
    return s->chars + s->read_pos;
}

char16_t gs_getc(GrowString *s) {
    if (s->length > s->read_pos) return s->chars[s->read_pos++];
    return 0;
}

void gs_clear(GrowString *s) { s->length = 0; }

void gs_free(GrowString *s) {
    if (s->capacity > 0) free_mem(s->chars);
    *s = GrowString{};
}

namespace {

// Pads to the current width (on the left unless left-justified) and cuts
// the text at the current precision, 0 meaning no limit.
bool gs_put_padded(GrowString *s, const char16_t *text) {
    if (width != 0 && !left_justify) {
        uint32_t n = static_cast<uint32_t>(wstr_len(text));
        if (precision != 0 && precision < n) n = precision;
        for (; width > n; --width)
            if (!gs_putc(s, u' ')) return false;
    }
    for (const char16_t *p = text; *p; ++p) {
        if (!gs_putc(s, *p)) return false;
        if (width != 0) --width;
        if (precision != 0 && --precision == 0) break;
    }
    for (; width != 0; --width)
        if (!gs_putc(s, u' ')) return false;
    return true;
}

// The precision is a minimum count of characters, made up with zeros.  The
// sign goes in front of those zeros, where a reader expects it.
bool gs_put_number(GrowString *s, int32_t value, bool is_unsigned) {
    char16_t *end = digits + DIGIT_AREA - 1;
    char16_t *p = end;
    *p = 0;
    bool negative = !is_unsigned && value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint32_t n = static_cast<uint32_t>(end - p) + (negative ? 1 : 0);
    // Left-justified numbers get their blanks on the right, from gs_put_padded.
    if (!left_justify)
        for (; width > n && precision < width; --width)
            if (!gs_putc(s, u' ')) return false;
    if (negative) {
        if (!gs_putc(s, u'-')) return false;
        if (width != 0) --width;
        --n;
        if (precision != 0) --precision;
    }
    for (; precision > n; --precision) {
        if (!gs_putc(s, u'0')) return false;
        if (width != 0) --width;
    }
    precision = 0;
    return gs_put_padded(s, p);
}

// The arguments of one formatted text, taken in order.
struct ArgumentWalk {
    const FormatArg *next;
    const FormatArg *end;
};

// The next argument, or null when it is missing or of the other kind.
const FormatArg *take(ArgumentWalk *args, FormatKind kind) {
    if (args->next == args->end || args->next->kind != kind) return nullptr;
    return args->next++;
}

// One conversion, the format pointing after its "%"; false on a format
// error, a missing argument or a failed append.
bool format_one(GrowString *s, const char16_t **format, ArgumentWalk *args) {
    FormatDirective directive = parse_format_directive(*format);
    if (directive.conversion == 0) return false;
    *format = directive.next;
    width = directive.width;
    precision = directive.precision;
    left_justify = directive.left_justify;
    const FormatArg *arg = nullptr;
    switch (directive.conversion) {
    case u'%':
        one_char[0] = u'%';
        one_char[1] = 0;
        return gs_put_padded(s, one_char);
    case u'c':
        if (!(arg = take(args, FORMAT_NUMBER))) return false;
        one_char[0] = static_cast<char16_t>(arg->number);
        one_char[1] = 0;
        return gs_put_padded(s, one_char);
    case u's':
        if (!(arg = take(args, FORMAT_TEXT))) return false;
        return arg->text && gs_put_padded(s, arg->text);
    default:
        if (!(arg = take(args, FORMAT_NUMBER))) return false;
        if (directive.zero && precision < width) {
            precision = width;
            width = 0;
        }
        return gs_put_number(s, arg->number, directive.conversion == u'u');
    }
}

} // namespace

bool gs_format_list(GrowString *s, const char16_t *format, const FormatArg *args, uint32_t count) {
    ArgumentWalk walk = {args, args + count};
    bool ok = true;
    while (ok && *format) {
        if (*format != u'%') {
            ok = gs_putc(s, *format++);
        } else {
            ++format;
            ok = format_one(s, &format, &walk);
        }
    }
    return ok;
}
