// Aligned blocks straight from the system, for the line records and packed
// texts (text/records.cpp, text/packed.cpp).  They are carved from regions
// of one huge page each, which the kernel may back by a single page: a
// large file read in then costs a few dozen page faults instead of tens of
// thousands, which would take longer than reading it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "console/platform.h"

// The leak checker does not look inside mapped memory: the texts that only
// the line records point to would all look lost at the end.  Under the
// sanitizer the blocks come from the heap instead, which it reads, and
// which it also watches for reads past a block's end.  GCC names the
// sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define MEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORY_SANITIZED 1
#endif
#endif

namespace {

constexpr size_t REGION_BYTES = size_t{2} << 20;
constexpr size_t UNIT_BYTES = size_t{128} << 10;
constexpr int REGION_UNITS = static_cast<int>(REGION_BYTES / UNIT_BYTES);

struct Region {
    char *base;
    uint32_t used; // one bit per unit
    Region *next;
};

Region *regions = nullptr;

// Twice the size is mapped, and what lies outside the aligned middle goes
// straight back.
void *map_alone(size_t bytes) {
    size_t span = 2 * bytes;
    void *map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(map);
    uintptr_t aligned = (start + bytes - 1) & ~(static_cast<uintptr_t>(bytes) - 1);
    if (aligned > start) munmap(map, aligned - start);
    uintptr_t end = start + span;
    if (end > aligned + bytes) munmap(reinterpret_cast<void *>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<void *>(aligned);
}

Region *new_region() {
    auto *r = static_cast<Region *>(std::malloc(sizeof(Region)));
    if (!r) return nullptr;
    r->base = static_cast<char *>(map_alone(REGION_BYTES));
    if (!r->base) {
        std::free(r);
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    madvise(r->base, REGION_BYTES, MADV_HUGEPAGE);
#endif
    r->used = 0;
    r->next = regions;
    regions = r;
    return r;
}

// The first free run of units aligned to its own length.
void *take_units(Region *r, int units) {
    uint32_t mask = (1u << units) - 1;
    for (int u = 0; u + units <= REGION_UNITS; u += units) {
        if (r->used & (mask << u)) continue;
        r->used |= mask << u;
        return r->base + static_cast<size_t>(u) * UNIT_BYTES;
    }
    return nullptr;
}

bool carved(size_t bytes) { return bytes <= REGION_BYTES && bytes % UNIT_BYTES == 0 && (bytes & (bytes - 1)) == 0; }

} // namespace

void *platform_map_aligned(size_t bytes) {
#ifdef MEMORY_SANITIZED
    void *heap_block = std::aligned_alloc(bytes, bytes);
    if (heap_block) std::memset(heap_block, 0, bytes); // as fresh pages come
    return heap_block;
#endif
    if (!carved(bytes)) return map_alone(bytes);
    int units = static_cast<int>(bytes / UNIT_BYTES);
    for (Region *r = regions; r; r = r->next)
        if (void *block = take_units(r, units)) return block;
    Region *r = new_region();
    return r ? take_units(r, units) : nullptr;
}

// A block's memory goes back to the system at once; its region when the
// last of its blocks does.
void platform_unmap(void *block, size_t bytes) {
    if (!block) return;
#ifdef MEMORY_SANITIZED
    std::free(block);
    return;
#endif
    if (!carved(bytes)) {
        munmap(block, bytes);
        return;
    }
    char *start = static_cast<char *>(block);
    for (Region **link = &regions; *link; link = &(*link)->next) {
        Region *r = *link;
        if (start < r->base || start >= r->base + REGION_BYTES) continue;
        int u = static_cast<int>((start - r->base) / UNIT_BYTES);
        r->used &= ~(((1u << (bytes / UNIT_BYTES)) - 1) << u);
        if (r->used) {
            madvise(block, bytes, MADV_DONTNEED);
            return;
        }
        munmap(r->base, REGION_BYTES);
        *link = r->next;
        std::free(r);
        return;
    }
}
