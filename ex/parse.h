// The ex command line inside: the command table, the address and argument
// parser, and the commands the dispatcher carries out itself.
#pragma once

#include <cstddef>
#include <cstdint>

struct Window;
struct Line;

constexpr uint32_t EX_BANG = 1;
constexpr uint32_t EX_EXPAND = 4;
constexpr uint32_t EX_LINE0 = 8;
// A "!" (a command) or a ">" (">>": append) may follow the name at once and
// begins the argument; for a command that takes a bang, "!" is the bang.
constexpr uint32_t EX_REDIRECT = 16;
// The argument names files (after a redirection, a command does not).
constexpr uint32_t EX_NAMES = 32;

enum ExArgument : uint32_t {
    EX_ARG_NONE = 0,
    EX_ARG_WORDS = 1,
    EX_ARG_TEXT = 2,
    EX_ARG_ADDRESS = 3,
    EX_ARG_REST = 4,
    EX_ARG_PATTERN = 5,
    EX_ARG_LETTER = 6,
};

// The commands, one number for each whatever the names it goes by ("cd" and
// "chdir", "*" and "@"); a table row carries its command's number.
// clang-format off
enum ExCommandNumber : int16_t {
    EX_NONE, // the row that ends the table
    EX_GO_TO_LINE = 1, EX_BANG_COMMAND, EX_SUBSTITUTE_AGAIN, EX_EXECUTE, EX_SHIFT_LEFT, EX_LINE_NUMBER,
    EX_SHIFT_RIGHT, EX_COMMENT, EX_ABBREVIATE, EX_APPEND, EX_ARGS, EX_BUFFER, EX_CD, EX_CHANGE, EX_CLOSE,
    EX_COMPARE, EX_COPY, EX_DELETE, EX_ECHO, EX_EDIT, EX_EX, EX_FILE, EX_GLOBAL, EX_HELP, EX_INSERT, EX_JOIN, EX_K,
    EX_LIST, EX_MAP, EX_MARK, EX_MOVE, EX_NEXT, EX_NUMBER, EX_OPEN, EX_PRESERVE, EX_PRINT, EX_PUT, EX_QUIT, EX_READ,
    EX_RECOVER, EX_REWIND, EX_SET, EX_SHELL, EX_SOURCE, EX_SPLIT, EX_SUSPEND, EX_SUBSTITUTE, EX_TAG,
    EX_UNABBREVIATE, EX_UNDO, EX_UNMAP, EX_V, EX_VERSION, EX_VISUAL, EX_WN, EX_WQ, EX_WRITE, EX_XIT, EX_YANK, EX_Z,
    EX_BAR, EX_SUBSTITUTE_SEARCH,
    EX_COMMAND_COUNT
};
// clang-format on

struct ExCommand {
    const char16_t *name; // null ends the table
    ExCommandNumber number;
    int16_t priority;
    uint32_t flags;
    uint32_t argument;
};

// The rows, each name once, then one whose name is null.
extern const ExCommand ex_commands[];

// Lookup results below 1.
constexpr int EX_UNRECOGNIZED = -1;
constexpr int EX_AMBIGUOUS = -2;
constexpr int EX_BANG_REFUSED = -3;
constexpr int EX_BAD_ARGUMENTS = -4;

// One parsed command line.  The parse owns its copy of the text, the
// expanded argument and the word array; ex_parse_free gives them back.
struct ExParse {
    const ExCommand *entry;
    int number;  // the command, a lookup error, or 0: failed and already reported
    Line *first; // null without an address
    Line *last;
    Line *destination; // copy and move
    bool bang;
    char16_t *argument; // null when there is none
    int word_count;
    char16_t **words;
    char16_t *text;     // owned copy of the command line
    char16_t *expanded; // owned, or null
};

// Everything up to the dispatch: range, command word, line 0 rule, argument.
// Only the line 0 error and failed addresses are reported here; the other
// errors are left in number for the dispatcher.
void ex_parse(const char16_t *command, ExParse *parse);
void ex_parse_free(ExParse *parse);

int ex_lookup(char16_t **cursor, bool *bang, const ExCommand **entry);
bool ex_parse_range(char16_t **cursor, Line **first, Line **last);
bool ex_parse_address(char16_t **cursor, Line **slot);
// The argument itself when it holds no "%" and no "#"; otherwise the
// expansion, in a text the next expansion reuses.  Null, after the message,
// when there is no file name for a "%" or "#".
const char16_t *ex_expand_names(const char16_t *argument);
// The same for a command to the shell: each name quoted as one word.
const char16_t *ex_expand_shell_names(const char16_t *argument);
// The text with its double quotes taken out (owned; null when memory ran
// out).  For words, a blank or tab inside quotes gets the backslash that
// keeps it in its word.
char16_t *unquoted_names(const char16_t *text, bool words);
char16_t *skip_blanks(char16_t *p);

// The in-place commands.
void ex_print(Window *window, Line *first, Line *last, bool numbered, bool list);
const char16_t *ex_next_print_line();
void ex_echo(Window *window, int count, char16_t **words);
void ex_change_directory(Window *window, const char16_t *path, bool report);

// The system's side of "cd": null on success, else the system's reason.
const char16_t *change_directory(const char16_t *path);
// The current directory's length, 0 when it cannot be told or does not fit.
size_t current_directory(char16_t *buf, size_t size);
