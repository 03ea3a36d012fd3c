// The typeahead and input queues and the key mapper between them.
#include "core/input.h"

#include <cstring>

#include "console/keys.h"
#include "display/errornotes.h"
#include "display/message.h"
#include "params/params.h"
#include "text/growstring.h"
#include "text/model.h"

MapEntry *command_maps = nullptr;
MapEntry *insert_maps = nullptr;
KeyFifo typeahead = {};
KeyFifo input_queue = {};
MapMatcher mode_matcher = {nullptr, 0, &typeahead, &input_queue};
bool key_pasted = false;

namespace {

MapEntry *map_list_next = nullptr;
GrowString map_list_text = {};
GrowString map_list_lhs = {};

// The words of the command being read, as keys.
KeyFifo lhs_keys = {};
KeyFifo rhs_keys = {};

// A right-hand side that maps back to itself with "remap" on would keep the
// mapper busy for ever; after this many whole matches for one typed key the
// rest is dropped so that the user gets the editor back.
constexpr int32_t REMAP_LIMIT = 1000;

// Other states get no list, so keys pass through unmapped there: without a node, match_step just
// copies the key to the target.
MapEntry *list_for_state() {
    switch (input_state) {
    case STATE_NORMAL: return command_maps;
    case STATE_INSERT:
    case STATE_REPLACE: return insert_maps;
    default: return nullptr;
    }
}

uint32_t keys_length(const int32_t *keys) {
    uint32_t n = 0;
    while (keys[n] != 0) n++;
    return n;
}

uint32_t common_prefix(const int32_t *a, const int32_t *b) {
    uint32_t n = 0;
    while (a[n] != 0 && a[n] == b[n]) n++;
    return n;
}

// In ascending order of key values: the characters by their code units,
// the special keys after them.
int keys_compare(const int32_t *a, const int32_t *b) {
    uint32_t n = common_prefix(a, b);
    return a[n] < b[n] ? -1 : a[n] > b[n] ? 1 : 0;
}

int32_t *keys_copy(const int32_t *keys) {
    size_t bytes = (keys_length(keys) + 1) * sizeof(int32_t);
    auto *copy = static_cast<int32_t *>(alloc_mem(bytes));
    if (copy) std::memcpy(copy, keys, bytes);
    return copy;
}

// A side of a mapping as the listing shows it: the special keys by name.
void put_keys(GrowString *out, const int32_t *keys) {
    for (; *keys; ++keys) {
        const char16_t *name = special_key_name(*keys);
        if (name)
            gs_format(out, u"<%s>", name);
        else
            gs_putc(out, static_cast<char16_t>(*keys));
    }
}

// The special key written at word[0] as <Name>, or "<" written as <lt>:
// the key, with *length the characters its name takes; 0 when none is.
int32_t named_key(const char16_t *word, int32_t *length) {
    if (word[0] != u'<') return 0;
    int32_t close = 1;
    while (word[close] && word[close] != u'>') ++close;
    if (word[close] != u'>') return 0;
    *length = close + 1;
    int32_t n = close - 1;
    if (n == 2 && (word[1] | 0x20) == u'l' && (word[2] | 0x20) == u't') return u'<';
    return special_key_named(word + 1, n);
}

void set_common(MapEntry *entry) { entry->common = entry->next ? common_prefix(entry->lhs, entry->next->lhs) : 0; }

void free_entry(MapEntry *entry) {
    free_mem(entry->lhs);
    free_mem(entry->rhs);
    free_mem(entry);
}

// The entry keeps its place and its lhs; only what it types changes.
void replace_rhs(MapEntry *entry, MapEntry *fresh) {
    // The entry takes over the new rhs, so only the lhs and the shell of fresh are freed.
    free_mem(entry->rhs);
    entry->rhs = fresh->rhs;
    free_mem(fresh->lhs);
    free_mem(fresh);
    set_common(entry);
}

MapEntry *make_entry(const int32_t *lhs, const int32_t *rhs, bool report) {
    int32_t *lhs_copy = keys_copy(lhs);
    int32_t *rhs_copy = lhs_copy ? keys_copy(rhs) : nullptr;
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
    // At this point the entry is unlinked but not yet freed: its next still serves the listing,
    // and flush_partial still reads its lhs.
    if (map_list_next == gone) map_list_next = gone->next;
    if (mode_matcher.node == gone) flush_partial(&mode_matcher);
}

void recursion_stopped(MapMatcher *m) {
    m->node = nullptr;
    kf_clear(m->source);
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
    kf_free(&typeahead);
    kf_free(&input_queue);
    kf_free(&lhs_keys);
    kf_free(&rhs_keys);
    mode_matcher = {nullptr, 0, &typeahead, &input_queue};
    key_pasted = false;
    map_list_next = nullptr;
    gs_free(&map_list_text);
    gs_free(&map_list_lhs);
    pasted_at = NO_PASTED_KEY;
    remap_count = 0;
}

void feed_key(int32_t key) {
    kf_put(&typeahead, key);
    pump_maps();
}

void feed_pasted_key(int32_t key) {
    if (kf_put(&input_queue, key)) pasted_at = input_queue.length - 1;
}

void pump_maps() {
    remap_count = 0;
    while (kf_has_unread(&typeahead)) {
        if (!mode_matcher.node) {
            mode_matcher.node = list_for_state();
            mode_matcher.count = 0;
        }
        if (!match_step(kf_get(&typeahead), &mode_matcher)) mode_matcher.node = nullptr;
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
            kf_put_keys(again ? m->source : m->target, p->rhs, keys_length(p->rhs));
            return false;
        }
        if (p->common < static_cast<uint32_t>(m->count)) break;
    }
    flush_partial(m);
    kf_put(m->target, key);
    return false;
}

void flush_partial(MapMatcher *m) {
    if (!m->node) return;
    kf_put_keys(m->target, m->node->lhs, static_cast<uint32_t>(m->count));
    m->node = nullptr;
}

bool map_pending() { return mode_matcher.node != nullptr; }

void map_timeout() { flush_partial(&mode_matcher); }

int32_t next_input_key() {
    key_pasted = false;
    if (!kf_has_unread(&input_queue)) {
        pasted_at = NO_PASTED_KEY; // cleared before it was read
        return -1;
    }
    if (input_queue.read_pos == pasted_at) {
        key_pasted = true;
        pasted_at = NO_PASTED_KEY;
    }
    return kf_get(&input_queue);
}

void map_command(int count, char16_t **words, bool insert, bool report) {
    MapEntry **list = insert ? &insert_maps : &command_maps;
    if (count == 0) {
        map_list_next = *list;
        display_start(current_window, map_list_line, current_window->columns, false);
    } else if (count == 2) {
        if (words[0][0] == 0)
            report_message(report, current_window, u"Usage: map lhs rhs");
        else if (keys_of_word(words[0], &lhs_keys) && keys_of_word(words[1], &rhs_keys))
            map_add(list, lhs_keys.keys, rhs_keys.keys, report);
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
    for (int i = 0; i < count; i++)
        if (keys_of_word(words[i], &lhs_keys)) map_remove(list, lhs_keys.keys);
}

bool keys_of_word(const char16_t *word, KeyFifo *keys) {
    kf_clear(keys);
    for (int32_t i = 0; word[i];) {
        int32_t length = 1;
        int32_t key = named_key(word + i, &length);
        if (!kf_put(keys, key ? key : word[i])) return false;
        i += key ? length : 1;
    }
    return kf_put(keys, 0);
}

void map_add(MapEntry **list, const int32_t *lhs, const int32_t *rhs, bool report) {
    MapEntry *entry = make_entry(lhs, rhs, report);
    if (!entry) return;
    MapEntry *head = *list;
    if (!head || keys_compare(head->lhs, lhs) > 0) {
        entry->next = head;
        *list = entry;
        set_common(entry);
        return;
    }
    if (keys_compare(head->lhs, lhs) == 0) {
        replace_rhs(head, entry);
        return;
    }
    MapEntry *before = head;
    while (before->next && keys_compare(before->next->lhs, lhs) < 0) before = before->next;
    if (before->next && keys_compare(before->next->lhs, lhs) == 0) {
        replace_rhs(before->next, entry);
        return;
    }
    entry->next = before->next;
    before->next = entry;
    set_common(before);
    set_common(entry);
}

void map_remove(MapEntry **list, const int32_t *lhs) {
    MapEntry *head = *list;
    if (!head) return;
    if (keys_compare(head->lhs, lhs) == 0) {
        *list = head->next;
        forget_entry(head);
        free_entry(head);
        return;
    }
    for (MapEntry *p = head; p->next; p = p->next) {
        if (keys_compare(p->next->lhs, lhs) != 0) continue;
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
    gs_clear(&map_list_lhs);
    put_keys(&map_list_lhs, map_list_next->lhs);
    gs_format(&map_list_text, u"%-18.18s ", gs_text(&map_list_lhs));
    put_keys(&map_list_text, map_list_next->rhs);
    map_list_next = map_list_next->next;
    return gs_text(&map_list_text);
}
