// Line records live in aligned chunks, so that a record's 32-bit number and
// its address turn into each other without a table lookup per record: the
// chunk's header, found by rounding the address down, knows its own number.
// Private to text/.
#pragma once

#include <cstdint>

#include "text/model.h"

constexpr uint32_t NO_LINE = 0xFFFFFFFFu;
constexpr size_t RECORD_CHUNK_BYTES = size_t{1} << 17;

struct RecordChunk {
    uint32_t number; // its place in record_chunks
    uint32_t live;   // records handed out and not yet freed
};

// The records, then each record's place (text/lineindex.h) at the same
// index: the record itself stays a multiple of its alignment.
constexpr size_t RECORD_OFFSET = 16;
// A power of two, so that a number splits into chunk and record with a shift
// and a mask; the pages at the chunk's end that nothing reaches are never
// touched, and so cost no memory.
constexpr uint32_t RECORD_SHIFT = 12;
constexpr uint32_t RECORDS_PER_CHUNK = 1u << RECORD_SHIFT;
constexpr size_t PLACES_OFFSET = RECORD_OFFSET + RECORDS_PER_CHUNK * sizeof(Line);
static_assert(sizeof(RecordChunk) <= RECORD_OFFSET && RECORD_OFFSET % alignof(Line) == 0);
static_assert(PLACES_OFFSET + RECORDS_PER_CHUNK * sizeof(uint32_t) <= RECORD_CHUNK_BYTES);

// The first record of every chunk, by chunk number (null: given back).
extern Line **record_chunks;

inline RecordChunk *chunk_of(const Line *line) {
    return reinterpret_cast<RecordChunk *>(reinterpret_cast<uintptr_t>(line) & ~(RECORD_CHUNK_BYTES - 1));
}

inline Line *record_line(uint32_t id) {
    if (id == NO_LINE) return nullptr;
    return record_chunks[id >> RECORD_SHIFT] + (id & (RECORDS_PER_CHUNK - 1));
}

inline uint32_t slot_of(const Line *line) {
    const char *chunk = reinterpret_cast<const char *>(chunk_of(line));
    return static_cast<uint32_t>(line - reinterpret_cast<const Line *>(chunk + RECORD_OFFSET));
}

// The line's place, with the flag that says its text is packed.
inline uint32_t &place_bits(const Line *line) {
    char *chunk = reinterpret_cast<char *>(chunk_of(line));
    return reinterpret_cast<uint32_t *>(chunk + PLACES_OFFSET)[slot_of(line)];
}

inline uint32_t record_id(const Line *line) {
    if (!line) return NO_LINE;
    return (chunk_of(line)->number << RECORD_SHIFT) + slot_of(line);
}

// A chunk's worth of records onto line_pool; false when memory ran out
// (reported).
bool refill_line_pool();
// Gives one chunk whose records are all spare back to the heap; false when
// there is none.  The reserve alloc_mem draws on first.
bool release_spare_records();
// Every chunk back to the heap, whatever it holds: the end of the program.
void release_all_records();
