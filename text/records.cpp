// Line records, a chunk of several thousand at a time: no heap block and no
// heap header per record, and a record is named by 32-bit number.
#include "text/records.h"

#include <cstring>

Line **record_chunks = nullptr;
uint32_t **place_blocks = nullptr;

namespace {

// The newest chunk's records that were never handed out: they go out in
// order, without a trip through line_pool.
Line *fresh_next = nullptr;
Line *fresh_end = nullptr;

uint32_t chunk_count = 0;    // slots used in record_chunks
uint32_t chunk_capacity = 0; // slots allocated in record_chunks and for place_blocks
uint32_t chunks_given_back = 0;

template <typename T> bool grow_table(T ***table, uint32_t used, uint32_t capacity) {
    auto **bigger = static_cast<T **>(alloc_mem(capacity * sizeof(T *)));
    if (!bigger) return false;
    for (uint32_t i = 0; i < capacity; ++i) bigger[i] = i < used ? (*table)[i] : nullptr;
    free_mem(*table);
    *table = bigger;
    return true;
}

bool grow_chunk_table() {
    if (chunk_count < chunk_capacity) return true;
    uint32_t capacity = chunk_capacity ? chunk_capacity * 2 : 64;
    uint32_t groups = chunk_capacity >> PLACE_GROUP_SHIFT;
    if (!grow_table(&record_chunks, chunk_count, capacity) ||
        !grow_table(&place_blocks, groups, capacity >> PLACE_GROUP_SHIFT))
        return false;
    chunk_capacity = capacity;
    return true;
}

// The places of the chunk's group, made when its first chunk is.
bool has_places(uint32_t number) {
    uint32_t **block = &place_blocks[number >> PLACE_GROUP_SHIFT];
    if (!*block) *block = static_cast<uint32_t *>(alloc_aligned(RECORD_CHUNK_BYTES));
    return *block != nullptr;
}

// A slot given back earlier is used again, so that record numbers stay
// below the table's size.
uint32_t free_chunk_slot() {
    if (chunks_given_back)
        for (uint32_t i = 0; i < chunk_count; ++i)
            if (!record_chunks[i]) return i;
    return chunk_count;
}

Line *slots_of(RecordChunk *chunk) { return reinterpret_cast<Line *>(chunk); }

// Takes the chunk's records off line_pool; they are all there.
void unpool_chunk(RecordChunk *chunk) {
    Line *kept = nullptr; // the last pooled record that stays
    for (Line *l = line_pool; l; l = record_line(l->link_next)) {
        if (chunk_of(l) != chunk) {
            kept = l;
            continue;
        }
        if (kept)
            kept->link_next = l->link_next;
        else
            line_pool = record_line(l->link_next);
    }
}

} // namespace

bool refill_line_pool() {
    uint32_t slot = free_chunk_slot();
    if (slot == chunk_count && !grow_chunk_table()) return false;
    auto *chunk = static_cast<RecordChunk *>(alloc_aligned(RECORD_CHUNK_BYTES));
    if (!chunk) return false;
    // The reserve may have given a chunk back while this one was sought.
    slot = free_chunk_slot();
    if (slot == chunk_count && !grow_chunk_table()) {
        free_aligned(chunk, RECORD_CHUNK_BYTES);
        return false;
    }
    if (!has_places(slot)) {
        free_aligned(chunk, RECORD_CHUNK_BYTES);
        return false;
    }
    chunk->number = slot;
    chunk->live = 0;
    Line *slots = slots_of(chunk);
    if (slot == chunk_count)
        ++chunk_count;
    else
        --chunks_given_back;
    record_chunks[slot] = slots;
    // What is left of the chunk before goes to the pool, so that nothing is lost.
    while (fresh_next < fresh_end) {
        fresh_end--;
        fresh_end->text = nullptr;
        fresh_end->link_next = record_id(line_pool);
        line_pool = fresh_end;
    }
    fresh_next = slots + 1;
    fresh_end = slots + CHUNK_SLOTS;
    return true;
}

Line *take_spare_record() {
    if (!line_pool && fresh_next == fresh_end && !refill_line_pool()) return nullptr;
    Line *line;
    if (line_pool) {
        line = line_pool;
        line_pool = record_line(line->link_next);
    } else {
        line = fresh_next++;
    }
    chunk_of(line)->live++;
    return line;
}

void hand_back_record(Line *line) {
    chunk_of(line)->live--;
    line->link_next = record_id(line_pool);
    line_pool = line;
}

uint32_t spare_records() {
    uint32_t n = static_cast<uint32_t>(fresh_end - fresh_next);
    for (Line *l = line_pool; l; l = record_line(l->link_next)) ++n;
    return n;
}

bool release_spare_records() {
    for (uint32_t i = 0; i < chunk_count; ++i) {
        if (!record_chunks[i]) continue;
        RecordChunk *chunk = chunk_of(record_chunks[i]);
        if (chunk->live) continue;
        unpool_chunk(chunk);
        if (fresh_next && chunk_of(fresh_next) == chunk) fresh_next = fresh_end = nullptr;
        record_chunks[i] = nullptr;
        ++chunks_given_back;
        free_aligned(chunk, RECORD_CHUNK_BYTES);
        return true;
    }
    return false;
}
