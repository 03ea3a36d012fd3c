// Files in and out of buffers: edit, write, read, and the alternate file.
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
#include "normal/normal.h"
#include "params/params.h"
#include "text/marks.h"
#include "text/model.h"
#include "undo/undo.h"

AlternateFile alternate_file = {nullptr, 0};

const char16_t NO_WRITE_SINCE_CHANGE[] = u"No write since last change (use ! to override)";

void set_alternate(const char16_t *name, uint32_t line) {
    char16_t *copy = dup_string(name);
    if (!copy) return;
    free_mem(alternate_file.name);
    alternate_file.name = copy;
    alternate_file.line = line;
}

void release_buffer(Buffer *b) {
    free_mem(b->filename);
    free_mem(b->preserve_name);
    free_changes(b->changes);
    b->changes = nullptr;
    free_buffer(b);
}

namespace {

// As POSIX ex has it, a file is replaced without "!" only when it is the
// buffer's own, and then only as the buffer found it: a file another
// program changed since would lose those changes.  Devices and the like
// take what is written without losing anything.
bool overwrite_refused(Window *w, const char16_t *path, bool force) {
    if (force) return false;
    FileStamp now = file_stamp(path);
    if (!now.present || !now.regular) return false;
    Buffer *b = w->buffer;
    bool own = b->filename && file_same(b->filename, path);
    if (!own || !b->disk.known || !b->disk.present) {
        show_error(w, u"File exists: use ! to overwrite");
        return true;
    }
    if (file_stamps_differ(&b->disk, &now)) {
        show_error(w, u"File changed since it was read: use ! to overwrite");
        return true;
    }
    return false;
}

// What the buffer's own file is now that the editor wrote it.
void note_written(Buffer *b, const char16_t *path) {
    if (b->filename && file_same(b->filename, path)) b->disk = file_stamp(b->filename);
}

} // namespace

// The file layer reports its refusals and the causes of its failures, but
// one that stops before the file is touched (the preserve copy could not be
// made) may leave only its opening message, which reads like the start of a
// good write.
bool write_buffer(Window *w, const char16_t *path, Line *first, Line *last, bool force) {
    if (overwrite_refused(w, path, force)) return false;
    Buffer *b = w->buffer;
    FileStamp before = file_stamp(path);
    bool stamp_current = b->filename && file_same(b->filename, path) && b->disk.known && before.present &&
                         !file_stamps_differ(&b->disk, &before);
    if (text_write_file(w, path, first, last, force)) {
        note_written(b, path);
        return true;
    }
    // A write in place that failed part way changed the file itself: what
    // is there now is the editor's doing, not another program's, so the
    // next write after the cause is mended needs no "!".
    if (stamp_current) note_written(b, path);
    GrowString opening = {nullptr, 0, 0, 0};
    gs_format(&opening, u"\"%s\" [%s,%s]", path, current_codetype_name, current_format_name);
    bool unexplained = wstr_cmp(gs_text(&opening), gs_text(&w->message)) == 0;
    gs_free(&opening);
    if (unexplained) show_error(w, u"\"%s\" Can't write", path);
    return false;
}

namespace {

// The buffer starts afresh in every window that shows it.
void reattach_windows(Buffer *b) {
    Window *v = current_window;
    do {
        if (v->buffer == b) {
            detach_buffer(v);
            attach_buffer(v, b);
        }
        v = next_window(v);
    } while (v != current_window);
}

// Takes the name for the buffer; false when nothing is to be read.
bool take_name(Window *w, const char16_t *name, bool own, uint32_t *target) {
    Buffer *b = w->buffer;
    if (own) return (b->flags & BUF_MODIFIED) != 0;
    // The name may be the alternate file's own text, which is about to go.
    char16_t *copy = dup_string(name);
    if (!copy) return false;
    if (alternate_file.name && wstr_cmp(alternate_file.name, copy) == 0) *target = alternate_file.line;
    if (b->filename) set_alternate(b->filename, line_number(w->cursor->line));
    free_mem(b->filename);
    b->filename = copy;
    free_mem(b->preserve_name);
    b->preserve_name = nullptr;
    return true;
}

void forget_names(Buffer *b) {
    free_mem(b->filename);
    b->filename = nullptr;
    free_mem(b->preserve_name);
    b->preserve_name = nullptr;
    b->disk = FileStamp{};
}

// The caller's redraw follows, but an edit typed on the command line has
// none: the rows are drawn here, without scrolls or reports.
void draw_edited(Window *w) {
    unsigned saved = message_state;
    message_state &= ~(MS_SCROLL | MS_REPORT | MS_FILEINFO);
    keep_cursor_visible(w);
    redraw_buffer_windows(w->buffer);
    message_state = saved;
}

void show_loaded(Window *w, Line *chain, uint32_t target) {
    Buffer *b = w->buffer;
    replbuffer(w, chain);
    Line *line = line_at(b, target);
    if (line == b->tail || line == b->head) line = last_line(b);
    set_cursor(w, line, 0);
    line_start(w, true);
    set_context_mark(w);
    draw_edited(w);
}

} // namespace

bool ex_edit(Window *w, bool bang, const char16_t *name) {
    Buffer *b = w->buffer;
    bool named = name && *name;
    bool own = named && b->filename && file_same(b->filename, name);
    // A file another buffer holds is edited there: two buffers of one file
    // would each write over the other's changes.
    if (named && !own)
        if (Window *holder = find_window(w, name)) return go_to_window(w, holder);
    if (!bang && (b->flags & BUF_MODIFIED)) {
        show_error(w, u"%s", NO_WRITE_SINCE_CHANGE);
        return false;
    }
    // A folder is no text: refused before the buffer lets go of anything.
    const char16_t *path = named ? name : b->filename;
    if (path && file_is_directory(path)) {
        show_error(w, u"Can't read \"%s\"", path);
        return false;
    }
    uint32_t target = 1;
    if (named) {
        if (own && !(b->flags & BUF_MODIFIED)) return true;
        if (!take_name(w, name, own, &target)) return false;
    } else if (!b->filename) {
        show_error(w, u"No filename");
        return false;
    }
    ChangeRecord *history = b->changes;
    if (!clear_buffer(b)) {
        show_error(w, u"Out of memory");
        return false;
    }
    // The records speak of lines that are gone.
    free_changes(history);
    reattach_windows(b);
    bool readonly = param_value(P_READONLY) || !file_writable(b->filename);
    // Set before the read, so that a new file does not keep the flag of the
    // file the buffer held before.
    if (readonly)
        b->flags |= BUF_READONLY;
    else
        b->flags &= ~BUF_READONLY;
    Line *first = nullptr, *last = nullptr;
    // Taken before the read: a change made while it reads is a change since.
    b->disk = file_stamp(b->filename);
    int32_t n =
        text_read_file(w, b->filename, &first, &last, readonly ? u" [Read only]" : empty_text, u" [New file]", true);
    show_status_row(w);
    // The old text is gone whatever the read found: a new file or a failed
    // read shows the buffer empty, never the rows it had.
    if (n <= 0) draw_edited(w);
    if (n == -1) return false;
    if (n < 0) {
        forget_names(b);
        return false;
    }
    if (n > 0) show_loaded(w, first, target);
    return true;
}

namespace {

// ":w >> name" adds to the file, or to the buffer's own when no name follows.
bool write_appending(Window *w, const char16_t *argument, Line *first, Line *last, bool bang) {
    if (argument[1] != u'>') {
        show_error(w, u"Inappropriate arguments given");
        return false;
    }
    const char16_t *name = argument + 2;
    while (*name == u' ' || *name == u'\t') ++name;
    if (!*name) name = w->buffer->filename;
    if (!name) {
        show_error(w, u"No output file");
        return false;
    }
    if (!text_append_file(w, name, first, last, bang)) return false;
    note_written(w->buffer, name);
    return true;
}

} // namespace

bool ex_write(Window *w, const char16_t *name, Line *first, Line *last, bool bang) {
    if (name && name[0] == u'!') return ex_write_command(w, name + 1, first, last);
    if (name && name[0] == u'>') return write_appending(w, name, first, last, bang);
    if (!name || !*name) name = w->buffer->filename;
    if (!name) {
        show_error(w, u"No output file");
        return false;
    }
    return write_buffer(w, name, first, last, bang);
}

void ex_write_quit(Window *w, const char16_t *name, bool bang) {
    if (ex_write(w, name, nullptr, nullptr, bang)) ex_quit(w, bang);
}

void ex_read(Window *w, const char16_t *name, Line *line) {
    if (!line) line = w->cursor->line;
    Line *first = nullptr, *last = nullptr;
    if (text_read_file(w, name, &first, &last, empty_text, u" No such file", false) <= 0) return;
    unsigned saved = message_state;
    message_state &= ~MS_REPORT;
    replace_lines(w, line_next(line), 0, first);
    message_state = saved;
    // A refused change leaves the chain unlinked and ours to free.
    if (line_prev(first) != line) {
        free_lines(first);
        return;
    }
    redraw_buffer_windows(w->buffer);
    set_cursor(w, first, 0);
    line_start(w, true);
}
