// Lines, buffers, windows and positions: the records the whole editor
// shares, and the memory helpers every allocation of text goes through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/growstring.h"

struct ScreenDriver;
struct ChangeRecord;

// A line's links and place are private to text/: everything else walks,
// numbers and relinks lines through the functions below.  A large file has
// millions of lines, so a line costs 20 bytes beside its text (16 on a
// 32-bit system): its neighbours are named by 32-bit record numbers, and its
// place (which block of its buffer it is in and where, from which its number
// follows, text/lineindex.cpp) is kept beside the record, in its chunk
// (text/records.h).  A text's capacity is kept with the text.
struct Line {
    char16_t *text; // owned, null-terminated, no line terminator
    uint32_t link_prev;
    uint32_t link_next;
};

// Room in the line's text, the terminator included: at least 1.
int32_t line_capacity(const Line *line);
// What a line's text of that capacity asks the heap for.
size_t line_text_bytes(int32_t capacity);

constexpr uint32_t TAIL_NUMBER = 0xFFFFFFFFu;

struct Position {
    Line *line;
    int32_t index; // may equal the text's length (the terminator)
};

struct Mark {
    char16_t name; // 0 marks a free slot
    Position pos;
};

constexpr uint32_t BUF_MODIFIED = 1;
constexpr uint32_t BUF_READONLY = 2;
constexpr uint32_t BUF_NOEDIT = 4;
constexpr int BUFFER_MARKS = 10;

// The blocks a buffer's lines are grouped in, in order: how many lines each
// holds, its first line, and (lazily) the number of its first line.
struct LineIndex {
    uint32_t *order; // block ids
    uint32_t *counts;
    Line **firsts;
    uint32_t *starts; // good below `valid`
    uint32_t blocks;
    uint32_t capacity;
    uint32_t valid;
    uint32_t lines;
};

// What a buffer's file was on the disk when the buffer last read or wrote
// it, so that a write can tell that another program changed it since.
struct FileStamp {
    bool known;      // taken under the buffer's present name
    bool present;    // the file was there
    bool regular;    // ... and was a regular file, which a write replaces
    uint64_t volume; // which file it was: its device and number there
    uint64_t index;
    int64_t size;
    int64_t modified; // in the system's own units
};

struct Buffer {
    Line *head;
    Line *first; // always head->next
    Line *tail;
    char16_t *filename;      // owned, or null
    char16_t *preserve_name; // owned, or null
    uint32_t flags;
    int32_t nwindows;
    Mark marks[BUFFER_MARKS];
    Position context_mark;
    uint32_t context_set;
    int32_t nlevels;
    ChangeRecord *changes;
    LineIndex index;
    // The form its file was read in and is written back in, and what that
    // read could not keep (files/form.cpp); all zero until one is known,
    // when the buffer follows the "format" and "codetype" defaults.
    uint32_t form_flags; // FORM_* bits
    int32_t form_format;
    int32_t form_codetype;
    int32_t form_lost_nuls;
    int32_t form_lone_cr;
    int32_t form_lone_lf;
    // Keeping the file safe when it is written.
    bool no_lines;  // the one line is a placeholder: nothing was read or typed
    FileStamp disk; // what the last read or write of filename found
};

constexpr int32_t WANT_END_OF_LINE = 2147483647;

struct Window {
    Position *cursor; // owned
    Buffer *buffer;
    Line *top;
    Line *bottom; // first line below the window
    ScreenDriver *driver;
    uint32_t rows; // status row included
    uint32_t columns;
    int32_t first_row;
    int32_t last_row;
    GrowString message;
    int32_t cursor_row;
    int32_t cursor_col;
    int32_t cursor_vcol;
    int32_t want_col;
    uint32_t set_want_col;
    int32_t cursor_rows;
    uint32_t moved;
    // While top is the cursor's line and taller than the text rows, the rows
    // of it above the window (display/tall.cpp).
    int32_t skip_rows;
    // The rows the window is laid out by when the screen changes size, and
    // the rows the last such change gave it: while nothing else has moved a
    // border since, the share is kept, so a screen shrunk and grown back
    // gets its layout back (display/resize.cpp).
    int32_t share;
    int32_t laid_rows;
    Window *prev;
    Window *next;
};

extern Window *current_window;
extern Buffer *current_buffer;
extern Line *line_pool;
extern ChangeRecord *change_pool;
// No window or buffer current, the heap's failure hook off.
void reset_model_state();
// The spare records and text room go back to the heap, so that what the
// heap is asked for next is what a fresh editor would ask.  Records still
// in use stay where they are.
void give_back_spare_memory();

// Memory.  Every failure has already been reported when these answer null.
void *alloc_mem(size_t bytes);
char16_t *alloc_wchars(size_t count);
char16_t *dup_string(const char16_t *text);
void free_mem(void *block);
// Blocks aligned to their own size (a power of two, a multiple of the page
// size), so that what is inside one finds the block's start by rounding its
// address down.
void *alloc_aligned(size_t bytes);
void free_aligned(void *block, size_t bytes);
ChangeRecord *new_change();
void free_change(ChangeRecord *record);

// The heap under alloc_mem.  A test can make it fail to show how the editor
// behaves when memory runs out; the product never sets the hook.
void *heap_alloc(size_t bytes);
void *heap_realloc(void *block, size_t bytes);
void *heap_alloc_aligned(size_t bytes);
extern bool (*heap_should_fail)(size_t bytes);

// Lines.  new_packed_line makes a line holding a copy of length characters
// with no room to spare, its text packed with others made alongside it: the
// form for lines read or copied in bulk, which cost no heap block each.
Line *new_line(int32_t capacity);
Line *new_packed_line(const char16_t *text, int32_t length);
bool grow_line(Line *line, int32_t extra);
// The same for a caller that knows the text's length already.
bool grow_line_of(Line *line, int32_t length, int32_t extra);
void free_lines(Line *chain);
Line *line_at(Buffer *buffer, uint32_t n);
int32_t line_distance(Line *a, Line *b);

// The line list.  line_next and line_prev step to the neighbour, sentinels
// included; they answer null past a sentinel and at the ends of a chain that
// is in no buffer.  line_number is 0 for the head, TAIL_NUMBER for the tail
// and means nothing for a line in no buffer; line_before orders two lines of
// one buffer.
Line *line_next(const Line *line);
Line *line_prev(const Line *line);
uint32_t line_number(const Line *line);
bool line_before(const Line *a, const Line *b);
Line *last_line(const Buffer *buffer);
bool is_last_line(const Buffer *buffer, const Line *line);

// The lines from first up to, not including, stop (null: to the end of a
// chain), for a range-for.
struct LineWalk {
    struct Step {
        Line *line;
        Line *operator*() const { return line; }
        Step &operator++() {
            line = line_next(line);
            return *this;
        }
        bool operator!=(const Step &other) const { return line != other.line; }
    };
    Line *first;
    Line *stop;
    Step begin() const { return {first}; }
    Step end() const { return {stop}; }
};
inline LineWalk lines_from(Line *first, Line *stop) { return {first == stop ? stop : first, stop}; }

// A chain of new lines that belongs to no buffer yet, built line by line.
struct LineChain {
    Line *first;
    Line *last;
    int32_t count;
};
void chain_append(LineChain *chain, Line *line);
Line *chain_last(Line *chain);

// Goes up by one with every change to the text of any line in a buffer and
// with every line that enters or leaves one: what is worked out from the
// text (how a line lays out on the screen) stays good while it is the same.
extern uint32_t text_generation;

// The last change made to one line's text where it stands: of the characters
// from start on, replaced gave way to added new ones.  It is what moved
// text_generation on last only while generation equals text_generation; a
// measure of the line made just before it can then be brought up to date
// from start on instead of being made anew.
struct TextEdit {
    const Line *line;
    int32_t start;
    int32_t replaced;
    int32_t added;
    uint32_t generation;
};
extern TextEdit last_text_edit;

// Takes the lines strictly between before and after out of the buffer and
// links chain (null: nothing) in their place; *taken gets the lines taken
// out as a chain of their own (null: none).  The one way lines enter and
// leave a buffer after it is made.  False, with nothing changed, when memory
// ran out (already reported).
bool splice_lines(Buffer *buffer, Line *before, Line *after, Line *chain, Line **taken);
// Makes sure that splicing `added` new lines between before and after will
// not run out of memory, for a caller that must not fail half-way; false
// when it would (reported).
bool splice_room(Buffer *buffer, Line *before, Line *after, int32_t added);
// The chain becomes the buffer's whole text and the old lines are freed;
// false, with the chain left to the caller, when memory ran out (reported).
bool replace_all_lines(Buffer *buffer, Line *chain);

// Buffers.
Buffer *new_buffer();
bool init_buffer(Buffer *buffer);
bool clear_buffer(Buffer *buffer);
void free_buffer(Buffer *buffer);
bool buffer_one_line(const Buffer *buffer);
uint32_t buffer_lines(const Buffer *buffer);
bool buffer_is_empty(const Buffer *buffer);

// Positions.  A step to the next or the previous character says where it
// went; a line's terminator counts as a place of its own.
enum CharStep {
    STEP_BUFFER_EDGE = -1, // at the buffer's first or last place: nothing moved
    STEP_IN_LINE = 0,      // to another character of the same line
    STEP_OTHER_LINE = 1,   // to the start of the next line or the end of the one before
    STEP_LINE_END = 2,     // forward onto the line's own terminator
};
CharStep next_char(Position *pos);
CharStep prev_char(Position *pos);
bool position_before(const Position *a, const Position *b);
void swap_positions(Position *a, Position *b);
int32_t set_cursor(Window *window, Line *line, int32_t index);

// Wide-string helpers: the standard wide functions work on wchar_t, which is
// 32 bits outside Windows, so the editor keeps its own for char16_t.
size_t wstr_len(const char16_t *s);
int wstr_cmp(const char16_t *a, const char16_t *b);
int wstr_ncmp(const char16_t *a, const char16_t *b, size_t n);
char16_t *wstr_copy(char16_t *dst, const char16_t *src);
const char16_t *wstr_chr(const char16_t *s, char16_t c);
const char16_t *wstr_rchr(const char16_t *s, char16_t c);
