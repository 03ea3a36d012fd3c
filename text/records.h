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

constexpr size_t RECORD_OFFSET = (sizeof(RecordChunk) + alignof(Line) - 1) / alignof(Line) * alignof(Line);
// A power of two, so that a number splits into chunk and record with a shift
// and a mask; the pages at the chunk's end that no record reaches are never
// touched, and so cost no memory.
constexpr uint32_t RECORD_SHIFT = 12;
constexpr uint32_t RECORDS_PER_CHUNK = 1u << RECORD_SHIFT;
static_assert(RECORD_OFFSET + RECORDS_PER_CHUNK * sizeof(Line) <= RECORD_CHUNK_BYTES);

// The first record of every chunk, by chunk number (null: given back).
extern Line **record_chunks;

inline RecordChunk *chunk_of(const Line *line) {
    return reinterpret_cast<RecordChunk *>(reinterpret_cast<uintptr_t>(line) & ~(RECORD_CHUNK_BYTES - 1));
}

inline Line *record_line(uint32_t id) {
    if (id == NO_LINE) return nullptr;
    return record_chunks[id >> RECORD_SHIFT] + (id & (RECORDS_PER_CHUNK - 1));
}

inline uint32_t record_id(const Line *line) {
    if (!line) return NO_LINE;
    RecordChunk *chunk = chunk_of(line);
    const Line *records = reinterpret_cast<const Line *>(reinterpret_cast<const char *>(chunk) + RECORD_OFFSET);
    return (chunk->number << RECORD_SHIFT) + static_cast<uint32_t>(line - records);
}

// A chunk's worth of records onto line_pool; false when memory ran out
// (reported).
bool refill_line_pool();
// Gives one chunk whose records are all spare back to the heap; false when
// there is none.  The reserve alloc_mem draws on first.
bool release_spare_records();
// Every chunk back to the heap, whatever it holds: the end of the program.
void release_all_records();
