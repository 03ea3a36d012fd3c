// Line records, a chunk of several thousand at a time: no heap block and no
// heap header per record, and a record is named by 32-bit number.
#include "text/records.h"

#include <cstring>

Line **record_chunks = nullptr;
uint32_t **place_blocks = nullptr;

namespace {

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
    // Pushed from the end, so that lines made one after another (a file
    // read in) lie one after another in memory.
    for (uint32_t i = CHUNK_SLOTS; i-- > 1;) {
        slots[i].text = nullptr;
        slots[i].link_next = record_id(line_pool);
        line_pool = &slots[i];
    }
    return true;
}

bool release_spare_records() {
    for (uint32_t i = 0; i < chunk_count; ++i) {
        if (!record_chunks[i]) continue;
        RecordChunk *chunk = chunk_of(record_chunks[i]);
        if (chunk->live) continue;
        unpool_chunk(chunk);
        record_chunks[i] = nullptr;
        ++chunks_given_back;
        free_aligned(chunk, RECORD_CHUNK_BYTES);
        return true;
    }
    return false;
}
