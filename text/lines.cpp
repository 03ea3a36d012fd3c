// Lines, buffers and positions.  Text changes themselves belong to the change
// primitives of the undo module; this file keeps the records and their walks.
#include <cstring>

#include "params/params.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

constexpr int LINE_BATCH = 100;
constexpr int32_t LINE_SLACK = 10;

// One record through alloc_mem, so that a shortage is reported; the rest of
// the batch is opportunistic and stops quietly at the first refusal.
bool refill_line_pool() {
    Line *record = static_cast<Line *>(alloc_mem(sizeof(Line)));
    if (!record) return false;
    record->link_next = line_pool;
    line_pool = record;
    for (int i = 1; i < LINE_BATCH; ++i) {
        record = static_cast<Line *>(heap_alloc(sizeof(Line)));
        if (!record) break;
        record->link_next = line_pool;
        line_pool = record;
    }
    return true;
}

// Head, one empty line and tail, linked and numbered; nothing is left behind
// when one of them cannot be made.
bool make_empty_chain(Line **head, Line **line, Line **tail) {
    Line *h = new_line(0);
    Line *l = h ? new_line(0) : nullptr;
    Line *t = l ? new_line(0) : nullptr;
    if (!t) {
        if (l) free_lines(l);
        if (h) free_lines(h);
        return false;
    }
    h->link_next = l;
    l->link_prev = h;
    l->link_next = t;
    t->link_prev = l;
    h->link_number = 0;
    l->link_number = 1;
    t->link_number = TAIL_NUMBER;
    *head = h;
    *line = l;
    *tail = t;
    return true;
}

void install_chain(Buffer *buffer, Line *head, Line *line, Line *tail) {
    buffer->head = head;
    buffer->first = line;
    buffer->tail = tail;
    for (Mark &mark : buffer->marks) mark = Mark{};
    buffer->context_mark = Position{};
    buffer->context_set = 0;
    buffer->nlevels = 0;
    buffer->changes = nullptr;
    buffer->flags = param_value(P_EDIT) ? 0 : BUF_NOEDIT;
}

bool is_final(const Line *line) { return !line->link_next || !line->link_next->link_next; }

bool is_initial(const Line *line) { return !line->link_prev || !line->link_prev->link_prev; }

void renumber_from(Buffer *buffer, Line *before) {
    for (Line *l = before->link_next; l != buffer->tail; l = l->link_next)
        l->link_number = l->link_prev->link_number + 1;
    buffer->tail->link_number = TAIL_NUMBER;
}

} // namespace

Line *new_line(int32_t capacity) {
    if (capacity < 1) capacity = 1;
    if (!line_pool && !refill_line_pool()) return nullptr;
    Line *line = line_pool;
    line_pool = line->link_next;
    char16_t *text = alloc_wchars(static_cast<size_t>(capacity));
    if (!text) {
        // The heap is short: the record is worth more there than in the pool.
        free_mem(line);
        return nullptr;
    }
    text[0] = 0;
    line->text = text;
    line->size = capacity;
    line->link_prev = nullptr;
    line->link_next = nullptr;
    return line;
}

Line *new_packed_line(const char16_t *text, int32_t length) {
    Line *line = new_line(length + 1);
    if (!line) return nullptr;
    std::memcpy(line->text, text, static_cast<size_t>(length) * sizeof(char16_t));
    line->text[length] = 0;
    return line;
}

bool grow_line(Line *line, int32_t extra) {
    int32_t length = static_cast<int32_t>(wstr_len(line->text));
    if (line->size >= length + extra + 1) return true;
    int32_t size = length + extra + 1 + LINE_SLACK;
    char16_t *text = alloc_wchars(static_cast<size_t>(size));
    if (!text) return false;
    std::memcpy(text, line->text, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    free_mem(line->text);
    line->text = text;
    line->size = size;
    return true;
}

void free_lines(Line *chain) {
    if (!chain) return;
    Line *last = chain;
    for (;;) {
        free_mem(last->text);
        last->text = nullptr;
        if (!last->link_next) break;
        last = last->link_next;
    }
    last->link_next = line_pool;
    line_pool = chain;
}

Line *line_at(Buffer *buffer, uint32_t n) {
    Line *line = buffer->first;
    for (uint32_t i = 1; i < n && line->link_next != buffer->tail; ++i) line = line->link_next;
    return line;
}

int32_t line_distance(Line *a, Line *b) {
    bool backwards = b->link_number < a->link_number;
    if (backwards) {
        Line *t = a;
        a = b;
        b = t;
    }
    int32_t count = 1;
    for (Line *l = a; l != b && l->link_next; l = l->link_next) ++count;
    return backwards ? -count : count;
}

Line *line_next(const Line *line) { return line->link_next; }

Line *line_prev(const Line *line) { return line->link_prev; }

uint32_t line_number(const Line *line) { return line->link_number; }

bool line_before(const Line *a, const Line *b) { return a->link_number < b->link_number; }

Line *last_line(const Buffer *buffer) { return buffer->tail->link_prev; }

bool is_last_line(const Buffer *buffer, const Line *line) { return line->link_next == buffer->tail; }

void chain_append(LineChain *chain, Line *line) {
    line->link_prev = chain->last;
    line->link_next = nullptr;
    if (chain->last)
        chain->last->link_next = line;
    else
        chain->first = line;
    chain->last = line;
    chain->count++;
}

Line *chain_last(Line *chain) {
    while (chain && chain->link_next) chain = chain->link_next;
    return chain;
}

uint32_t text_generation = 0;

Line *splice_lines(Buffer *buffer, Line *before, Line *after, Line *chain) {
    ++text_generation;
    Line *taken = before->link_next == after ? nullptr : before->link_next;
    if (taken) {
        after->link_prev->link_next = nullptr;
        taken->link_prev = nullptr;
    }
    if (chain) {
        Line *last = chain_last(chain);
        before->link_next = chain;
        chain->link_prev = before;
        last->link_next = after;
        after->link_prev = last;
    } else {
        before->link_next = after;
        after->link_prev = before;
    }
    buffer->first = buffer->head->link_next;
    renumber_from(buffer, before);
    return taken;
}

Buffer *new_buffer() {
    Buffer *buffer = static_cast<Buffer *>(alloc_mem(sizeof(Buffer)));
    if (!buffer) return nullptr;
    *buffer = Buffer{};
    if (!init_buffer(buffer)) {
        free_mem(buffer);
        return nullptr;
    }
    return buffer;
}

bool init_buffer(Buffer *buffer) {
    Line *head, *line, *tail;
    if (!make_empty_chain(&head, &line, &tail)) return false;
    install_chain(buffer, head, line, tail);
    return true;
}

// The new lines are made before the old ones go, so that a buffer that cannot
// be emptied keeps its text instead of being left without lines.
bool clear_buffer(Buffer *buffer) {
    Line *head, *line, *tail;
    if (!make_empty_chain(&head, &line, &tail)) return false;
    free_lines(buffer->head);
    install_chain(buffer, head, line, tail);
    return true;
}

void free_buffer(Buffer *buffer) {
    if (!buffer) return;
    free_changes(buffer->changes); // the undo list dies with its buffer
    free_lines(buffer->head);
    free_mem(buffer);
}

bool buffer_one_line(const Buffer *buffer) { return buffer->first->link_next == buffer->tail; }

bool buffer_is_empty(const Buffer *buffer) { return buffer_one_line(buffer) && buffer->first->text[0] == 0; }

int next_char(Position *pos) {
    const char16_t *text = pos->line->text;
    if (text[pos->index]) {
        ++pos->index;
        return text[pos->index] ? 0 : 2;
    }
    if (is_final(pos->line)) return -1;
    pos->line = pos->line->link_next;
    pos->index = 0;
    return 1;
}

int prev_char(Position *pos) {
    if (pos->index > 0) {
        --pos->index;
        return 0;
    }
    if (is_initial(pos->line)) return -1;
    pos->line = pos->line->link_prev;
    pos->index = static_cast<int32_t>(wstr_len(pos->line->text));
    return 1;
}

bool position_before(const Position *a, const Position *b) {
    if (a->line != b->line) return line_before(a->line, b->line);
    return a->index < b->index;
}

void swap_positions(Position *a, Position *b) {
    Position t = *a;
    *a = *b;
    *b = t;
}

int32_t set_cursor(Window *window, Line *line, int32_t index) {
    window->cursor->line = line;
    window->cursor->index = index;
    window->moved = 1;
    return index;
}
