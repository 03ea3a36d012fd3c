// The memory helpers every allocation of text and records goes through, and
// the two record pools that double as the reserve for when the heap runs dry.
#include <cstdlib>
#include <cstring>

#include "console/platform.h"
#include "display/message.h"
#include "text/model.h"
#include "text/packed.h"
#include "text/records.h"
#include "undo/undo.h"

Window *current_window = nullptr;
Buffer *current_buffer = nullptr;
Line *line_pool = nullptr;
ChangeRecord *change_pool = nullptr;

bool (*heap_should_fail)(size_t bytes) = nullptr;

void *heap_alloc(size_t bytes) {
    if (heap_should_fail && heap_should_fail(bytes)) return nullptr;
    // A zero-byte request still gets a block, so that null only ever means failure.
    return std::malloc(bytes ? bytes : 1);
}

void *heap_realloc(void *block, size_t bytes) {
    if (heap_should_fail && heap_should_fail(bytes)) return nullptr;
    return std::realloc(block, bytes ? bytes : 1);
}

void *heap_alloc_aligned(size_t bytes) {
    if (heap_should_fail && heap_should_fail(bytes)) return nullptr;
    return platform_map_aligned(bytes);
}

namespace {

// Gives pooled records back to the heap; false when there are none to give.
// Line records go first, a chunk whose records are all spare at a time: they
// are the cheaper to make again.  Then change records, one at a time.
bool release_reserve() {
    if (release_spare_records()) return true;
    if (change_pool) {
        ChangeRecord *spare = change_pool;
        change_pool = spare->next;
        std::free(spare);
        return true;
    }
    return false;
}

// Showing the message may itself allocate (the status row's text); a failure
// there is not reported again, or the report would never end.
void report_no_memory() {
    static bool reporting = false;
    if (reporting) return;
    reporting = true;
    show_error(current_window, u"Not enough memory!");
    reporting = false;
}

} // namespace

void *alloc_mem(size_t bytes) {
    for (;;) {
        if (void *block = heap_alloc(bytes)) return block;
        if (!release_reserve()) break;
    }
    report_no_memory();
    return nullptr;
}

void *alloc_aligned(size_t bytes) {
    for (;;) {
        if (void *block = heap_alloc_aligned(bytes)) return block;
        if (!release_reserve()) break;
    }
    report_no_memory();
    return nullptr;
}

void free_aligned(void *block, size_t bytes) { platform_unmap(block, bytes); }

char16_t *alloc_wchars(size_t count) { return static_cast<char16_t *>(alloc_mem(count * sizeof(char16_t))); }

char16_t *dup_string(const char16_t *text) {
    size_t n = wstr_len(text) + 1;
    char16_t *copy = alloc_wchars(n);
    if (copy) std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

void free_mem(void *block) { std::free(block); }

ChangeRecord *new_change() {
    ChangeRecord *record = change_pool;
    if (record)
        change_pool = record->next;
    else
        record = static_cast<ChangeRecord *>(alloc_mem(sizeof(ChangeRecord)));
    if (record) *record = ChangeRecord{};
    return record;
}

// Records stay pooled rather than going back to the heap: they are the reserve.
void free_change(ChangeRecord *record) {
    if (!record) return;
    record->next = change_pool;
    change_pool = record;
}

void reset_model_state() {
    current_window = nullptr;
    current_buffer = nullptr;
    heap_should_fail = nullptr;
}

void give_back_spare_memory() {
    while (ChangeRecord *record = change_pool) {
        change_pool = record->next;
        free_mem(record);
    }
    while (release_spare_records()) {
    }
    forget_packing_block();
}
