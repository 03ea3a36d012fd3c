// Lines, buffers and positions.  Text changes themselves belong to the change
// primitives of the undo module; this file keeps the records and their walks.
#include <cstring>

#include "params/params.h"
#include "text/lineindex.h"
#include "text/model.h"
#include "text/packed.h"
#include "text/records.h"
#include "undo/undo.h"

namespace {

constexpr int32_t LINE_SLACK = 10;
// A heap text carries its capacity just before its first character; a packed
// one has no room to spare, so its length tells its capacity.
constexpr size_t TEXT_HEADER = sizeof(int32_t);

char16_t *heap_text(int32_t capacity) {
    auto *block = static_cast<char *>(alloc_mem(line_text_bytes(capacity)));
    if (!block) return nullptr;
    std::memcpy(block, &capacity, sizeof capacity);
    return reinterpret_cast<char16_t *>(block + TEXT_HEADER);
}

char *heap_block(const char16_t *text) {
    return const_cast<char *>(reinterpret_cast<const char *>(text)) - TEXT_HEADER;
}

bool is_packed(const Line *line) { return (place_bits(line) & TEXT_PACKED) != 0; }

// A record off the pool, with no text yet.
Line *take_record(uint32_t place) {
    Line *line = take_spare_record();
    if (!line) return nullptr;
    line->link_prev = line->link_next = NO_LINE;
    place_bits(line) = place;
    line->text = nullptr;
    return line;
}

void free_text(Line *line) {
    if (is_packed(line))
        unpack_text(line->text);
    else if (line->text)
        free_mem(heap_block(line->text));
    line->text = nullptr;
    place_bits(line) &= ~TEXT_PACKED;
}

void link(Line *a, Line *b) {
    a->link_next = record_id(b);
    b->link_prev = record_id(a);
}

// Head, one empty line and tail, linked; nothing is left behind when one of
// them cannot be made.
bool make_empty_chain(Line **head, Line **line, Line **tail) {
    Line *h = new_line(0);
    Line *l = h ? new_line(0) : nullptr;
    Line *t = l ? new_line(0) : nullptr;
    if (!t) {
        if (l) free_lines(l);
        if (h) free_lines(h);
        return false;
    }
    link(h, l);
    link(l, t);
    set_place(h, PLACE_HEAD);
    set_place(t, PLACE_TAIL);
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
    buffer->no_lines = true;
}

bool is_final(const Line *line) {
    Line *next = line_next(line);
    return !next || next->link_next == NO_LINE;
}

bool is_initial(const Line *line) {
    Line *prev = line_prev(line);
    return !prev || prev->link_prev == NO_LINE;
}

} // namespace

Line *new_line(int32_t capacity) {
    if (capacity < 1) capacity = 1;
    Line *line = take_record(PLACE_NONE);
    if (!line) return nullptr;
    char16_t *text = heap_text(capacity);
    if (!text) {
        hand_back_record(line); // the heap is short: the record is worth more to the reserve
        return nullptr;
    }
    text[0] = 0;
    line->text = text;
    return line;
}

Line *new_packed_line(const char16_t *text, int32_t length) {
    size_t count = static_cast<size_t>(length) + 1;
    if (count > LONGEST_PACKED) {
        Line *line = new_line(length + 1);
        if (!line) return nullptr;
        std::memcpy(line->text, text, static_cast<size_t>(length) * sizeof(char16_t));
        line->text[length] = 0;
        return line;
    }
    Line *line = take_record(PLACE_NONE | TEXT_PACKED);
    if (!line) return nullptr;
    char16_t *room = pack_text(count);
    if (!room) {
        hand_back_record(line); // the heap is short: the record is worth more to the reserve
        return nullptr;
    }
    std::memcpy(room, text, static_cast<size_t>(length) * sizeof(char16_t));
    room[length] = 0;
    line->text = room;
    return line;
}

size_t line_text_bytes(int32_t capacity) { return TEXT_HEADER + static_cast<size_t>(capacity) * sizeof(char16_t); }

int32_t line_capacity(const Line *line) {
    if (is_packed(line)) return static_cast<int32_t>(wstr_len(line->text)) + 1;
    int32_t capacity;
    std::memcpy(&capacity, heap_block(line->text), sizeof capacity);
    return capacity;
}

bool grow_line(Line *line, int32_t extra) {
    return grow_line_of(line, static_cast<int32_t>(wstr_len(line->text)), extra);
}

bool grow_line_of(Line *line, int32_t length, int32_t extra) {
    if (line_capacity(line) >= length + extra + 1) return true;
    // A line that keeps growing gets room in proportion to its length, so
    // that its growth costs what is added, not its length again each time.
    int64_t wanted = static_cast<int64_t>(length) + extra + 1;
    int64_t slack = wanted / 8 > LINE_SLACK ? wanted / 8 : LINE_SLACK;
    int32_t size = static_cast<int32_t>(wanted + slack > INT32_MAX ? wanted : wanted + slack);
    char16_t *text = heap_text(size);
    if (!text) return false;
    std::memcpy(text, line->text, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    free_text(line);
    line->text = text;
    return true;
}

void free_lines(Line *chain) {
    if (!chain) return;
    Line *last = chain;
    for (;;) {
        free_text(last);
        chunk_of(last)->live--;
        Line *next = record_line(last->link_next);
        if (!next) break;
        last = next;
    }
    last->link_next = record_id(line_pool);
    line_pool = chain;
}

Line *line_at(Buffer *buffer, uint32_t n) { return index_line_at(buffer, n); }

// The tail counts as the line after the last, as a walk to it would.
int32_t line_distance(Line *a, Line *b) {
    uint32_t lines = place_lines(place_of(a));
    if (lines == 0) lines = place_lines(place_of(b));
    if (lines == 0 && a != b) { // two sentinels, or lines in no buffer
        int32_t count = 1;
        for (Line *l = a; l != b && line_next(l); l = line_next(l)) ++count;
        return count;
    }
    auto ordinal = [&](const Line *l) -> int64_t {
        return place_of(l) == PLACE_TAIL ? int64_t{lines} + 1 : int64_t{line_number(l)};
    };
    int64_t d = ordinal(b) - ordinal(a);
    return static_cast<int32_t>(d >= 0 ? d + 1 : d - 1);
}

Line *line_next(const Line *line) { return record_line(line->link_next); }

Line *line_prev(const Line *line) { return record_line(line->link_prev); }

uint32_t line_number(const Line *line) { return place_number(place_of(line)); }

bool line_before(const Line *a, const Line *b) { return place_before(place_of(a), place_of(b)); }

Line *last_line(const Buffer *buffer) { return record_line(buffer->tail->link_prev); }

bool is_last_line(const Buffer *buffer, const Line *line) { return line->link_next == record_id(buffer->tail); }

void chain_append(LineChain *chain, Line *line) {
    line->link_prev = record_id(chain->last);
    line->link_next = NO_LINE;
    if (chain->last)
        chain->last->link_next = record_id(line);
    else
        chain->first = line;
    chain->last = line;
    chain->count++;
}

Line *chain_last(Line *chain) {
    while (chain && chain->link_next != NO_LINE) chain = record_line(chain->link_next);
    return chain;
}

uint32_t text_generation = 0;
TextEdit last_text_edit = {nullptr, 0, 0, 0, 0};

bool splice_lines(Buffer *buffer, Line *before, Line *after, Line *chain, Line **taken) {
    if (!index_splice(buffer, before, after, chain, taken)) return false;
    ++text_generation;
    return true;
}

bool splice_room(Buffer *buffer, Line *before, Line *after, int32_t added) {
    return index_room(buffer, before, after, static_cast<uint32_t>(added));
}

bool replace_all_lines(Buffer *buffer, Line *chain) {
    Line *old = nullptr;
    if (!splice_lines(buffer, buffer->head, buffer->tail, chain, &old)) return false;
    free_lines(old);
    buffer->no_lines = false;
    return true;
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

// The new lines are made and indexed before the old ones go, so that a
// buffer that cannot be emptied keeps its text instead of being left without
// lines.
bool init_buffer(Buffer *buffer) {
    Line *head, *line, *tail;
    if (!make_empty_chain(&head, &line, &tail)) return false;
    if (!index_reset(buffer, line)) {
        free_lines(head);
        return false;
    }
    Line *old = buffer->head;
    install_chain(buffer, head, line, tail);
    free_lines(old);
    return true;
}

bool clear_buffer(Buffer *buffer) { return init_buffer(buffer); }

void free_buffer(Buffer *buffer) {
    if (!buffer) return;
    free_changes(buffer->changes); // the undo list dies with its buffer
    index_free(&buffer->index);
    free_lines(buffer->head);
    free_mem(buffer);
}

bool buffer_one_line(const Buffer *buffer) { return line_next(buffer->first) == buffer->tail; }

uint32_t buffer_lines(const Buffer *buffer) { return index_lines(buffer); }

bool buffer_is_empty(const Buffer *buffer) { return buffer_one_line(buffer) && buffer->first->text[0] == 0; }

CharStep next_char(Position *pos) {
    const char16_t *text = pos->line->text;
    if (text[pos->index]) {
        ++pos->index;
        return text[pos->index] ? STEP_IN_LINE : STEP_LINE_END;
    }
    if (is_final(pos->line)) return STEP_BUFFER_EDGE;
    pos->line = line_next(pos->line);
    pos->index = 0;
    return STEP_OTHER_LINE;
}

CharStep prev_char(Position *pos) {
    if (pos->index > 0) {
        --pos->index;
        return STEP_IN_LINE;
    }
    if (is_initial(pos->line)) return STEP_BUFFER_EDGE;
    pos->line = line_prev(pos->line);
    pos->index = static_cast<int32_t>(wstr_len(pos->line->text));
    return STEP_OTHER_LINE;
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
