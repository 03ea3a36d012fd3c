// Packed texts: a bump allocator over aligned blocks that count their texts.
#include "text/packed.h"

#include <cstdint>

#include "text/model.h"

namespace {

struct TextBlock {
    uint32_t live; // texts in it not yet let go
    uint32_t used; // bytes from the block's start
};

constexpr uint32_t TEXTS_START = sizeof(TextBlock);

TextBlock *current_block = nullptr;

TextBlock *block_of(const char16_t *text) {
    return reinterpret_cast<TextBlock *>(reinterpret_cast<uintptr_t>(text) & ~(TEXT_BLOCK_BYTES - 1));
}

bool start_block() {
    auto *block = static_cast<TextBlock *>(alloc_aligned(TEXT_BLOCK_BYTES));
    if (!block) return false;
    block->live = 0;
    block->used = TEXTS_START;
    // The block it replaces lives on until its last text goes.
    if (current_block && current_block->live == 0) free_aligned(current_block, TEXT_BLOCK_BYTES);
    current_block = block;
    return true;
}

} // namespace

char16_t *pack_text(size_t count) {
    size_t bytes = count * sizeof(char16_t);
    if ((!current_block || TEXT_BLOCK_BYTES - current_block->used < bytes) && !start_block()) return nullptr;
    auto *text = reinterpret_cast<char16_t *>(reinterpret_cast<char *>(current_block) + current_block->used);
    current_block->used += static_cast<uint32_t>(bytes);
    current_block->live++;
    return text;
}

void forget_packing_block() {
    if (current_block && current_block->live == 0) free_aligned(current_block, TEXT_BLOCK_BYTES);
    current_block = nullptr;
}

void unpack_text(char16_t *text) {
    TextBlock *block = block_of(text);
    if (--block->live > 0) return;
    if (block == current_block)
        block->used = TEXTS_START; // empty again: fill it from the start
    else
        free_aligned(block, TEXT_BLOCK_BYTES);
}
