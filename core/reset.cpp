// The program state a fresh editor starts with, put back in one place: the
// start-up begins here, and so does every test that wants an editor of its
// own, whatever the tests before it left behind.
#include "console/process.h"
#include "core/input.h"
#include "core/insert.h"
#include "core/startup.h"
#include "display/layout.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "files/fileerror.h"
#include "files/preserve.h"
#include "normal/normal.h"
#include "params/params.h"
#include "patterns/search.h"
#include "text/model.h"
#include "undo/yank.h"

namespace {

// What is typed, pending or remembered between commands.
void reset_typing_state() {
    reset_dispatch_state();
    reset_keymap_state();
    reset_stuff_state();
    reset_insert_state();
    reset_replace_state();
    reset_typing_records();
    reset_normal_state();
    reset_yank_state();
}

void reset_display_state() {
    message_state = 0;
    window_count = 0;
    reset_message_state();
    reset_cmdline_state();
    reset_pager_state();
    reset_layout_cache();
    reset_screen_state();
}

void reset_command_state() {
    reset_ex_state();
    reset_ex_output_state();
    reset_print_state();
    reset_source_state();
    reset_search_state();
    reset_substitute_state();
    reset_global_state();
    reset_param_listing();
    reset_filter_range();
    reset_preserve_state();
    file_error_clear();
}

} // namespace

void reset_editor_state() {
    // Nothing freed below may be reached through the current window.
    reset_model_state();
    reset_typing_state();
    reset_display_state();
    reset_command_state();
    param_init();
    // Last, once the records held above have come back to the pools.
    give_back_spare_memory();
}
