// A buffer's lines are grouped in blocks of at most BLOCK_LINES; a line's
// place names its block and its offset there, and the blocks know the number
// of their first lines.  A change relabels only the lines of the blocks it
// touches, so what it costs follows from its own size, never from the lines
// below it.  Private to text/.
#pragma once

#include <cstdint>

#include "text/model.h"
#include "text/records.h"

constexpr uint32_t PLACE_OFFSET_BITS = 8;
constexpr uint32_t BLOCK_LINES = 1u << (PLACE_OFFSET_BITS - 1);
constexpr uint32_t PLACE_HEAD = 0;
constexpr uint32_t PLACE_NONE = 1; // a line in no buffer
constexpr uint32_t PLACE_TAIL = 0x7FFFFFFFu;
// The place's top bit is not the place's: it tells that the line's text is
// packed with others (text/packed.cpp).
constexpr uint32_t TEXT_PACKED = 0x80000000u;

inline uint32_t place_of(const Line *line) { return place_bits(line) & ~TEXT_PACKED; }
inline void set_place(const Line *line, uint32_t place) {
    uint32_t &bits = place_bits(line);
    bits = (bits & TEXT_PACKED) | place;
}

uint32_t place_number(uint32_t place);
bool place_before(uint32_t a, uint32_t b);
// How many lines the buffer of a line in a block holds; 0 for the sentinels
// and lines in no buffer.
uint32_t place_lines(uint32_t place);

// The buffer's index made anew for one real line (the buffer's old lines are
// on their way out); false, with nothing changed, when memory ran out
// (reported).
bool index_reset(Buffer *buffer, Line *line);
void index_free(LineIndex *index);
uint32_t index_lines(const Buffer *buffer);
Line *index_line_at(Buffer *buffer, uint32_t n);
bool index_room(Buffer *buffer, Line *before, Line *after, uint32_t added);
bool index_splice(Buffer *buffer, Line *before, Line *after, Line *chain, Line **taken);
