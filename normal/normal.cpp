// The normal-mode dispatcher: builds commands out of single keys (a count, a
// buffer name, an operator waiting for its motion, an argument character)
// and runs them through the key tables.
#include "normal/normal.h"

#include <cstdint>

#include "console/keys.h"
#include "console/process.h"
#include "display/message.h"
#include "normal/operators.h"
#include "text/chars.h"

int32_t command_count = 0;
int32_t operator_count = 0;
int32_t pending_operator = 0;
Position operator_start = {nullptr, 0};
int32_t command_key = 0;
int32_t awaiting_argument = 0;
int32_t name_given = 0;
char16_t given_name = 0;
char16_t yank_name = u'@';
int32_t motion_type = MOTION_EXCLUSIVE;
KeyFifo repeat_text = {};
// Nothing recorded yet: '.' must not type the last insertion on its own.
int32_t repeat_state = 2;

namespace {

// The first half of a pair typed as an argument, waiting for its second.
char16_t argument_high = 0;

} // namespace

int32_t count_or_one() { return command_count > 0 ? command_count : 1; }

void reset_normal_state() {
    command_count = 0;
    operator_count = 0;
    pending_operator = 0;
    operator_start = {nullptr, 0};
    command_key = 0;
    awaiting_argument = 0;
    name_given = 0;
    given_name = 0;
    yank_name = u'@';
    motion_type = MOTION_EXCLUSIVE;
    kf_free(&repeat_text);
    repeat_state = 2;
    new_line_indent = 0;
    argument_high = 0;
    reset_find_state();
}

namespace {

void cancel() {
    pending_operator = 0;
    command_count = 0;
}

void refuse() {
    alert(current_window);
    cancel();
}

bool takes_digit(int32_t key) {
    return !awaiting_argument && key >= u'0' && key <= u'9' && (key != u'0' || command_count > 0);
}

// A count too large for 32 bits stays at the largest value.
void add_digit(int32_t key) {
    int64_t value = static_cast<int64_t>(command_count) * 10 + (key - u'0');
    command_count = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t motion_type_of(uint32_t flags) {
    if (flags & NC_LINEWISE) return MOTION_LINEWISE;
    if (flags & NC_INCLUSIVE) return MOTION_INCLUSIVE;
    return MOTION_EXCLUSIVE;
}

// The motion has run: the operator gets the text between where it was typed
// and where the motion went, in buffer order, with the cursor back at the
// operator's place.
void apply_operator(int32_t argument) {
    Window *w = current_window;
    Position start = operator_start;
    Position end = *w->cursor;
    set_cursor(w, start.line, start.index);
    if (position_before(&end, &start)) swap_positions(&start, &end);
    switch (pending_operator) {
    case u'!':
        set_filter_range(w, start.line, end.line);
        cmdline_start(w, u'!');
        break;
    case u'<':
    case u'>': shift_op(pending_operator, command_key, argument, command_count, start, end); break;
    case u'd': delete_op(command_key, argument, command_count, start, end); break;
    case u'c': change_op(command_key, argument, command_count, start, end); break;
    case u'y': yank_op(start, end); break;
    default: alert(w); break;
    }
    pending_operator = 0;
}

// A count typed before an operator or an argument-taking command replaces
// the one typed after it; anywhere else the old one is forgotten.
void carry_count() {
    if (pending_operator || awaiting_argument) {
        if (operator_count != 0) command_count = operator_count;
    } else {
        operator_count = 0;
    }
}

void take_buffer_name() {
    if (pending_operator) return;
    yank_name = name_given ? given_name : u'@';
    name_given = 0;
}

int run_motion(NormalCommand entry, int32_t argument) {
    motion_type = motion_type_of(entry.flags);
    if (!entry.handler(command_key, argument)) {
        refuse();
        return 0;
    }
    if (pending_operator) apply_operator(argument);
    command_count = 0;
    return 1;
}

int run_command(NormalCommand entry, int32_t argument) {
    if (pending_operator) {
        alert(current_window);
        pending_operator = 0;
    }
    entry.handler(command_key, argument);
    command_count = 0;
    return 1;
}

int run_entry(NormalCommand entry, int32_t argument) {
    return entry.flags & NC_MOTION ? run_motion(entry, argument) : run_command(entry, argument);
}

// The argument of f, m, " and the others is any character, whole: a pair
// typed as its two halves is one argument.  A half whose partner does not
// follow is the argument alone, and the key after it a command again.
// Escape cancels; a special key is no character and is refused.
int take_argument(int32_t key) {
    NormalCommand entry = lookup_command(command_key);
    if (argument_high) {
        char16_t high = argument_high;
        argument_high = 0;
        awaiting_argument = 0;
        if (is_low_surrogate(static_cast<char16_t>(key)))
            return run_entry(entry, pair_value(high, static_cast<char16_t>(key)));
        int result = run_entry(entry, high);
        return normal_command(key) | result;
    }
    if (key == KEY_ESCAPE) {
        awaiting_argument = 0;
        cancel();
        return 0;
    }
    if (!is_char_key(key)) {
        awaiting_argument = 0;
        refuse();
        return 0;
    }
    if (key <= 0xFFFF && is_high_surrogate(static_cast<char16_t>(key))) {
        argument_high = static_cast<char16_t>(key);
        return 0;
    }
    awaiting_argument = 0;
    return run_entry(entry, key);
}

} // namespace

int normal_command(int32_t key) {
    if (takes_digit(key)) {
        add_digit(key);
        return 0;
    }
    carry_count();
    take_buffer_name();
    if (awaiting_argument) return take_argument(key);
    NormalCommand entry = lookup_command(key);
    if (!entry.handler) {
        refuse();
        return 0;
    }
    command_key = key;
    if (entry.flags & NC_ARGUMENT) {
        awaiting_argument = 1;
        if (command_count != 0) {
            operator_count = command_count;
            command_count = 0;
        }
        return 0;
    }
    if (pending_operator) {
        if (key == pending_operator) {
            command_key = u'_';
            entry = lookup_command(u'_');
        } else if (!(entry.flags & NC_MOTION)) {
            refuse();
            return 0;
        }
    }
    return run_entry(entry, 0);
}
