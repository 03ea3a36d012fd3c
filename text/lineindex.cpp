// The blocks of a buffer's lines.  A block's number of lines and first line
// are kept exact; the number of its first line is worked out lazily, from
// the first block whose number may be out of date up to the block a caller
// asks about, so that a run of changes going down the buffer (a global
// command) and one going up it (its undo) both renumber each block about
// once.
#include "text/lineindex.h"

#include <algorithm>
#include <cstring>

#include "display/message.h"
#include "text/records.h"

namespace {

// A block that shrinks below BLOCK_FEWEST lines joins a neighbour; a run of
// new lines is cut into blocks of BLOCK_CUT, leaving room to grow.
constexpr uint32_t BLOCK_FEWEST = BLOCK_LINES / 4;
constexpr uint32_t BLOCK_CUT = BLOCK_LINES * 3 / 4;
constexpr uint32_t LAST_BLOCK_ID = (PLACE_TAIL >> PLACE_OFFSET_BITS) - 1;

// Every block of every buffer, by id; a free id is chained through pos.
struct BlockEntry {
    LineIndex *index; // null: free
    uint32_t pos;     // where it is in its index
};

BlockEntry *block_table = nullptr;
uint32_t block_table_size = 1; // id 0 is never a block: its places are the head and "no buffer"
uint32_t block_table_capacity = 0;
uint32_t free_ids = 0; // first free id, 0 for none
uint32_t free_id_count = 0;

uint32_t block_of(uint32_t place) { return place >> PLACE_OFFSET_BITS; }

uint32_t offset_of(uint32_t place) { return place & (BLOCK_LINES - 1); }

bool ensure_ids(uint32_t wanted) {
    if (free_id_count >= wanted) return true;
    uint32_t more = wanted - free_id_count;
    if (block_table_size + more > LAST_BLOCK_ID + 1) {
        show_error(current_window, u"Not enough memory!");
        return false;
    }
    uint32_t need = block_table_size + more;
    if (need > block_table_capacity) {
        uint32_t capacity = block_table_capacity ? block_table_capacity : 256;
        while (capacity < need) capacity *= 2;
        auto *table = static_cast<BlockEntry *>(alloc_mem(capacity * sizeof(BlockEntry)));
        if (!table) return false;
        if (block_table) std::memcpy(table, block_table, block_table_size * sizeof(BlockEntry));
        free_mem(block_table);
        block_table = table;
        block_table_capacity = capacity;
    }
    for (; more > 0; --more) {
        block_table[block_table_size] = BlockEntry{nullptr, free_ids};
        free_ids = block_table_size++;
        ++free_id_count;
    }
    return true;
}

uint32_t take_id() {
    uint32_t id = free_ids;
    free_ids = block_table[id].pos;
    --free_id_count;
    return id;
}

void give_id(uint32_t id) {
    block_table[id] = BlockEntry{nullptr, free_ids};
    free_ids = id;
    ++free_id_count;
}

template <typename T> bool grow_array(T **array, uint32_t used, uint32_t capacity) {
    T *bigger = static_cast<T *>(alloc_mem(capacity * sizeof(T)));
    if (!bigger) return false;
    if (used) std::memcpy(bigger, *array, used * sizeof(T));
    free_mem(*array);
    *array = bigger;
    return true;
}

// Room for that many blocks in the index; the arrays are grown together or
// not at all.
bool ensure_blocks(LineIndex *ix, uint32_t wanted) {
    if (wanted <= ix->capacity) return true;
    uint32_t capacity = ix->capacity ? ix->capacity : 4;
    while (capacity < wanted) capacity *= 2;
    LineIndex bigger = *ix;
    bigger.order = bigger.counts = bigger.starts = nullptr;
    bigger.firsts = nullptr;
    if (!grow_array(&bigger.order, 0, capacity) || !grow_array(&bigger.counts, 0, capacity) ||
        !grow_array(&bigger.firsts, 0, capacity) || !grow_array(&bigger.starts, 0, capacity)) {
        free_mem(bigger.order);
        free_mem(bigger.counts);
        free_mem(bigger.firsts);
        free_mem(bigger.starts);
        return false;
    }
    size_t n = ix->blocks;
    if (n) {
        std::memcpy(bigger.order, ix->order, n * sizeof(uint32_t));
        std::memcpy(bigger.counts, ix->counts, n * sizeof(uint32_t));
        std::memcpy(bigger.firsts, ix->firsts, n * sizeof(Line *));
        std::memcpy(bigger.starts, ix->starts, n * sizeof(uint32_t));
    }
    free_mem(ix->order);
    free_mem(ix->counts);
    free_mem(ix->firsts);
    free_mem(ix->starts);
    bigger.capacity = capacity;
    *ix = bigger;
    // The table's entries point at the index record, which has not moved.
    return true;
}

// Numbers the blocks' first lines up to position p.
void refresh_starts(LineIndex *ix, uint32_t p) {
    for (uint32_t q = ix->valid; q <= p; ++q) ix->starts[q] = q == 0 ? 1 : ix->starts[q - 1] + ix->counts[q - 1];
    if (p + 1 > ix->valid) ix->valid = p + 1;
}

uint32_t blocks_for(uint32_t lines) {
    if (lines == 0) return 0;
    if (lines <= BLOCK_LINES) return 1;
    return (lines + BLOCK_CUT - 1) / BLOCK_CUT;
}

uint32_t position_of(const Line *line) { return block_table[block_of(place_of(line))].pos; }

// The blocks at positions from..to-1 (to lines from start up to stop, which
// the relinking left in between) are replaced by new blocks of those lines.
struct Region {
    uint32_t from, to;
    Line *start, *stop;
    uint32_t lines;
};

// A region too small for a block of its own takes in a neighbour.
void widen(LineIndex *ix, Buffer *buffer, Region *r) {
    if (r->lines >= BLOCK_FEWEST) return;
    if (r->from > 0) {
        --r->from;
        r->start = ix->firsts[r->from];
        r->lines += ix->counts[r->from];
    } else if (r->to < ix->blocks) {
        r->lines += ix->counts[r->to];
        ++r->to;
        r->stop = r->to < ix->blocks ? ix->firsts[r->to] : buffer->tail;
    }
}

// Moves the blocks from position `from` on by `shift` places (either way).
void shift_blocks(LineIndex *ix, uint32_t from, int64_t shift) {
    uint32_t n = ix->blocks - from;
    uint32_t to = static_cast<uint32_t>(from + shift);
    std::memmove(ix->order + to, ix->order + from, n * sizeof(uint32_t));
    std::memmove(ix->counts + to, ix->counts + from, n * sizeof(uint32_t));
    std::memmove(ix->firsts + to, ix->firsts + from, n * sizeof(Line *));
    ix->blocks = static_cast<uint32_t>(ix->blocks + shift);
    for (uint32_t q = to; q < ix->blocks; ++q) block_table[ix->order[q]].pos = q;
}

// Blocks of nearly equal size over the region's lines, labelled in order.
// The region's old ids are used again as far as they go.
void rebuild(LineIndex *ix, const Region &r) {
    uint32_t old_blocks = r.to - r.from;
    uint32_t k = blocks_for(r.lines);
    for (uint32_t q = r.from + k; q < r.to; ++q) give_id(ix->order[q]);
    if (k != old_blocks) shift_blocks(ix, r.to, static_cast<int64_t>(k) - old_blocks);
    Line *line = r.start;
    for (uint32_t j = 0; j < k; ++j) {
        uint32_t p = r.from + j;
        uint32_t size = r.lines / k + (j < r.lines % k ? 1 : 0);
        uint32_t id = j < old_blocks ? ix->order[p] : take_id();
        ix->order[p] = id;
        ix->counts[p] = size;
        ix->firsts[p] = line;
        block_table[id] = BlockEntry{ix, p};
        for (uint32_t o = 0; o < size; ++o, line = record_line(line->link_next))
            set_place(line, (id << PLACE_OFFSET_BITS) | o);
    }
    if (ix->valid > r.from) ix->valid = r.from;
}

} // namespace

uint32_t place_number(uint32_t place) {
    if (place == PLACE_TAIL) return TAIL_NUMBER;
    uint32_t id = block_of(place);
    if (id == 0) return 0; // the head, or a line in no buffer
    const BlockEntry &e = block_table[id];
    LineIndex *ix = e.index;
    if (e.pos >= ix->valid) refresh_starts(ix, e.pos);
    return ix->starts[e.pos] + offset_of(place);
}

uint32_t place_lines(uint32_t place) {
    uint32_t id = block_of(place);
    if (id == 0 || place == PLACE_TAIL) return 0;
    return block_table[id].index->lines;
}

bool place_before(uint32_t a, uint32_t b) {
    if (a == b) return false;
    uint32_t ia = block_of(a), ib = block_of(b);
    if (a == PLACE_TAIL || b == PLACE_HEAD) return false;
    if (a == PLACE_HEAD || b == PLACE_TAIL) return true;
    if (ia == ib) return offset_of(a) < offset_of(b);
    if (ia == 0 || ib == 0) return false; // a line in no buffer has no order
    return block_table[ia].pos < block_table[ib].pos;
}

bool index_reset(Buffer *buffer, Line *line) {
    LineIndex *ix = &buffer->index;
    if (!ensure_ids(1) || !ensure_blocks(ix, 1)) return false;
    for (uint32_t q = 0; q < ix->blocks; ++q) give_id(ix->order[q]);
    ix->blocks = ix->valid = 0;
    rebuild(ix, Region{0, 0, line, nullptr, 1});
    ix->lines = 1;
    return true;
}

void index_free(LineIndex *ix) {
    for (uint32_t q = 0; q < ix->blocks; ++q) give_id(ix->order[q]);
    free_mem(ix->order);
    free_mem(ix->counts);
    free_mem(ix->firsts);
    free_mem(ix->starts);
    *ix = LineIndex{};
}

uint32_t index_lines(const Buffer *buffer) { return buffer->index.lines; }

// The block of line n is found among the blocks already numbered when it is
// there (a binary search), else by numbering forward to it.
Line *index_line_at(Buffer *buffer, uint32_t n) {
    LineIndex *ix = &buffer->index;
    if (n <= 1 || ix->blocks == 0) return buffer->first;
    if (n >= ix->lines) return record_line(buffer->tail->link_prev);
    uint32_t p;
    uint32_t v = ix->valid;
    if (v > 0 && n < ix->starts[v - 1] + ix->counts[v - 1]) {
        uint32_t lo = 0, hi = v - 1; // the last block starting at or before n
        while (lo < hi) {
            uint32_t mid = lo + (hi - lo + 1) / 2;
            if (ix->starts[mid] <= n)
                lo = mid;
            else
                hi = mid - 1;
        }
        p = lo;
    } else {
        p = v == 0 ? 0 : v - 1;
        refresh_starts(ix, p);
        while (p + 1 < ix->blocks && ix->starts[p] + ix->counts[p] <= n) refresh_starts(ix, ++p);
    }
    uint32_t steps = n - ix->starts[p];
    Line *line;
    if (steps > ix->counts[p] / 2 && p + 1 < ix->blocks) {
        line = ix->firsts[p + 1];
        for (uint32_t s = ix->counts[p] - steps; s > 0; --s) line = record_line(line->link_prev);
    } else {
        line = ix->firsts[p];
        for (; steps > 0; --steps) line = record_line(line->link_next);
    }
    return line;
}

// The most the region between before and after can hold afterwards, taking
// nothing out: enough room for it is enough for the splice.
bool index_room(Buffer *buffer, Line *before, Line *after, uint32_t added) {
    LineIndex *ix = &buffer->index;
    uint32_t from = before == buffer->head ? 0 : position_of(before);
    uint32_t to = after == buffer->tail ? ix->blocks : position_of(after) + 1;
    uint64_t lines = added;
    for (uint32_t q = from; q < to; ++q) lines += ix->counts[q];
    uint32_t most = blocks_for(static_cast<uint32_t>(std::min<uint64_t>(lines + BLOCK_LINES, UINT32_MAX)));
    return ensure_ids(most) && ensure_blocks(ix, ix->blocks + most);
}

namespace {

// The one block the change lies in, when there is one: every line taken out
// is in it and the new lines go into it.  Only its lines from the change on
// are labelled again, and nothing else moves: the usual change (a line typed
// or deleted) costs a fraction of a block.  NO_BLOCK when the change spans
// blocks or would leave this one too full or too empty.
constexpr uint32_t NO_BLOCK = 0xFFFFFFFFu;

uint32_t home_block(LineIndex *ix, Buffer *buffer, Line *before, Line *after, uint32_t run, uint32_t added) {
    if (ix->blocks == 0) return NO_BLOCK;
    uint32_t pb = before == buffer->head ? NO_BLOCK : position_of(before);
    uint32_t pa = after == buffer->tail ? NO_BLOCK : position_of(after);
    uint32_t home = NO_BLOCK;
    if (pb != NO_BLOCK && (pb == pa || after == (pb + 1 < ix->blocks ? ix->firsts[pb + 1] : buffer->tail)))
        home = pb; // the run ends with before's block
    else if (pa != NO_BLOCK && (pb == pa || record_line(before->link_next) == ix->firsts[pa]))
        home = pa; // the run starts with after's block
    if (home == NO_BLOCK) return NO_BLOCK;
    uint64_t count = uint64_t{ix->counts[home]} - run + added;
    bool alone = ix->blocks == 1;
    if (count == 0 || count > BLOCK_LINES || (count < BLOCK_FEWEST && !alone)) return NO_BLOCK;
    return home;
}

void relink(Buffer *buffer, Line *before, Line *after, Line *chain, Line *chain_end, uint32_t run, Line **taken) {
    Line *first_taken = run ? record_line(before->link_next) : nullptr;
    if (first_taken) {
        Line *last_taken = record_line(after->link_prev);
        last_taken->link_next = NO_LINE;
        first_taken->link_prev = NO_LINE;
        for (Line *l = first_taken; l; l = record_line(l->link_next)) set_place(l, PLACE_NONE);
    }
    uint32_t before_id = record_id(before), after_id = record_id(after);
    if (chain) {
        before->link_next = record_id(chain);
        chain->link_prev = before_id;
        chain_end->link_next = after_id;
        after->link_prev = record_id(chain_end);
    } else {
        before->link_next = after_id;
        after->link_prev = before_id;
    }
    buffer->first = record_line(buffer->head->link_next);
    *taken = first_taken;
}

void relabel_home(LineIndex *ix, uint32_t home, Line *before, bool from_before, uint32_t count) {
    uint32_t id = ix->order[home];
    uint32_t o = from_before ? offset_of(place_of(before)) + 1 : 0;
    Line *line = record_line(before->link_next);
    if (!from_before) ix->firsts[home] = line;
    for (; o < count; ++o, line = record_line(line->link_next)) set_place(line, (id << PLACE_OFFSET_BITS) | o);
    ix->counts[home] = count;
    if (ix->valid > home + 1) ix->valid = home + 1;
}

} // namespace

bool index_splice(Buffer *buffer, Line *before, Line *after, Line *chain, Line **taken) {
    LineIndex *ix = &buffer->index;
    uint32_t run = 0, added = 0;
    for (Line *l = record_line(before->link_next); l != after; l = record_line(l->link_next)) ++run;
    Line *chain_end = nullptr;
    for (Line *l = chain; l; l = record_line(l->link_next)) {
        ++added;
        chain_end = l;
    }
    uint32_t home = home_block(ix, buffer, before, after, run, added);
    if (home != NO_BLOCK) {
        bool from_before = before != buffer->head && position_of(before) == home;
        uint32_t count = ix->counts[home] - run + added;
        relink(buffer, before, after, chain, chain_end, run, taken);
        relabel_home(ix, home, before, from_before, count);
        ix->lines = ix->lines - run + added;
        return true;
    }
    Region r{};
    r.from = before == buffer->head ? 0 : position_of(before);
    r.to = after == buffer->tail ? ix->blocks : position_of(after) + 1;
    uint32_t kept = 0;
    for (uint32_t q = r.from; q < r.to; ++q) kept += ix->counts[q];
    r.lines = kept - run + added;
    // Everything that can fail comes before the first link is touched.
    uint32_t most = blocks_for(r.lines + BLOCK_LINES);
    if (!ensure_ids(most) || !ensure_blocks(ix, ix->blocks + most)) return false;
    relink(buffer, before, after, chain, chain_end, run, taken);
    r.start = before == buffer->head ? buffer->first : ix->firsts[r.from];
    r.stop = r.to < ix->blocks ? ix->firsts[r.to] : buffer->tail;
    widen(ix, buffer, &r);
    rebuild(ix, r);
    ix->lines = ix->lines - run + added;
    return true;
}
