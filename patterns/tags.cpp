// Tags: an identifier looked up in the tags files, its file edited and the
// cursor moved to its definition.
#include "patterns/tags.h"

#include <cstdint>
#include <cwctype>

#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "files/format.h"
#include "files/textfile.h"
#include "normal/normal.h"
#include "params/params.h"
#include "patterns/search.h"
#include "text/chars.h"
#include "text/model.h"

namespace {

constexpr int32_t TAG_LINE_SIZE = 512;
constexpr int WORD_SIZE = 50;
constexpr int LINE_NUMBER_DIGITS = 20;

// The line of the tag found last; the names handed back point into it.
char16_t tag_line_buffer[TAG_LINE_SIZE];

bool is_line_end(char16_t c) { return c == 0 || c == u'\n'; }
bool is_tag_char(char16_t c) { return c == u'_' || std::iswalnum(static_cast<wint_t>(c)); }

// Where the comparison stopped when the line names the identifier, else null.
// A tag ends at white space; with "taglength" n only n characters count.
char16_t *match_tag(char16_t *line, const char16_t *identifier, int32_t n) {
    int32_t i = 0;
    while (i < n && identifier[i] && line[i] == identifier[i]) ++i;
    if (i == n || (!identifier[i] && is_space_or_tab(line[i]))) return line + i;
    return nullptr;
}

// Tags files of today's ctags programs follow the address with ';"' and
// extension fields (the kind, the scope...).  The address ends where its
// pattern's delimiter closes (a ';"' inside the pattern is the source's own
// text) or after its digits; what follows it is cut off.
void drop_extension_fields(char16_t *address) {
    char16_t *at = address;
    if (*at == u'/' || *at == u'?') {
        char16_t delimiter = *at++;
        while (*at && *at != delimiter) at += at[0] == u'\\' && at[1] ? 2 : 1;
        if (!*at) return;
        ++at;
    } else {
        while (*at >= u'0' && *at <= u'9') ++at;
    }
    if (at[0] == u';' && at[1] == u'"') *at = 0;
}

// Splits a matching line into its file name and pattern.
int split_tag_line(char16_t *at, char16_t **file_name, char16_t **pattern) {
    while (!is_line_end(*at) && !is_space_or_tab(*at)) ++at;
    while (is_space_or_tab(*at)) ++at;
    if (is_line_end(*at)) return TAG_FORMAT_ERROR;
    char16_t *name = at;
    while (!is_line_end(*at) && *at != u'\t') ++at;
    if (*at != u'\t') return TAG_FORMAT_ERROR;
    for (; is_space_or_tab(*at); ++at) *at = 0;
    char16_t *end = at + wstr_len(at);
    // Tags files made on Windows end their lines with CR LF.
    if (end > at && end[-1] == u'\n') *--end = 0;
    if (end > at && end[-1] == u'\r') *--end = 0;
    drop_extension_fields(at);
    *file_name = name;
    *pattern = at;
    return TAG_FOUND;
}

// The line number of a tag's address; at most 20 digits count.
int32_t tag_line_number(const char16_t *text) {
    int64_t n = 0;
    for (int i = 0; i < LINE_NUMBER_DIGITS && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + (text[i] - u'0');
        if (n > INT32_MAX) n = INT32_MAX;
    }
    return static_cast<int32_t>(n);
}

const char16_t *first_tags_file() {
    const char16_t *const *words = param_words(P_TAGS);
    return words && words[0] && words[0][0] ? words[0] : nullptr;
}

// Tries the tags files in order; on failure shows what the last one answered.
bool find_tag(Window *w, const char16_t *identifier, char16_t **file_name, char16_t **pattern) {
    const char16_t *const *files = param_words(P_TAGS);
    const char16_t *last = nullptr;
    int answer = TAG_NOT_FOUND;
    for (int i = 0; files[i]; ++i) {
        last = files[i];
        answer = search_tags_file(identifier, last, file_name, pattern);
        if (answer == TAG_FOUND) return true;
    }
    if (answer == TAG_NO_FILE)
        show_error(w, u"Can't open tags file \"%s\"", last);
    else if (answer == TAG_FORMAT_ERROR)
        show_error(w, u"Format error in tags file \"%s\"", last);
    else
        show_error(w, u"Tag not found");
    return false;
}

// Makes the file current: the window showing it, a new window, or window.
bool enter_tag_file(Window *w, const char16_t *name, bool force, bool may_split) {
    if (Window *shown = find_window(w, name)) return go_to_window(w, shown);
    if (may_split && autosplit_allows() && ex_new_buffer(w, name)) return true;
    return ex_edit(w, force, name);
}

// A pattern is searched forward whichever delimiter it has, in the dialect
// in which tags files are written.
void search_tag_pattern(Window *w, char16_t *pattern) {
    char16_t *body = pattern + 1;
    size_t length = wstr_len(body);
    if (length > 0 && (body[length - 1] == u'/' || body[length - 1] == u'?')) body[--length] = 0;
    // An empty pattern would repeat the last search, which has nothing to do
    // with the tag.
    if (length == 0) {
        show_error(w, u"Ill-formed tag pattern \"%s\"", pattern);
        return;
    }
    int32_t saved = param_value(P_REGEXTYPE);
    param_store(P_REGEXTYPE, 0);
    if (search_command(w, body, u'/'))
        show_file_info(w);
    else
        alert(w);
    param_store(P_REGEXTYPE, saved);
}

void go_to_definition(Window *w, char16_t *pattern) {
    if (pattern[0] == u'/' || pattern[0] == u'?')
        search_tag_pattern(w, pattern);
    else if (pattern[0] >= u'0' && pattern[0] <= u'9')
        goto_line(tag_line_number(pattern));
    else
        show_error(w, u"Ill-formed tag pattern \"%s\"", pattern);
}

} // namespace

int search_tags_file(const char16_t *identifier, const char16_t *tags_file, char16_t **file_name, char16_t **pattern) {
    int32_t n = param_value(P_TAGLENGTH);
    if (n <= 0) n = INT32_MAX;
    TextFile *f = text_open(tags_file, u"r", CODE_MULTIBYTE);
    if (!f) return TAG_NO_FILE;
    char16_t *at = nullptr;
    while (!at) {
        if (!text_gets(tag_line_buffer, TAG_LINE_SIZE, f)) {
            text_close(f);
            return TAG_NOT_FOUND;
        }
        at = match_tag(tag_line_buffer, identifier, n);
    }
    text_close(f);
    return split_tag_line(at, file_name, pattern);
}

bool tag_lookup(Window *w, const char16_t *identifier, bool force, bool may_split) {
    if (!identifier || !*identifier) {
        show_error(w, u"Usage: :tag <identifier>");
        return false;
    }
    if (!first_tags_file()) {
        show_error(w, u"No tags parameter set!");
        return false;
    }
    show_message(w, u"");
    char16_t *file_name = nullptr, *pattern = nullptr;
    if (!find_tag(w, identifier, &file_name, &pattern)) return false;
    if (!enter_tag_file(w, file_name, force, may_split)) return true;
    Window *target = current_window;
    go_to_definition(target, pattern);
    keep_cursor_visible(target);
    redraw_all();
    return true;
}

void tag_word_under_cursor() {
    Window *w = current_window;
    Position at = *w->cursor;
    char16_t word[WORD_SIZE];
    int length = 0;
    char16_t c = at.line->text[at.index];
    if (!is_tag_char(c)) return;
    while (is_tag_char(c)) {
        if (length == WORD_SIZE - 1) {
            alert(w);
            return;
        }
        word[length++] = c;
        if (next_char(&at) != STEP_IN_LINE) break;
        c = at.line->text[at.index];
    }
    word[length] = 0;
    tag_lookup(w, word, false, true);
}
