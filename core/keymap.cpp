// The typeahead and input queues and the key mapper between them.
#include "core/input.h"

#include "display/errornotes.h"
#include "display/message.h"
#include "params/params.h"
#include "text/growstring.h"
#include "text/model.h"

MapEntry *command_maps = nullptr;
MapEntry *insert_maps = nullptr;
GrowString typeahead = {};
GrowString input_queue = {};
MapMatcher mode_matcher = {nullptr, 0, &typeahead, &input_queue};
bool key_pasted = false;

namespace {

MapEntry *map_list_next = nullptr;
GrowString map_list_text = {};

// A right-hand side that maps back to itself with "remap" on would keep the
// mapper busy for ever; after this many whole matches for one typed key the
// rest is dropped so that the user gets the editor back.
constexpr int32_t REMAP_LIMIT = 1000;

bool has_unread(const GrowString *s) { return s->read_pos < s->length; }

MapEntry *list_for_state() {
    switch (input_state) {
    case STATE_NORMAL: return command_maps;
    case STATE_INSERT:
    case STATE_REPLACE: return insert_maps;
    default: return nullptr;
    }
}

uint32_t common_prefix(const char16_t *a, const char16_t *b) {
    uint32_t n = 0;
    while (a[n] != 0 && a[n] == b[n]) n++;
    return n;
}

void set_common(MapEntry *entry) { entry->common = entry->next ? common_prefix(entry->lhs, entry->next->lhs) : 0; }

void free_entry(MapEntry *entry) {
    free_mem(entry->lhs);
    free_mem(entry->rhs);
    free_mem(entry);
}

// The entry keeps its place and its lhs; only what it types changes.
void replace_rhs(MapEntry *entry, MapEntry *fresh) {
    free_mem(entry->rhs);
    entry->rhs = fresh->rhs;
    free_mem(fresh->lhs);
    free_mem(fresh);
    set_common(entry);
}

MapEntry *make_entry(const char16_t *lhs, const char16_t *rhs, bool report) {
    char16_t *lhs_copy = dup_string(lhs);
    char16_t *rhs_copy = lhs_copy ? dup_string(rhs) : nullptr;
    if (!rhs_copy) {
        free_mem(lhs_copy);
        report_message(report, current_window, u"no memory for that map");
        return nullptr;
    }
    auto *entry = static_cast<MapEntry *>(alloc_mem(sizeof(MapEntry)));
    if (!entry) {
        free_mem(lhs_copy);
        free_mem(rhs_copy);
        return nullptr;
    }
    *entry = {nullptr, lhs_copy, rhs_copy, 0};
    return entry;
}

// Where in the input queue a pasted key waits; NO_PASTED_KEY when none.
constexpr size_t NO_PASTED_KEY = static_cast<size_t>(-1);
size_t pasted_at = NO_PASTED_KEY;

// Whole matches sent back through the mapper since the last typed key.
int32_t remap_count = 0;

// An entry about to be freed must not stay where the listing or a partial
// match would read it again; held keys are then released as typed.
void forget_entry(MapEntry *gone) {
    if (map_list_next == gone) map_list_next = gone->next;
    if (mode_matcher.node == gone) flush_partial(&mode_matcher);
}

void recursion_stopped(MapMatcher *m) {
    m->node = nullptr;
    gs_clear(m->source);
    m->source->read_pos = 0;
    if (current_window) show_message(current_window, u"Recursive mapping");
}

void free_list(MapEntry **list) {
    while (MapEntry *entry = *list) {
        *list = entry->next;
        free_entry(entry);
    }
}

} // namespace

void reset_keymap_state() {
    free_list(&command_maps);
    free_list(&insert_maps);
    gs_free(&typeahead);
    gs_free(&input_queue);
    mode_matcher = {nullptr, 0, &typeahead, &input_queue};
    key_pasted = false;
    map_list_next = nullptr;
    gs_free(&map_list_text);
    pasted_at = NO_PASTED_KEY;
    remap_count = 0;
}

void feed_key(int32_t key) {
    gs_putc(&typeahead, static_cast<char16_t>(key));
    pump_maps();
}

void feed_pasted_key(int32_t key) {
    if (gs_putc(&input_queue, static_cast<char16_t>(key))) pasted_at = input_queue.length - 1;
}

void pump_maps() {
    remap_count = 0;
    while (has_unread(&typeahead)) {
        if (!mode_matcher.node) {
            mode_matcher.node = list_for_state();
            mode_matcher.count = 0;
        }
        if (!match_step(gs_getc(&typeahead), &mode_matcher)) mode_matcher.node = nullptr;
        if (remap_count > REMAP_LIMIT) {
            recursion_stopped(&mode_matcher);
            return;
        }
    }
}

bool match_step(int32_t key, MapMatcher *m) {
    for (MapEntry *p = m->node; p; p = p->next) {
        if (p->lhs[m->count] == key) {
            if (p->lhs[m->count + 1] != 0) {
                m->node = p;
                m->count++;
                return true;
            }
            bool again = param_value(P_REMAP) != 0;
            if (again) remap_count++;
            gs_format(again ? m->source : m->target, u"%s", p->rhs);
            return false;
        }
        if (p->common < static_cast<uint32_t>(m->count)) break;
    }
    flush_partial(m);
    gs_putc(m->target, static_cast<char16_t>(key));
    return false;
}

void flush_partial(MapMatcher *m) {
    if (!m->node) return;
    for (int32_t i = 0; i < m->count; i++) gs_putc(m->target, m->node->lhs[i]);
    m->node = nullptr;
}

bool map_pending() { return mode_matcher.node != nullptr; }

void map_timeout() { flush_partial(&mode_matcher); }

int32_t next_input_key() {
    key_pasted = false;
    if (!has_unread(&input_queue)) {
        pasted_at = NO_PASTED_KEY; // cleared before it was read
        return -1;
    }
    if (input_queue.read_pos == pasted_at) {
        key_pasted = true;
        pasted_at = NO_PASTED_KEY;
    }
    return gs_getc(&input_queue);
}

void map_command(int count, char16_t **words, bool insert, bool report) {
    MapEntry **list = insert ? &insert_maps : &command_maps;
    if (count == 0) {
        map_list_next = *list;
        display_start(current_window, map_list_line, current_window->columns, false);
    } else if (count == 2) {
        if (words[0][0] == 0)
            report_message(report, current_window, u"Usage: map lhs rhs");
        else
            map_add(list, words[0], words[1], report);
    } else {
        report_message(report, current_window, u"Wrong number of arguments to map");
    }
}

void unmap_command(int count, char16_t **words, bool insert, bool report) {
    if (count == 0) {
        report_message(report, current_window, u"But what do you want me to unmap?");
        return;
    }
    MapEntry **list = insert ? &insert_maps : &command_maps;
    for (int i = 0; i < count; i++) map_remove(list, words[i]);
}

void map_add(MapEntry **list, const char16_t *lhs, const char16_t *rhs, bool report) {
    MapEntry *entry = make_entry(lhs, rhs, report);
    if (!entry) return;
    MapEntry *head = *list;
    if (!head || wstr_cmp(head->lhs, lhs) > 0) {
        entry->next = head;
        *list = entry;
        set_common(entry);
        return;
    }
    if (wstr_cmp(head->lhs, lhs) == 0) {
        replace_rhs(head, entry);
        return;
    }
    MapEntry *before = head;
    while (before->next && wstr_cmp(before->next->lhs, lhs) < 0) before = before->next;
    if (before->next && wstr_cmp(before->next->lhs, lhs) == 0) {
        replace_rhs(before->next, entry);
        return;
    }
    entry->next = before->next;
    before->next = entry;
    set_common(before);
    set_common(entry);
}

void map_remove(MapEntry **list, const char16_t *lhs) {
    MapEntry *head = *list;
    if (!head) return;
    if (wstr_cmp(head->lhs, lhs) == 0) {
        *list = head->next;
        forget_entry(head);
        free_entry(head);
        return;
    }
    for (MapEntry *p = head; p->next; p = p->next) {
        if (wstr_cmp(p->next->lhs, lhs) != 0) continue;
        MapEntry *gone = p->next;
        p->next = gone->next;
        forget_entry(gone);
        free_entry(gone);
        set_common(p);
        return;
    }
}

const char16_t *map_list_line() {
    if (!map_list_next) return nullptr;
    gs_clear(&map_list_text);
    gs_format(&map_list_text, u"%-18.18s %-s", map_list_next->lhs, map_list_next->rhs);
    map_list_next = map_list_next->next;
    return gs_text(&map_list_text);
}
