// Aligned blocks straight from the system, for the line records and packed
// texts (text/records.cpp, text/packed.cpp).
#include "console/handle_win32.h"
#include "console/platform.h"

// The system hands out regions on its own coarser grain: a region twice the
// size is reserved to learn where an aligned block fits, given back, and the
// block taken at that address (another thread may take it first: try again).
void *platform_map_aligned(size_t bytes) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        void *probe = VirtualAlloc(nullptr, 2 * bytes, MEM_RESERVE, PAGE_NOACCESS);
        if (!probe) return nullptr;
        uintptr_t start = reinterpret_cast<uintptr_t>(probe);
        uintptr_t aligned = (start + bytes - 1) & ~(static_cast<uintptr_t>(bytes) - 1);
        VirtualFree(probe, 0, MEM_RELEASE);
        void *block = VirtualAlloc(reinterpret_cast<void *>(aligned), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (block) return block;
    }
    return nullptr;
}

void platform_unmap(void *block, size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}
