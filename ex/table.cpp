// The ex command table and the lookup of a command word with abbreviations.
#include <cwctype>

#include "ex/parse.h"
#include "text/chars.h"

namespace {

constexpr uint32_t B = EX_BANG;
constexpr uint32_t E = EX_EXPAND;
constexpr uint32_t Z = EX_LINE0;
constexpr uint32_t R = EX_REDIRECT;
constexpr uint32_t N = EX_NAMES;

bool is_alnum(char16_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }
bool is_letter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool is_lower(char16_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }

// Whether the entry takes the text once `matched` of its name compared
// equal and `c` is the first character that did not.
bool entry_matches(const ExCommand &e, int matched, char16_t c) {
    if (c == 0 || is_wide_space(c)) return true;
    if (matched == 0) return false;
    if (c == u'!' && (e.flags & EX_BANG)) return true;
    if ((c == u'!' || c == u'>') && (e.flags & EX_REDIRECT)) return true;
    switch (e.argument) {
    case EX_ARG_PATTERN: return !is_alnum(c);
    case EX_ARG_REST: return true;
    case EX_ARG_LETTER: return e.name[matched] == 0 && is_lower(c);
    case EX_ARG_ADDRESS: return !is_letter(c);
    default: return false;
    }
}

} // namespace

// clang-format off
const ExCommand ex_commands[68] = {
    {u"", 1, 1, Z, EX_ARG_NONE},
    {u"!", 2, 0, E, EX_ARG_REST},
    {u"#", 34, 0, 0, EX_ARG_NONE},
    {u"&", 4, 0, 0, EX_ARG_REST},
    {u"*", 5, 0, 0, EX_ARG_REST},
    {u"<", 6, 0, 0, EX_ARG_NONE},
    {u"=", 7, 0, 0, EX_ARG_NONE},
    {u">", 8, 0, 0, EX_ARG_NONE},
    {u"@", 5, 0, 0, EX_ARG_REST},
    {u"\"", 9, 0, 0, EX_ARG_REST},
    {u"abbreviate", 10, 0, 0, EX_ARG_WORDS},
    {u"append", 11, 1, 0, EX_ARG_NONE},
    {u"args", 12, 0, 0, EX_ARG_NONE},
    {u"buffer", 13, 0, E | N, EX_ARG_TEXT},
    {u"cd", 14, 1, E | N, EX_ARG_TEXT},
    {u"change", 15, 2, 0, EX_ARG_NONE},
    {u"chdir", 14, 1, E | N, EX_ARG_TEXT},
    {u"close", 16, 1, B, EX_ARG_NONE},
    {u"compare", 17, 0, 0, EX_ARG_NONE},
    {u"copy", 18, 1, 0, EX_ARG_ADDRESS},
    {u"delete", 19, 0, 0, EX_ARG_NONE},
    {u"echo", 20, 0, E, EX_ARG_WORDS},
    {u"edit", 21, 1, B | E | N, EX_ARG_TEXT},
    {u"ex", 22, 0, E, EX_ARG_TEXT},
    {u"file", 23, 0, E | N, EX_ARG_TEXT},
    {u"global", 24, 0, B, EX_ARG_PATTERN},
    {u"help", 25, 0, 0, EX_ARG_NONE},
    {u"insert", 26, 0, 0, EX_ARG_NONE},
    {u"join", 27, 0, 0, EX_ARG_NONE},
    {u"k", 28, 0, 0, EX_ARG_LETTER},
    {u"list", 29, 0, 0, EX_ARG_NONE},
    {u"map", 30, 0, B, EX_ARG_WORDS},
    {u"mark", 31, 0, 0, EX_ARG_LETTER},
    {u"move", 32, 1, 0, EX_ARG_ADDRESS},
    {u"next", 33, 1, B | E | N, EX_ARG_WORDS},
    {u"number", 34, 0, 0, EX_ARG_NONE},
    {u"open", 35, 0, 0, EX_ARG_NONE},
    {u"preserve", 36, 0, 0, EX_ARG_NONE},
    {u"print", 37, 1, 0, EX_ARG_NONE},
    {u"put", 38, 0, Z, EX_ARG_NONE},
    {u"quit", 39, 0, B, EX_ARG_NONE},
    {u"read", 40, 1, E | Z | R | N, EX_ARG_TEXT},
    {u"recover", 41, 0, 0, EX_ARG_NONE},
    {u"rewind", 42, 0, B, EX_ARG_NONE},
    {u"set", 43, 0, 0, EX_ARG_WORDS},
    {u"shell", 44, 0, 0, EX_ARG_NONE},
    {u"source", 45, 0, E | N, EX_ARG_TEXT},
    {u"split", 46, 0, 0, EX_ARG_NONE},
    {u"stop", 47, 0, 0, EX_ARG_NONE},
    {u"substitute", 48, 1, 0, EX_ARG_PATTERN},
    {u"suspend", 47, 0, 0, EX_ARG_NONE},
    {u"t", 18, 1, 0, EX_ARG_ADDRESS},
    {u"tag", 49, 0, B, EX_ARG_TEXT},
    {u"unabbreviate", 50, 0, 0, EX_ARG_WORDS},
    {u"undo", 51, 1, 0, EX_ARG_NONE},
    {u"unmap", 52, 0, B, EX_ARG_WORDS},
    {u"v", 53, 1, 0, EX_ARG_PATTERN},
    {u"version", 54, 0, 0, EX_ARG_NONE},
    {u"visual", 55, 0, B | E | N, EX_ARG_TEXT},
    {u"wn", 56, 0, B, EX_ARG_NONE},
    {u"wq", 57, 0, B | E | R | N, EX_ARG_TEXT},
    {u"write", 58, 1, B | E | R | N, EX_ARG_TEXT},
    {u"xit", 59, 0, 0, EX_ARG_NONE},
    {u"yank", 60, 0, 0, EX_ARG_NONE},
    {u"z", 61, 0, 0, EX_ARG_NONE},
    {u"|", 62, 0, 0, EX_ARG_NONE},
    {u"~", 63, 0, 0, EX_ARG_REST},
    {nullptr, 0, 0, 0, EX_ARG_NONE},
};
// clang-format on

// Entries of a higher priority win an abbreviation outright; equal ones make
// it ambiguous.  A name typed in full ends the search at once, which is what
// lets "map" and "mark" through although "ma" is ambiguous.
int ex_lookup(char16_t **cursor, bool *bang, const ExCommand **entry) {
    const char16_t *text = *cursor;
    const ExCommand *best = nullptr;
    char16_t *stop = nullptr;
    int count = 0;
    for (const ExCommand *e = ex_commands; e->name; ++e) {
        int i = 0;
        while (text[i] && text[i] == e->name[i]) ++i;
        if (!entry_matches(*e, i, text[i])) continue;
        if (!best || e->priority > best->priority) {
            best = e;
            count = 1;
            stop = *cursor + i;
            if (e->name[i] == 0) break;
        } else if (e->priority == best->priority) {
            ++count;
        }
    }
    if (!best) return EX_UNRECOGNIZED;
    if (count != 1) return EX_AMBIGUOUS;
    bool bang_here = *stop == u'!' && (best->flags & EX_BANG);
    if (*stop == u'!' && !bang_here && !(best->flags & EX_REDIRECT)) return EX_BANG_REFUSED;
    *bang = bang_here;
    *cursor = stop;
    *entry = best;
    return best->number;
}
