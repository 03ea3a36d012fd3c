// Insert and replace modes: until typing arrives, Escape only leaves them.
#include "core/input.h"

namespace {

int leave_on_escape(int32_t key) {
    if (key == 27) input_state = STATE_NORMAL;
    return 0;
}

} // namespace

int insert_key(int32_t key) { return leave_on_escape(key); }
int replace_key(int32_t key) { return leave_on_escape(key); }
