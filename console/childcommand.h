// Which program a child of the Windows editor is and the command line it
// gets, decided apart from CreateProcessW so that both can be checked
// anywhere.  The program always goes to the system as a full path, the
// application name: a bare name would be looked for in the editor's own
// folder and the current one first, where anyone may have left a program of
// that name (a cmd.exe beside the file edited).
#pragma once

struct GrowString;

// How the "shell" setting names its program, its double quotes left out (a
// Windows name holds none).
enum ShellName {
    SHELL_FULL_PATH, // a drive and its root, or a network or device path: as it is
    SHELL_BARE_NAME, // no folder at all: the program of that name in the system folder
    SHELL_RELATIVE,  // a folder, or the current one of a drive: refused
};
ShellName shell_name(const char16_t *shell);
// Appends the path of the program the "shell" setting names: a full path as
// it is; a bare name in the system folder, with ".exe" when it has no
// extension.  False for a relative one, or when memory ran out.
bool shell_program(GrowString *program, const char16_t *shell, const char16_t *system_folder);
// Appends the path of the filters' interpreter, cmd.exe of the system folder.
bool filter_program(GrowString *program, const char16_t *system_folder);
// Appends the command line the program gets: its path in double quotes, so
// that a path with blanks is not taken for a shorter one with arguments,
// then "/C" and the command, or nothing more when the command is null (an
// interactive shell).  A command that begins with a double quote goes inside
// one more pair, since /C takes off the first and the last quote of such a
// line.
bool child_command_line(GrowString *line, const char16_t *program, const char16_t *command);
