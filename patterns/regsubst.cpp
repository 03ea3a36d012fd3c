// Expanding a replacement template from the last match.

#include "patterns/regex.h"
#include "text/growstring.h"

namespace {

// False when the output could not take more, or the match was damaged.
bool append_group(const RegexProgram *program, int n, GrowString *output) {
    const char16_t *start = program->match_starts[n];
    const char16_t *end = program->match_ends[n];
    // A group that took no part in the match, or matched nothing, adds nothing and counts as
    // success.
    if (!start || !end || start >= end) return true;
    for (const char16_t *p = start; p < end; p++) {
        // The bounds point into the subject itself, so a terminator between them means that text
        // has changed since the match.
        if (*p == 0) {
            regex_error(u"Damaged match string");
            return false;
        }
        if (!gs_putc(output, *p)) return false;
    }
    return true;
}

} // namespace

// Must run before the program is used for another match, as it reads the bounds stored there.
void regsubst(const RegexProgram *program, const char16_t *template_text, GrowString *output) {
    if (!program || !template_text || !output) {
        regex_error(u"NULL parameter to regsubst");
        return;
    }
    if (regex_code(program)[0] != REGEX_SIGNATURE) {
        regex_error(u"Damaged regexp fed to regsubst");
        return;
    }
    for (const char16_t *t = template_text; *t; t++) {
        bool appended;
        if (*t == u'&') {
            appended = append_group(program, 0, output);
        } else if (*t == u'\\' && t[1] >= u'0' && t[1] <= u'9') {
            appended = append_group(program, *++t - u'0', output);
        } else if (*t == u'\\' && t[1]) {
            // The backslash is dropped and the next character taken literally: "\&" gives "&". A
            // backslash at the very end has nothing to escape and is copied below.
            appended = gs_putc(output, *++t);
        } else {
            appended = gs_putc(output, *t);
        }
        if (!appended) return;
    }
}
