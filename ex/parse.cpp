// From a command line to a parsed command: range, command word, the line 0
// rule, and the argument checked and taken by the command's argument kind.
#include <cwctype>

#include "display/message.h"
#include "ex/ex.h"
#include "ex/parse.h"
#include "ex/shell.h"
#include "files/textfile.h"
#include "text/chars.h"
#include "text/growstring.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

GrowString expansion;

bool is_lower(char16_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }

bool put_text(GrowString *s, const char16_t *text) {
    for (; *text; ++text)
        if (!gs_putc(s, *text)) return false;
    return true;
}

const char16_t *name_for(char16_t sign) { return sign == u'%' ? current_buffer->filename : alternate_file.name; }

// A "%" or "#" with no name behind it would leave a file called "%" or "#"
// to be read or written: the command is refused instead.
bool names_missing(const char16_t *argument) {
    for (const char16_t *p = argument; *p; ++p) {
        if (*p == u'\\' && p[1]) {
            ++p;
        } else if ((*p == u'%' || *p == u'#') && !name_for(*p)) {
            if (*p == u'%')
                show_error(current_window, u"No current file name to substitute for %%");
            else
                show_error(current_window, u"No alternate file name to substitute for #");
            return true;
        }
    }
    return false;
}

// For the shell a name is one word, quoted, so that no character of it is
// taken for shell syntax: a file may well be called "a;rm -f b".
bool put_name(GrowString *s, char16_t c, bool for_shell) {
    const char16_t *name = name_for(c);
    return for_shell ? shell_quote_name(s, name) : put_text(s, name);
}

const char16_t *expand_names(const char16_t *argument, bool for_shell) {
    if (!wstr_chr(argument, u'%') && !wstr_chr(argument, u'#')) return argument;
    if (names_missing(argument)) return nullptr;
    // The string's first room is reported when it cannot be had; a later
    // growth fails silently, and is reported below.
    if (expansion.capacity == 0 && !gs_putc(&expansion, 0)) return nullptr;
    gs_clear(&expansion);
    expansion.read_pos = 0;
    for (const char16_t *p = argument; *p; ++p) {
        bool ok = true;
        if (*p == u'\\') {
            if (!p[1]) break;
            ++p;
            if (*p != u'%' && *p != u'#') ok = gs_putc(&expansion, u'\\');
            ok = ok && gs_putc(&expansion, *p);
        } else if (*p == u'%' || *p == u'#') {
            ok = put_name(&expansion, *p, for_shell);
        } else {
            ok = gs_putc(&expansion, *p);
        }
        if (!ok) {
            show_error(current_window, u"Not enough memory!");
            return nullptr;
        }
    }
    return gs_text(&expansion);
}

// ":!", a filter, ":r !" and ":w !": the argument goes to the shell.
bool is_shell_command(const ExParse *x) {
    if (x->number == EX_BANG_COMMAND) return true;
    return (x->entry->flags & EX_REDIRECT) && x->argument[0] == u'!';
}

// Kind none accepts nothing but a "!" the command allows, or trailing blanks.
bool no_argument(const ExParse *x, const char16_t *p) {
    if (*p == u'!') return (x->entry->flags & EX_BANG) != 0;
    while (is_wide_space(*p)) ++p;
    return *p == 0;
}

// The character under p ended the command word ("!" or a blank): the
// argument starts after it and after the blanks that follow.
char16_t *word_argument(char16_t *p) {
    if (!*p) return nullptr;
    p = skip_blanks(p + 1);
    return *p ? p : nullptr;
}

// ":r!date" and ":w>>log": the "!" or ">" is the argument's first character.
bool redirection(const ExParse *x, const char16_t *p) {
    if (!(x->entry->flags & EX_REDIRECT)) return false;
    return *p == u'>' || (*p == u'!' && !x->bang);
}

char16_t *letter_argument(char16_t *p) {
    while (is_wide_space(*p) && p[1]) ++p;
    return is_lower(p[0]) && p[1] == 0 ? p : nullptr;
}

// False when the text after the command word does not suit its kind.
bool take_argument(ExParse *x, char16_t *p) {
    switch (x->entry->argument) {
    case EX_ARG_NONE: return no_argument(x, p);
    case EX_ARG_WORDS:
    case EX_ARG_TEXT: x->argument = redirection(x, p) ? p : word_argument(p); return true;
    case EX_ARG_ADDRESS: {
        char16_t *q = skip_blanks(p);
        return ex_parse_address(&q, &x->destination) && x->destination;
    }
    case EX_ARG_REST: x->argument = p; return true;
    case EX_ARG_PATTERN: x->argument = x->bang ? p + 1 : p; return true;
    case EX_ARG_LETTER: x->argument = letter_argument(p); return x->argument != nullptr;
    default: return false;
    }
}

// Where a file name cannot hold a double quote, quotes typed around a name
// are only there to keep its blanks; a command after "!" keeps its own.
bool take_quotes_out(ExParse *x, bool words) {
    if (!(x->entry->flags & EX_NAMES) || file_names_take_quotes() || !wstr_chr(x->argument, u'"')) return true;
    if (x->argument[0] == u'!' && (x->entry->flags & EX_REDIRECT)) return true;
    char16_t *names = unquoted_names(x->argument, words);
    if (!names) return false;
    free_mem(x->expanded);
    x->expanded = names;
    x->argument = names;
    return true;
}

// False when a name to put in is missing or memory ran out on the way
// (reported): a command never runs on part of its argument, nor on the
// argument unexpanded.
bool finish_argument(ExParse *x) {
    uint32_t kind = x->entry->argument;
    if (!x->argument || !*x->argument || kind == EX_ARG_ADDRESS || kind == EX_ARG_LETTER) return true;
    if (x->entry->flags & EX_EXPAND) {
        const char16_t *names = is_shell_command(x) ? ex_expand_shell_names(x->argument) : ex_expand_names(x->argument);
        if (!names) return false;
        if (names != x->argument) {
            x->expanded = dup_string(names);
            if (!x->expanded) return false;
            x->argument = x->expanded;
        }
    }
    if (!take_quotes_out(x, kind == EX_ARG_WORDS)) return false;
    if (kind == EX_ARG_WORDS) {
        x->word_count = split_words(x->argument, u" \t", &x->words);
        if (!x->words && *skip_blanks(x->argument)) return false;
    }
    return true;
}

} // namespace

char16_t *skip_blanks(char16_t *p) {
    while (is_wide_space(*p)) ++p;
    return p;
}

const char16_t *ex_expand_names(const char16_t *argument) { return expand_names(argument, false); }

const char16_t *ex_expand_shell_names(const char16_t *argument) { return expand_names(argument, true); }

void ex_parse(const char16_t *command, ExParse *x) {
    *x = ExParse{};
    x->text = dup_string(command);
    if (!x->text) return;
    char16_t *p = x->text;
    if (!ex_parse_range(&p, &x->first, &x->last)) return;
    p = skip_blanks(p);
    x->number = ex_lookup(&p, &x->bang, &x->entry);
    if (x->number < 0) return;
    Line *head = current_buffer->head;
    if (!(x->entry->flags & EX_LINE0) && (x->first == head || x->last == head)) {
        show_error(current_window, u"Specification of line 0 not allowed");
        x->number = 0;
        return;
    }
    if (!take_argument(x, p)) {
        x->number = EX_BAD_ARGUMENTS;
        x->argument = nullptr;
        return;
    }
    if (!finish_argument(x)) {
        x->number = 0;
        x->argument = nullptr;
    }
}

void ex_parse_free(ExParse *x) {
    free_mem(x->words);
    free_mem(x->expanded);
    free_mem(x->text);
    *x = ExParse{};
}
