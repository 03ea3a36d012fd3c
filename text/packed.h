// Texts packed back to back in large aligned blocks: lines read from a file
// or copied in bulk cost no heap block each.  A block goes back to the heap
// when the last text in it is let go.  Private to text/.
#pragma once

#include <cstddef>

constexpr size_t TEXT_BLOCK_BYTES = size_t{1} << 18;
// A longer text would waste too much of a block's end, and a heap header is
// nothing beside it: it gets a heap block of its own.
constexpr size_t LONGEST_PACKED = TEXT_BLOCK_BYTES / 16 / sizeof(char16_t);

// Room for count characters (the terminator included, at most
// LONGEST_PACKED) in the current block; null when memory ran out (reported).
char16_t *pack_text(size_t count);
void unpack_text(char16_t *text);
// The next text starts a block of its own; the current one goes back to
// the heap now if no text is left in it.
void forget_packing_block();
