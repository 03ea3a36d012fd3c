// What the command line asks of start-up.
#pragma once

#include <cstdint>

struct Window;

struct StartArgs {
    const char16_t *tag;     // -t, or null
    int32_t line;            // -1 none, 0 the last line, n line n
    const char16_t *pattern; // +/pat, or null
    int32_t file_count;
    char16_t **files; // the first file name; the rest follow it
};

// Asked by --help and --version, which are answered before the editor starts.
enum InfoRequest { INFO_NONE, INFO_HELP, INFO_VERSION };

// The first --help or --version among the options (those before it read as
// read_command_line reads them, and none of them applied); INFO_NONE when
// there is neither, or an option the usage text answers comes first.
InfoRequest info_request(int argc, char16_t **argv);

// Reads the options, applying -s settings as it goes; false on a usage error.
bool read_command_line(Window *window, int argc, char16_t **argv, StartArgs *out);

// Turns the program's path into the help file's: its extension becomes
// ".hlp", or ".hlp" is appended to a name without one.  path needs room for
// five more code units.
void help_file_name(char16_t *path);
