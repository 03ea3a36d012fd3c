// Insert and replace modes: until typing arrives, they can be entered and
// left with Escape, and change nothing.
#include "core/insert.h"

#include "core/input.h"

namespace {

int leave_on_escape(int32_t key) {
    if (key != 27) return 0;
    input_state = STATE_NORMAL;
    return 1;
}

} // namespace

void insert_begin(bool) { input_state = STATE_INSERT; }
void replace_begin(int32_t) { input_state = STATE_REPLACE; }
void replace_end() { input_state = STATE_NORMAL; }
int insert_key(int32_t key) { return leave_on_escape(key); }
int replace_key(int32_t key) { return leave_on_escape(key); }
