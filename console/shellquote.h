// Quoting a file name for a command interpreter so that it reaches the
// command as one word, with nothing in it run or replaced.  The name is
// appended to a command being built, and the quote that command has left
// open where the name goes is taken into account: `"%"` typed out of habit
// must not turn the quoting inside out.
#pragma once

struct GrowString;

// A POSIX shell.  Outside quotes the name goes in single quotes, inside
// which nothing is special, a single quote of it as '\''; inside single
// quotes the same without the outer pair; inside double quotes each of
// $ ` " and the backslash gets a backslash.
bool quote_for_sh(GrowString *command, const char16_t *name);
// cmd.exe.  The name goes in double quotes, which keep & | < > ( ) ^ and
// blanks, unless the command has one open; a "%" goes between the quotes as
// ^% so that no variable is put in its place.
bool quote_for_cmd(GrowString *command, const char16_t *name);
