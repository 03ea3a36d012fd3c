// Ex commands: the command line parser and the file, buffer and window
// commands.
#pragma once

#include <cstdint>

struct Window;
struct Line;

void ex_execute(const char16_t *text, bool report);

// The file names given to the editor, and which of them is being edited.
struct ArgumentList {
    char16_t **names; // each owned; null while count is 0
    int32_t count;
    int32_t current;
};
extern ArgumentList argument_list;

// The file a buffer last gave up, and the cursor's line in it at the time:
// the target of Ctrl-^ and of "#".
struct AlternateFile {
    char16_t *name; // owned, or null
    uint32_t line;
};
extern AlternateFile alternate_file;

// No files given, no alternate file, no listing or command file under way:
// the ex side of a fresh editor.
void reset_ex_state();
void reset_ex_output_state();
void reset_print_state();
void reset_source_state();

// Makes the window current instead of reading its file a second time; the
// file left becomes the alternate file.  Always true.
bool go_to_window(Window *from, Window *to);

// File, buffer and window commands.
void ex_quit(Window *window, bool bang);
void ex_split(Window *window);
bool ex_new_buffer(Window *window, const char16_t *name);
void ex_close(Window *window, bool bang);
void ex_xit(Window *window);
bool ex_edit(Window *window, bool bang, const char16_t *name);
void ex_args(Window *window);
bool ex_next(Window *window, int count, char16_t **words, bool bang);
void ex_rewind(Window *window, bool bang);
bool ex_write(Window *window, const char16_t *name, Line *first, Line *last, bool bang);
void ex_write_quit(Window *window, const char16_t *name, bool bang);
void ex_read(Window *window, const char16_t *name, Line *line);
void ex_edit_alternate(Window *window);
void ex_compare();
bool ex_more_files();
void ex_shell_command(Window *window, const char16_t *command);
void ex_shell(Window *window);
void ex_suspend(Window *window);
void ex_show_line_number(Window *window, Line *line);
void ex_help(Window *window);
bool ex_source(bool report, const char16_t *path);
// operation: 'c' or 't' copy, 'm' move, 'y' yank, 'd' delete.
void ex_line_op(char16_t operation, Line *first, Line *last, Line *destination);
