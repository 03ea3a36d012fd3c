// The program and command line of a Windows child, kept apart from the
// platform code so that they are tested on POSIX as well.
#include "console/childcommand.h"

#include "text/growstring.h"

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The setting without its double quotes, which a Windows name cannot hold;
// null when memory ran out.
const char16_t *unquoted(GrowString *out, const char16_t *shell) {
    for (const char16_t *p = shell; *p; p++)
        if (*p != u'"' && !gs_putc(out, *p)) return nullptr;
    if (out->length == 0) return empty_text;
    const char16_t *text = gs_text(out);
    return text == out->chars ? text : nullptr;
}

ShellName name_kind(const char16_t *name) {
    if (is_drive_letter(name[0]) && name[1] == u':' && is_separator(name[2])) return SHELL_FULL_PATH;
    if (is_separator(name[0]) && is_separator(name[1])) return SHELL_FULL_PATH;
    bool only_dots = true;
    for (const char16_t *p = name; *p; p++) {
        if (is_separator(*p) || *p == u':') return SHELL_RELATIVE;
        only_dots = only_dots && *p == u'.';
    }
    // "", "." and ".." are folders, not programs.
    return only_dots ? SHELL_RELATIVE : SHELL_BARE_NAME;
}

bool has_extension(const char16_t *name) {
    for (const char16_t *p = name; *p; p++)
        if (*p == u'.') return true;
    return false;
}

// The folder and a name in it, with one separator between them.
bool in_folder(GrowString *path, const char16_t *folder, const char16_t *name) {
    if (!gs_format(path, u"%s", folder)) return false;
    if (path->length > 0 && !is_separator(path->chars[path->length - 1]) && !gs_putc(path, u'\\')) return false;
    return gs_format(path, u"%s", name);
}

} // namespace

ShellName shell_name(const char16_t *shell) {
    GrowString unquoting = {};
    const char16_t *name = unquoted(&unquoting, shell);
    ShellName kind = name ? name_kind(name) : SHELL_RELATIVE;
    gs_free(&unquoting);
    return kind;
}

bool shell_program(GrowString *program, const char16_t *shell, const char16_t *system_folder) {
    GrowString unquoting = {};
    const char16_t *name = unquoted(&unquoting, shell);
    bool ok = name != nullptr;
    if (ok) {
        switch (name_kind(name)) {
        case SHELL_FULL_PATH: ok = gs_format(program, u"%s", name); break;
        case SHELL_BARE_NAME:
            ok = in_folder(program, system_folder, name) && (has_extension(name) || gs_format(program, u".exe"));
            break;
        case SHELL_RELATIVE: ok = false; break;
        }
    }
    gs_free(&unquoting);
    return ok;
}

bool filter_program(GrowString *program, const char16_t *system_folder) {
    return in_folder(program, system_folder, u"cmd.exe");
}

bool child_command_line(GrowString *line, const char16_t *program, const char16_t *command) {
    if (!gs_format(line, u"\"%s\"", program)) return false;
    if (!command) return true;
    const char16_t *p = command;
    while (*p == u' ' || *p == u'\t') p++;
    if (*p == u'"') return gs_format(line, u" /C \"%s\"", command);
    return gs_format(line, u" /C %s", command);
}
