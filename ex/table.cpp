// The ex command table and the lookup of a command word with abbreviations.
#include <cwctype>
#include <iterator>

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
constexpr ExCommand ex_commands[] = {
    {u"", EX_GO_TO_LINE, 1, Z, EX_ARG_NONE},
    {u"!", EX_BANG_COMMAND, 0, E, EX_ARG_REST},
    {u"#", EX_NUMBER, 0, 0, EX_ARG_NONE},
    {u"&", EX_SUBSTITUTE_AGAIN, 0, 0, EX_ARG_REST},
    {u"*", EX_EXECUTE, 0, 0, EX_ARG_REST},
    {u"<", EX_SHIFT_LEFT, 0, 0, EX_ARG_NONE},
    {u"=", EX_LINE_NUMBER, 0, 0, EX_ARG_NONE},
    {u">", EX_SHIFT_RIGHT, 0, 0, EX_ARG_NONE},
    {u"@", EX_EXECUTE, 0, 0, EX_ARG_REST},
    {u"\"", EX_COMMENT, 0, 0, EX_ARG_REST},
    {u"abbreviate", EX_ABBREVIATE, 0, 0, EX_ARG_WORDS},
    {u"append", EX_APPEND, 1, 0, EX_ARG_NONE},
    {u"args", EX_ARGS, 0, 0, EX_ARG_NONE},
    {u"buffer", EX_BUFFER, 0, E | N, EX_ARG_TEXT},
    {u"cd", EX_CD, 1, E | N, EX_ARG_TEXT},
    {u"change", EX_CHANGE, 2, 0, EX_ARG_NONE},
    {u"chdir", EX_CD, 1, E | N, EX_ARG_TEXT},
    {u"close", EX_CLOSE, 1, B, EX_ARG_NONE},
    {u"compare", EX_COMPARE, 0, 0, EX_ARG_NONE},
    {u"copy", EX_COPY, 1, 0, EX_ARG_ADDRESS},
    {u"delete", EX_DELETE, 0, 0, EX_ARG_NONE},
    {u"echo", EX_ECHO, 0, E, EX_ARG_WORDS},
    {u"edit", EX_EDIT, 1, B | E | N, EX_ARG_TEXT},
    {u"ex", EX_EX, 0, E, EX_ARG_TEXT},
    {u"file", EX_FILE, 0, E | N, EX_ARG_TEXT},
    {u"global", EX_GLOBAL, 0, B, EX_ARG_PATTERN},
    {u"help", EX_HELP, 0, 0, EX_ARG_NONE},
    {u"insert", EX_INSERT, 0, 0, EX_ARG_NONE},
    {u"join", EX_JOIN, 0, 0, EX_ARG_NONE},
    {u"k", EX_K, 0, 0, EX_ARG_LETTER},
    {u"list", EX_LIST, 0, 0, EX_ARG_NONE},
    {u"map", EX_MAP, 0, B, EX_ARG_WORDS},
    {u"mark", EX_MARK, 0, 0, EX_ARG_LETTER},
    {u"move", EX_MOVE, 1, 0, EX_ARG_ADDRESS},
    {u"next", EX_NEXT, 1, B | E | N, EX_ARG_WORDS},
    {u"number", EX_NUMBER, 0, 0, EX_ARG_NONE},
    {u"open", EX_OPEN, 0, 0, EX_ARG_NONE},
    {u"preserve", EX_PRESERVE, 0, 0, EX_ARG_NONE},
    {u"print", EX_PRINT, 1, 0, EX_ARG_NONE},
    {u"put", EX_PUT, 0, Z, EX_ARG_NONE},
    {u"quit", EX_QUIT, 0, B, EX_ARG_NONE},
    {u"read", EX_READ, 1, E | Z | R | N, EX_ARG_TEXT},
    {u"recover", EX_RECOVER, 0, 0, EX_ARG_NONE},
    {u"rewind", EX_REWIND, 0, B, EX_ARG_NONE},
    {u"set", EX_SET, 0, 0, EX_ARG_WORDS},
    {u"shell", EX_SHELL, 0, 0, EX_ARG_NONE},
    {u"source", EX_SOURCE, 0, E | N, EX_ARG_TEXT},
    {u"split", EX_SPLIT, 0, 0, EX_ARG_NONE},
    {u"stop", EX_SUSPEND, 0, 0, EX_ARG_NONE},
    {u"substitute", EX_SUBSTITUTE, 1, 0, EX_ARG_PATTERN},
    {u"suspend", EX_SUSPEND, 0, 0, EX_ARG_NONE},
    {u"t", EX_COPY, 1, 0, EX_ARG_ADDRESS},
    {u"tag", EX_TAG, 0, B, EX_ARG_TEXT},
    {u"unabbreviate", EX_UNABBREVIATE, 0, 0, EX_ARG_WORDS},
    {u"undo", EX_UNDO, 1, 0, EX_ARG_NONE},
    {u"unmap", EX_UNMAP, 0, B, EX_ARG_WORDS},
    {u"v", EX_V, 1, 0, EX_ARG_PATTERN},
    {u"version", EX_VERSION, 0, 0, EX_ARG_NONE},
    {u"visual", EX_VISUAL, 0, B | E | N, EX_ARG_TEXT},
    {u"wn", EX_WN, 0, B, EX_ARG_NONE},
    {u"wq", EX_WQ, 0, B | E | R | N, EX_ARG_TEXT},
    {u"write", EX_WRITE, 1, B | E | R | N, EX_ARG_TEXT},
    {u"xit", EX_XIT, 0, 0, EX_ARG_NONE},
    {u"yank", EX_YANK, 0, 0, EX_ARG_NONE},
    {u"z", EX_Z, 0, 0, EX_ARG_NONE},
    {u"|", EX_BAR, 0, 0, EX_ARG_NONE},
    {u"~", EX_SUBSTITUTE_SEARCH, 0, 0, EX_ARG_REST},
    {nullptr, EX_NONE, 0, 0, EX_ARG_NONE},
};
// clang-format on

namespace {

// Every command has a row, every row but the last a command, and only the
// last row has no name.
constexpr bool rows_fit_commands() {
    constexpr size_t rows = std::size(ex_commands);
    for (int number = EX_GO_TO_LINE; number < EX_COMMAND_COUNT; ++number) {
        bool found = false;
        for (size_t i = 0; i + 1 < rows; ++i) found = found || ex_commands[i].number == number;
        if (!found) return false;
    }
    for (size_t i = 0; i + 1 < rows; ++i)
        if (!ex_commands[i].name || ex_commands[i].number <= EX_NONE || ex_commands[i].number >= EX_COMMAND_COUNT)
            return false;
    return !ex_commands[rows - 1].name && ex_commands[rows - 1].number == EX_NONE;
}
static_assert(rows_fit_commands(), "the ex command table and ExCommandNumber disagree");

} // namespace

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
