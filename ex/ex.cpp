// The file, buffer and window commands: placeholders until they arrive.
#include "ex/ex.h"

#include "console/process.h"
#include "display/message.h"
#include "text/model.h"

namespace {

// Shows one fixed error for most commands through not_yet; those of them that return a result
// answer false, so that a caller does not take them for done. ex_next does some work by naming the
// window's buffer, and ex_quit ends the editor.
void not_yet(Window *window) { show_error(window ? window : current_window, u"Unimplemented command."); }

} // namespace

// Remembers the first name; reading files comes with the file commands.
bool ex_next(Window *w, int count, char16_t **names, bool) {
    if (count < 1) return false;
    // Copied before the old name is freed: a failed copy leaves the buffer's name as it was.
    char16_t *name = dup_string(names[0]);
    if (!name) return false;
    free_mem(w->buffer->filename);
    w->buffer->filename = name;
    show_file_info(w);
    return true;
}

void ex_quit(Window *, bool) { editor_exit(0); }
void ex_split(Window *w) { not_yet(w); }
// The comma shows the error first and then answers false.
bool ex_new_buffer(Window *w, const char16_t *) { return not_yet(w), false; }
void ex_close(Window *w, bool) { not_yet(w); }
void ex_xit(Window *w) { not_yet(w); }
bool ex_edit(Window *w, bool, const char16_t *) { return not_yet(w), false; }
void ex_args(Window *w) { not_yet(w); }
void ex_rewind(Window *w, bool) { not_yet(w); }
bool ex_write(Window *w, const char16_t *, Line *, Line *, bool) { return not_yet(w), false; }
void ex_write_quit(Window *w, const char16_t *, bool) { not_yet(w); }
void ex_read(Window *w, const char16_t *, Line *) { not_yet(w); }
void ex_edit_alternate(Window *w) { show_error(w, u"No alternate file to edit"); }
// No window comes with this call, so null makes not_yet use current_window.
void ex_compare() { not_yet(nullptr); }
bool ex_more_files() { return false; }
void ex_shell_command(Window *w, const char16_t *) { not_yet(w); }
void ex_shell(Window *w) { not_yet(w); }
void ex_suspend(Window *w) { not_yet(w); }
void ex_show_line_number(Window *w, Line *) { not_yet(w); }
void ex_help(Window *w) { not_yet(w); }
bool ex_source(bool, const char16_t *) { return false; }
void ex_line_op(char16_t, Line *, Line *, Line *) { not_yet(nullptr); }
