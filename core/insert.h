// Insert and replace modes.
#pragma once

#include <cstdint>

#include "text/keyfifo.h"
#include "text/model.h"

// The keys accepted since the mode was entered (or the cursor last moved in
// it), as they are to be typed again; shared by both modes.  When the typing
// ends, its text goes into the '<' buffer and the keys into last_insertion,
// which '.' types again.
extern KeyFifo insert_record;
extern KeyFifo last_insertion;
// Backspace never erases before this on its line.
extern Position insert_start;
// How many times the insertion is made in all (a count on i, a, I, A, o, O),
// and whether each further copy goes on a line of its own (o and O).
extern int32_t insert_repeat;
extern bool insert_repeat_lines;
// How many keys of the insert record make the first copy of a counted
// insertion, 0 when the record is one insertion: the '<' buffer gets that
// one copy.
extern uint32_t typed_once;

// The caller has opened the change group.  With from_line_start, Backspace
// may erase back to the start of the line.
void insert_begin(bool from_line_start);
// Both modes as a fresh editor has them, nothing recorded.
void reset_insert_state();
void reset_replace_state();
void reset_typing_records();
// Insert goes on as replace mode, and back: the same change, the same
// record, from the cursor on.  False when the copy of the line that replace
// mode keeps cannot be made.
void insert_continue();
bool replace_continue();
// 'r' replaces one character, anything else many; opens the change group.
void replace_begin(int32_t key);
void replace_end();

// What both modes share.
struct Window;
// The key as a one-character string (the area is reused by the next call).
const char16_t *one_char(int32_t key);
// Appends the key to insert_record.
void record_typed(int32_t key);
// Takes back the Ctrl-V just recorded: the name of a special key typed after
// it is recorded as the characters it is.
void unrecord_literal();
// Ctrl-A types the last insertion again, Ctrl-B and a name the named buffer:
// true when the key was taken so.  Keys typed literally are never taken.
bool typed_buffer_key(Window *w, int32_t key, bool literal, uint32_t *name_next);
// What the dispatcher does after a key, for a key that leaves the mode and
// goes on as a normal-mode command: that command then finds the column it
// moves from up to date.
void settle_cursor(Window *w);
// Stores insert_record in the '<' buffer and last_insertion and brings the
// screen up to date with the cursor where the mode left it.
void finish_typing(Window *w);
// The special keys that move the cursor in both modes (the arrows, Home, End
// and the page keys), as in vim: true when the cursor moved; an arrow that
// cannot move rings the bell.
bool typing_move(Window *w, int32_t key);
// Delete in both modes: the character under the cursor goes (none at the
// line's end, where it rings the bell; lines are not joined).
int typing_delete(Window *w);
// After a move the typing begins anew where the cursor is: what was typed
// before is one change, and '.' and Ctrl-A repeat only what comes after, as
// the command given (i or R).  False, with normal mode back, when the buffer
// can no longer be changed.
bool begin_again(Window *w, const char16_t *command);
