// Line records live in aligned chunks, so that a record's 32-bit number and
// its address turn into each other without a search: the chunk's header,
// found by rounding the address down, knows its own number.  Each record's
// place (text/lineindex.h) is kept in a block of places that four chunks
// share, so that the record itself stays small and aligned.  Private to
// text/.
#pragma once

#include <cstdint>

#include "text/model.h"

constexpr uint32_t NO_LINE = 0xFFFFFFFFu;
constexpr size_t RECORD_CHUNK_BYTES = size_t{1} << 17;

// In the chunk's first record slot.
struct RecordChunk {
    uint32_t number; // its place in record_chunks
    uint32_t live;   // records handed out and not yet freed
};

// A power of two, so that a number splits into chunk and slot with a shift
// and a mask.  Slot 0 is the header.
constexpr uint32_t RECORD_SHIFT = 13;
constexpr uint32_t CHUNK_SLOTS = 1u << RECORD_SHIFT;
constexpr uint32_t RECORDS_PER_CHUNK = CHUNK_SLOTS - 1;
static_assert(sizeof(RecordChunk) <= sizeof(Line) && CHUNK_SLOTS * sizeof(Line) <= RECORD_CHUNK_BYTES);

// The places of four chunks: a block as large as a chunk.
constexpr uint32_t PLACE_GROUP_SHIFT = 2;
static_assert((CHUNK_SLOTS << PLACE_GROUP_SHIFT) * sizeof(uint32_t) == RECORD_CHUNK_BYTES);

// Slot 0 of every chunk, by chunk number (null: given back), and the place
// blocks, by chunk number shifted down by PLACE_GROUP_SHIFT.
extern Line **record_chunks;
extern uint32_t **place_blocks;

inline RecordChunk *chunk_of(const Line *line) {
    return reinterpret_cast<RecordChunk *>(reinterpret_cast<uintptr_t>(line) & ~(RECORD_CHUNK_BYTES - 1));
}

inline uint32_t slot_of(const Line *line) {
    return static_cast<uint32_t>(line - reinterpret_cast<const Line *>(chunk_of(line)));
}

inline Line *record_line(uint32_t id) {
    if (id == NO_LINE) return nullptr;
    return record_chunks[id >> RECORD_SHIFT] + (id & (CHUNK_SLOTS - 1));
}

inline uint32_t record_id(const Line *line) {
    if (!line) return NO_LINE;
    return (chunk_of(line)->number << RECORD_SHIFT) | slot_of(line);
}

// The line's place, with the flag that says its text is packed.
inline uint32_t &place_bits(const Line *line) {
    uint32_t number = chunk_of(line)->number;
    uint32_t group = number & ((1u << PLACE_GROUP_SHIFT) - 1);
    return place_blocks[number >> PLACE_GROUP_SHIFT][(group << RECORD_SHIFT) | slot_of(line)];
}

// A chunk's worth of spare records; false when memory ran out (reported).
bool refill_line_pool();
// A spare record, from line_pool or from the newest chunk; null when memory
// ran out (reported).
Line *take_spare_record();
// A record that was handed out and holds nothing, back to line_pool.
void hand_back_record(Line *line);
// The records that can be handed out without asking the heap.
uint32_t spare_records();
// Gives one chunk whose records are all spare back to the heap; false when
// there is none.  The reserve alloc_mem draws on first.
bool release_spare_records();
