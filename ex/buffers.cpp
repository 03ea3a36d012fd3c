// The argument list and the commands that open buffers in new windows.
#include "console/unicode.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "ex/filecmds.h"
#include "files/filestamp.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

// Walks the list of file names and opens buffers in new windows. ex_next installs new names or
// steps current by one, ex_rewind goes back to index 0, and both load through ex_edit; after a new
// list, open_more_windows offers windows to the names behind the first. That function, ex_help and
// ex_edit_alternate share ex_new_buffer, which on success makes the new window and its buffer
// current, so what follows must use current_window rather than the old one. ex_next, ex_rewind and
// ex_help load with the LOADING_QUIET bits of message_state cleared and then put the saved value
// back.
ArgumentList argument_list = {nullptr, 0, 0};

void reset_ex_state() {
    for (int32_t i = 0; i < argument_list.count; i++) free_mem(argument_list.names[i]);
    free_mem(argument_list.names);
    argument_list = {nullptr, 0, 0};
    free_mem(alternate_file.name);
    alternate_file = {nullptr, 0};
}

namespace {

constexpr unsigned LOADING_QUIET = MS_SCROLL | MS_REPORT | MS_FILEINFO;

// Going to a file another buffer holds leaves this one as it is.
bool refuses_to_leave(Window *w, bool bang, const char16_t *target) {
    if (bang || !(w->buffer->flags & BUF_MODIFIED)) return false;
    Window *holder = find_window(w, target);
    if (holder && holder->buffer != w->buffer) return false;
    show_error(w, u"%s", NO_WRITE_SINCE_CHANGE);
    return true;
}

void free_names() {
    for (int32_t i = 0; i < argument_list.count; i++) free_mem(argument_list.names[i]);
    free_mem(argument_list.names);
    argument_list = {nullptr, 0, 0};
}

// The words are copied before the old names go: they may be those names.
bool install_names(int count, char16_t **words) {
    auto **names = static_cast<char16_t **>(alloc_mem(sizeof(char16_t *) * static_cast<size_t>(count)));
    bool ok = names != nullptr;
    int copied = 0;
    for (; ok && copied < count; copied++) {
        names[copied] = dup_string(words[copied]);
        if (!names[copied]) ok = false;
    }
    // The old names go even when copying failed, so a false answer leaves the list empty.
    free_names();
    if (!ok) {
        for (int i = 0; names && i < copied; i++) free_mem(names[i]);
        free_mem(names);
        return false;
    }
    argument_list = {names, count, 0};
    return true;
}

// Further names open in windows of their own, as many as "autosplit" lets.
void open_more_windows() {
    while (argument_list.current + 1 < argument_list.count && autosplit_allows()) {
        // With three names and current 0 this opens names 1 and 2; each round splits the window
        // opened last, as current_window has moved on.
        argument_list.current++;
        if (!ex_new_buffer(current_window, argument_list.names[argument_list.current])) {
            // Not opened, so it is still the next file to edit.
            argument_list.current--;
            break;
        }
    }
}

bool edit_current(Window *w, bool bang) {
    unsigned saved = message_state;
    message_state &= ~LOADING_QUIET;
    bool ok = ex_edit(w, bang, argument_list.names[argument_list.current]);
    message_state = saved;
    return ok;
}

// Appends the name (and the blank after it) while it fits in the columns.
bool append_fitting(GrowString *s, const char16_t *text, int *width, int limit) {
    for (const char16_t *p = text; *p; p++) {
        int w = CharDisplay(*p, nullptr, *width);
        // With width 78, limit 80 and one column per character, "abc" stores "ab" and fails at
        // "c": the part that fitted is kept.
        if (*width + w > limit) return false;
        *width += w;
        gs_putc(s, *p);
    }
    return true;
}

} // namespace

// The user is told where the command went, even while files load quietly.
bool go_to_window(Window *from, Window *to) {
    if (to == from) return true;
    if (from->buffer->filename) set_alternate(from->buffer->filename, line_number(from->cursor->line));
    current_window = to;
    current_buffer = to->buffer;
    keep_cursor_visible(to);
    unsigned saved = message_state;
    message_state |= MS_FILEINFO;
    show_file_info(to);
    message_state = saved;
    return true;
}

bool ex_more_files() {
    // Three names with current 0 leave 2; an empty list gives -1 and answers false.
    int32_t remaining = argument_list.count - (argument_list.current + 1);
    if (remaining <= 0) return false;
    show_error(current_window, u"%d more file%s to edit", remaining, remaining > 1 ? u"s" : empty_text);
    return true;
}

bool ex_next(Window *w, int count, char16_t **words, bool bang) {
    if (count <= 0) {
        if (argument_list.current + 1 >= argument_list.count) {
            show_message(w, u"No more files");
            return false;
        }
        if (refuses_to_leave(w, bang, argument_list.names[argument_list.current + 1])) return false;
        argument_list.current++;
        bool ok = edit_current(w, bang);
        keep_cursor_visible(w);
        redraw_buffer_windows(w->buffer);
        return ok;
    }
    if (refuses_to_leave(w, bang, words[0])) return false;
    if (!install_names(count, words)) return false;
    argument_list.current = 0;
    unsigned saved = message_state;
    message_state &= ~LOADING_QUIET;
    bool ok = ex_edit(w, bang, argument_list.names[0]);
    open_more_windows();
    message_state = saved;
    redraw_window(current_window);
    return ok;
}

void ex_rewind(Window *w, bool bang) {
    if (argument_list.count < 2) return;
    if (refuses_to_leave(w, bang, argument_list.names[0])) return;
    argument_list.current = 0;
    edit_current(w, bang);
    keep_cursor_visible(w);
    redraw_buffer_windows(w->buffer);
}

void ex_args(Window *w) {
    if (argument_list.count == 0) {
        show_message(w, u"No files");
        return;
    }
    GrowString text = {nullptr, 0, 0, 0};
    int width = 0, limit = static_cast<int>(w->columns);
    for (int32_t i = 0; i < argument_list.count; i++) {
        bool current = i == argument_list.current;
        // The current name shows as "[name]"; the first piece that does not fit ends the listing,
        // which so stays within the window's width.
        if ((current && !append_fitting(&text, u"[", &width, limit)) ||
            !append_fitting(&text, argument_list.names[i], &width, limit) ||
            (current && !append_fitting(&text, u"]", &width, limit)) || !append_fitting(&text, u" ", &width, limit))
            break;
    }
    show_message(w, u"%s", gs_text(&text));
    gs_free(&text);
}

bool ex_new_buffer(Window *w, const char16_t *name) {
    if (Window *holder = find_window(w, name)) return go_to_window(w, holder);
    if (w->rows < 6) {
        show_error(w, u"Not enough room!");
        return false;
    }
    Buffer *b = new_buffer();
    if (!b) {
        show_error(w, u"No more buffers!");
        return false;
    }
    Window *n = split_window(w);
    if (!n) {
        free_buffer(b);
        show_error(w, u"No more windows!");
        return false;
    }
    attach_buffer(n, b);
    show_file_info(w);
    gs_clear(&n->message);
    if (name) {
        ex_edit(n, false, name);
    } else {
        show_file_info(n);
    }
    // The old window lost its lower half, where its cursor may have been.
    keep_cursor_visible(w);
    redraw_window(w);
    redraw_window(n);
    current_window = n;
    current_buffer = b;
    return true;
}

// Ctrl-^ goes back and forth: the file left is the next one's alternate.
void ex_edit_alternate(Window *w) {
    if (!alternate_file.name) {
        show_error(w, u"No alternate file to edit");
        return;
    }
    if (Window *holder = find_window(w, alternate_file.name)) {
        go_to_window(w, holder);
        return;
    }
    char16_t *left = w->buffer->filename ? dup_string(w->buffer->filename) : nullptr;
    uint32_t line = line_number(w->cursor->line);
    if (ex_new_buffer(w, alternate_file.name)) {
        if (left) set_alternate(left, line);
        keep_cursor_visible(current_window);
        redraw_window(current_window);
    }
    free_mem(left);
}

void ex_help(Window *w) {
    const char16_t *help = param_text(P_HELPFILE);
    if (!help || !*help) return;
    // An empty read-only window would look like a help text that says
    // nothing; the path tells the user where the file was expected.
    if (!file_exists(help)) {
        show_error(w, u"No help file \"%s\"", help);
        return;
    }
    unsigned saved = message_state;
    message_state &= ~LOADING_QUIET;
    // Reading the help file detects its line ends like any file; that must
    // not change how the user's own files are read and written.
    Parameter format = params[P_FORMAT], codetype = params[P_CODETYPE];
    bool ok = ex_new_buffer(w, help);
    params[P_FORMAT] = format;
    params[P_CODETYPE] = codetype;
    format_select(format.value);
    codetype_select(codetype.value);
    message_state = saved;
    if (!ok) return;
    current_buffer->flags |= BUF_READONLY | BUF_NOEDIT;
    keep_cursor_visible(current_window);
    show_file_info(current_window);
    redraw_window(current_window);
}
