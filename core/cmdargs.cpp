// The command line: -s settings, -t tag, +line or +/pattern with one file,
// -- before file names that begin with "-", and --help and --version.
#include "core/cmdargs.h"

#include "display/errornotes.h"
#include "params/params.h"
#include "text/model.h"

namespace {

// Leading decimal digits, as a standard string-to-integer conversion reads them.
int32_t leading_number(const char16_t *p) {
    int64_t n = 0;
    for (; *p >= u'0' && *p <= u'9'; p++) {
        n = n * 10 + (*p - u'0');
        // Capping at every digit keeps the next multiplication by ten well inside 64 bits, however
        // long the number is.
        if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
    }
    return static_cast<int32_t>(n);
}

// The value of -s or -t: the rest of this argument, else the next one.
char16_t *option_value(int argc, char16_t **argv, int *i) {
    char16_t *rest = argv[*i] + 2;
    if (*rest) return rest;
    if (*i + 1 >= argc) return nullptr;
    // Advancing the caller's index makes its loop skip the value, so "-t name" uses up two
    // arguments and "-tname" one.
    return argv[++*i];
}

bool same_text(const char16_t *a, const char16_t *b) { return wstr_cmp(a, b) == 0; }

} // namespace

InfoRequest info_request(int argc, char16_t **argv) {
    for (int i = 1; i < argc; i++) {
        const char16_t *arg = argv[i];
        if (same_text(arg, u"--help")) return INFO_HELP;
        if (same_text(arg, u"--version")) return INFO_VERSION;
        if (arg[0] == u'+') {
            i++; // its file
            continue;
        }
        // A file name, the end of the options, or an option the usage text
        // answers: what follows is not looked at.
        if (arg[0] != u'-' || (arg[1] != u's' && arg[1] != u't')) break;
        if (!arg[2]) i++; // the value of -s or -t, given apart
    }
    return INFO_NONE;
}

bool read_command_line(Window *window, int argc, char16_t **argv, StartArgs *out) {
    *out = StartArgs{nullptr, -1, nullptr, 0, nullptr};
    bool plus_seen = false;
    int i = 1;
    for (; i < argc; i++) {
        char16_t *arg = argv[i];
        if (same_text(arg, u"--")) {
            i++;
            break;
        }
        if (arg[0] == u'-') {
            if (arg[1] == u's') {
                char16_t *setting = option_value(argc, argv, &i);
                if (!setting) return false;
                error_place(u"-s \"%s\"", setting);
                param_set_command(window, 1, &setting, false);
            } else if (arg[1] == u't') {
                if (plus_seen) return false;
                out->tag = option_value(argc, argv, &i);
                if (!out->tag) return false;
            } else {
                return false;
            }
        } else if (arg[0] == u'+') {
            if (i + 1 >= argc) return false;
            if (arg[1] == u'/')
                out->pattern = arg + 2;
            else if (arg[1] >= u'0' && arg[1] <= u'9')
                out->line = leading_number(arg + 1);
            else if (arg[1] == 0)
                out->line = 0;
            else
                return false;
            i++;
            out->files = argv + i;
            out->file_count = 1;
            plus_seen = true;
        } else {
            break;
        }
    }
    if (!plus_seen && !out->tag) {
        out->file_count = argc - i;
        out->files = out->file_count > 0 ? argv + i : nullptr;
        return true;
    }
    return i >= argc;
}

void help_file_name(char16_t *path) {
    size_t length = wstr_len(path);
    size_t name_start = 0;
    for (size_t i = 0; i < length; i++)
        if (path[i] == u'\\' || path[i] == u'/') name_start = i + 1;
    size_t end = length;
    // The search starts after the last separator, so a dot in a directory name is not taken for
    // the extension. The last dot wins: "a.b.exe" becomes "a.b.hlp".
    for (size_t i = name_start; i < length; i++)
        if (path[i] == u'.') end = i;
    wstr_copy(path + end, u".hlp");
}
