// The quoting of names for the shells on both platforms, kept apart from the
// platform code so that either can be checked on the other.
#include "console/shellquote.h"

#include "text/growstring.h"

namespace {

// The quote a POSIX shell is inside at the end of the text: 0, ' or ".  A
// backslash outside single quotes takes the next character with it.
char16_t sh_open_quote(const char16_t *text, uint32_t length) {
    char16_t open = 0;
    for (uint32_t i = 0; i < length; i++) {
        char16_t c = text[i];
        if (open == u'\'')
            open = c == u'\'' ? 0 : open;
        else if (c == u'\\')
            i++;
        else if (open == u'"')
            open = c == u'"' ? 0 : open;
        else if (c == u'\'' || c == u'"')
            open = c;
    }
    return open;
}

// Whether cmd.exe is inside double quotes at the end of the text; ^ escapes
// the next character outside them only.
bool cmd_quote_open(const char16_t *text, uint32_t length) {
    bool open = false;
    for (uint32_t i = 0; i < length; i++) {
        if (text[i] == u'"')
            open = !open;
        else if (!open && text[i] == u'^')
            i++;
    }
    return open;
}

} // namespace

bool quote_for_sh(GrowString *command, const char16_t *name) {
    char16_t open = sh_open_quote(command->chars, command->length);
    if (!open && !gs_putc(command, u'\'')) return false;
    for (const char16_t *p = name; *p; p++) {
        bool ok;
        if (open == u'"')
            ok = (*p != u'$' && *p != u'`' && *p != u'"' && *p != u'\\') || gs_putc(command, u'\\');
        else
            ok = *p != u'\'' || gs_format(command, u"'\\'");
        if (!ok || !gs_putc(command, *p)) return false;
    }
    return open || gs_putc(command, u'\'');
}

// cmd.exe replaces %name% before it reads any quote, so a "%" is left out
// of them and escaped; ^ escapes only outside quotes and stays literal
// within.  A Windows name holds no double quote: one that came anyway could
// not be kept inside the quotes and is dropped.  With delayed expansion
// turned on "!" could still name a variable, but that expansion comes after
// the line is split into commands and cannot start one.
bool quote_for_cmd(GrowString *command, const char16_t *name) {
    bool open = cmd_quote_open(command->chars, command->length);
    if (!open && !gs_putc(command, u'"')) return false;
    for (const char16_t *p = name; *p; p++) {
        bool ok = true;
        if (*p == u'%')
            ok = gs_format(command, u"\"^%%\"");
        else if (*p != u'"')
            ok = gs_putc(command, *p);
        if (!ok) return false;
    }
    return open || gs_putc(command, u'"');
}
