// Events, input states, the dispatcher and the key mapper.
#pragma once

#include <cstdint>

#include "text/keyfifo.h"

struct Window;

constexpr int32_t EVENT_KEY = 0;
constexpr int32_t EVENT_TIMEOUT = 1;

struct InputEvent {
    int32_t kind;
    int32_t key;
};

enum InputState {
    STATE_NORMAL = 0,
    STATE_INSERT = 1,
    STATE_REPLACE = 2,
    STATE_CMDLINE = 3,
    STATE_DISPLAY = 4,
};

extern InputState input_state;
extern int32_t keys_since_preserve;
extern uint16_t interrupted;
extern uint32_t report_interrupt;

int32_t dispatch_event(InputEvent event);
// The dispatcher and the key mapper as a fresh editor has them.
void reset_dispatch_state();
void reset_keymap_state();

// Asked by every long loop as it goes (each line, each few thousand steps
// of a match): true once the command is to stop, asked by a Ctrl-C or by
// the editor's coming end.  The loop then stops where the text is whole,
// and "Interrupted" is shown before the next key is handled.
bool interrupt_requested();

// The input-state handlers: non-zero when the cursor or text may have moved.
int normal_key(int32_t key);
int insert_key(int32_t key);
int replace_key(int32_t key);
int cmdline_key(int32_t key);
int display_key(int32_t key);

// The key mapper.  Its sides are key strings: keys ended by a 0, special
// keys among them.
struct MapEntry {
    MapEntry *next;
    int32_t *lhs;    // owned, never empty
    int32_t *rhs;    // owned
    uint32_t common; // shared prefix with next->lhs, 0 for the last
};

struct MapMatcher {
    MapEntry *node; // null: nothing partly matched
    int32_t count;
    KeyFifo *source;
    KeyFifo *target;
};

extern MapEntry *command_maps;
extern MapEntry *insert_maps;
extern KeyFifo typeahead;
extern KeyFifo input_queue;
extern MapMatcher mode_matcher;

void feed_key(int32_t key);
// A key that came in a paste goes past the mapper, into the input queue
// (which the caller has emptied).
void feed_pasted_key(int32_t key);
// True while the key in hand came in a paste: text as the user had it,
// which is given no automatic indentation.
extern bool key_pasted;
void pump_maps();
bool match_step(int32_t key, MapMatcher *m);
void flush_partial(MapMatcher *m);
bool map_pending();
void map_timeout();
int32_t next_input_key();
// The words of the map commands name the special keys as <Up>, <Del> and
// so on (any case), and "<" itself as <lt>; anything else is the characters
// written, a "<" that starts no name among them.
void map_command(int count, char16_t **words, bool insert, bool report);
void unmap_command(int count, char16_t **words, bool insert, bool report);
void map_add(MapEntry **list, const int32_t *lhs, const int32_t *rhs, bool report);
void map_remove(MapEntry **list, const int32_t *lhs);
// The keys a word of the map commands stands for, ended by a 0, into keys
// (emptied first); false when memory ran out.
bool keys_of_word(const char16_t *word, KeyFifo *keys);
const char16_t *map_list_line();
