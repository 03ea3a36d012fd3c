// The measures of lines in a window's rows, and the cache that keeps them.
//
// A measure belongs to one line record with one text block, made at one
// text generation under one set of layout rules; any of these changing
// makes it stale.  Lines leave a buffer (and may then be freed and their
// records reused) only through a change that moves the generation on, and
// lines in no buffer are measured only on their way into one (a change
// counting the rows of its new lines), which moves it on as well: a reused
// record can never meet a measure of its former text.
#include "display/layout.h"

#include "console/unicode.h"
#include "params/params.h"
#include "text/model.h"

LayoutCounts layout_counts = {0, 0};

namespace {

constexpr int32_t NUMBER_MARGIN = 8;
// A measured line keeps where its walk stood every MARK_SPAN characters, so
// that the cell of a character deep in a long line costs at most this much
// walking once the line is measured.
constexpr int32_t MARK_SPAN = 4096;
// Lines are kept in sets of SET_WAYS: a long line in view must not lose its
// measure to another line that happens to share its slot.
constexpr uint32_t SET_COUNT = 256;
constexpr uint32_t SET_WAYS = 4;

// Everything besides the text that decides where the cells fall.
struct LayoutRules {
    int32_t columns;
    int32_t margin;
    int32_t list;
    int32_t tabs;
    int32_t tabstop;
    int32_t cchars;
    uint32_t display;
};

// A walk along a line standing before the character at index.
struct LayoutStep {
    int32_t index;
    int32_t row;
    int32_t column;
    int32_t vcol;
};

struct Measure {
    const Line *line;
    const char16_t *text;
    uint32_t generation;
    uint32_t rules;
    uint32_t used; // when last looked up, to choose which of a set goes
    int32_t rows;
    int32_t length;
    CellSpot end;
    // Every character from here on takes one cell: where any of them lands is
    // reckoned from this step, with no walk and no marks.
    LayoutStep plain_from;
    LayoutStep *marks; // marks[k] stands before character (k + 1) * MARK_SPAN
    int32_t mark_count;
    int32_t mark_room;
};

Measure cache[SET_COUNT][SET_WAYS];
LayoutRules last_rules = {-1, 0, 0, 0, 0, 0, 0};
uint32_t rules_serial = 0;
uint32_t lookups = 0;

LayoutRules rules_of(const Window *w) {
    LayoutRules r;
    r.columns = w->columns > 0 ? static_cast<int32_t>(w->columns) : 1;
    r.margin = param_value(P_NUMBER) ? NUMBER_MARGIN : 0;
    if (r.margin > r.columns) r.margin = r.columns;
    r.list = param_value(P_LIST) != 0;
    r.tabs = param_value(P_TABS) != 0;
    r.tabstop = param_value(P_TABSTOP);
    r.cchars = param_value(P_CCHARS) != 0;
    r.display = char_display_generation;
    return r;
}

bool same_rules(const LayoutRules &a, const LayoutRules &b) {
    return a.columns == b.columns && a.margin == b.margin && a.list == b.list && a.tabs == b.tabs &&
           a.tabstop == b.tabstop && a.cchars == b.cchars && a.display == b.display;
}

// Rules are compared once per look-up and measures hold a serial number of
// the rules they were made under.
uint32_t serial_of(const LayoutRules &r) {
    if (!same_rules(r, last_rules)) {
        last_rules = r;
        ++rules_serial;
    }
    return rules_serial;
}

// Printable ASCII takes one cell under every character display.
bool plain(char16_t c) { return static_cast<char16_t>(c - 0x20) < 0x5F; }

LayoutStep line_start(const LayoutRules &r) { return LayoutStep{0, 0, r.margin, 0}; }

// n plain characters: each takes the next cell, a full row sending it to the
// first cell of the row below.
void step_plain(const LayoutRules &r, LayoutStep *s, int32_t n) {
    // None leaves the step as it is, even at the start of a line with no
    // margin, where no cell has been taken yet.
    if (n <= 0) return;
    int64_t cells = static_cast<int64_t>(s->row) * r.columns + s->column + n;
    int64_t row = (cells - 1) / r.columns;
    s->row = static_cast<int32_t>(row);
    s->column = static_cast<int32_t>(cells - row * r.columns);
    s->vcol += n;
    s->index += n;
}

// Wraps before a form that does not fit in the rest of the row.
void wrap_for(const LayoutRules &r, LayoutStep *s, int32_t width) {
    if (s->column > 0 && s->column + width > r.columns) {
        ++s->row;
        s->column = 0;
    }
}

void step_form(const LayoutRules &r, LayoutStep *s, int32_t width) {
    wrap_for(r, s, width);
    s->column += width;
    s->vcol += width;
    // Only a form wider than the whole window runs on into further rows.
    while (s->column > r.columns) {
        s->column -= r.columns;
        ++s->row;
    }
    ++s->index;
}

void add_mark(Measure *m, const LayoutStep &s) {
    if (m->mark_count == m->mark_room) {
        int32_t room = m->mark_room ? 2 * m->mark_room : 16;
        void *grown = heap_realloc(m->marks, sizeof(LayoutStep) * static_cast<size_t>(room));
        // Without room the measure keeps the marks it has; cells past them
        // are found by a longer walk.
        if (!grown) return;
        m->marks = static_cast<LayoutStep *>(grown);
        m->mark_room = room;
    }
    m->marks[m->mark_count++] = s;
}

// Walks from s up to the character at stop or the line's end, leaving marks
// in m (when given) at every multiple of MARK_SPAN and in *after_form (when
// given) the step after the last character that is not plain.
void walk(const LayoutRules &r, const char16_t *text, int32_t stop, LayoutStep *s, Measure *m,
          LayoutStep *after_form = nullptr) {
    while (s->index < stop) {
        int32_t i = s->index;
        if (m && i > 0 && i % MARK_SPAN == 0 && m->mark_count == i / MARK_SPAN - 1) add_mark(m, *s);
        int32_t span_end = i - i % MARK_SPAN + MARK_SPAN;
        int32_t limit = stop < span_end ? stop : span_end;
        int32_t k = i;
        // Four at a time; a character is read only once those before it
        // were plain, so the walk never reads past the terminator.
        while (k + 4 <= limit && plain(text[k]) && plain(text[k + 1]) && plain(text[k + 2]) && plain(text[k + 3]))
            k += 4;
        while (k < limit && plain(text[k])) ++k;
        if (k > i) {
            step_plain(r, s, k - i);
            continue;
        }
        char16_t c = text[i];
        if (c == 0) return;
        step_form(r, s, CharDisplay(c, nullptr, s->vcol));
        if (after_form) *after_form = *s;
    }
}

void forget_marks(Measure *m) {
    free_mem(m->marks);
    m->marks = nullptr;
    m->mark_count = m->mark_room = 0;
}

// The rows and the end cell, from the plain run that ends the line.
void close_measure(const LayoutRules &r, Measure *m) {
    LayoutStep s = m->plain_from;
    step_plain(r, &s, m->length - s.index);
    m->rows = s.row + 1;
    // The '$' of list mode wraps like a form of two cells; without it only
    // the cursor's cell past a full row falls onto the next row.
    if (s.column > 0 && s.column + (r.list ? 2 : 1) > r.columns) {
        ++s.row;
        s.column = 0;
        if (r.list) ++m->rows;
    }
    m->end = CellSpot{s.row, s.column, 1, s.vcol};
}

void measure_line(const LayoutRules &r, const Line *line, Measure *m) {
    forget_marks(m);
    LayoutStep s = line_start(r);
    m->plain_from = s;
    walk(r, line->text, INT32_MAX, &s, m, &m->plain_from);
    m->length = s.index;
    close_measure(r, m);
    ++layout_counts.lines;
    layout_counts.chars += m->length;
}

// The step before the character at index, where the measure knows it
// without a walk: from the plain run, or from the last mark at or before it.
LayoutStep known_step(const LayoutRules &r, const Measure &m, int32_t index) {
    LayoutStep s = m.plain_from;
    if (index >= s.index) {
        step_plain(r, &s, index - s.index);
        return s;
    }
    int32_t k = index / MARK_SPAN;
    if (k > m.mark_count) k = m.mark_count;
    return k > 0 ? m.marks[k - 1] : line_start(r);
}

// Marks at every multiple of MARK_SPAN up to index, those past the plain
// run's start reckoned from it, so that a walk from index on can go on
// leaving them.
void marks_up_to(const LayoutRules &r, Measure *m, int32_t index) {
    int32_t keep = index / MARK_SPAN;
    if (m->mark_count > keep) m->mark_count = keep;
    while (m->mark_count < keep) {
        int32_t at = (m->mark_count + 1) * MARK_SPAN;
        if (at < m->plain_from.index) return; // a mark that was never made: walks stay longer
        size_t before = static_cast<size_t>(m->mark_count);
        add_mark(m, known_step(r, *m, at));
        if (static_cast<size_t>(m->mark_count) == before) return;
    }
}

// The measure of the line as it was before edit, brought up to date: what
// lies before the edit is kept, the new characters are walked, and so is
// the rest when it is not all plain.  False when the measure does not
// match the edit, which is then measured anew.
bool update_measure(const LayoutRules &r, const Line *line, Measure *m, const TextEdit &e) {
    int32_t start = e.start;
    if (start < 0 || e.replaced < 0 || e.added < 0 || start + e.replaced > m->length) return false;
    int32_t length = m->length - e.replaced + e.added;
    // What followed the replaced characters follows the new ones: when it
    // was all plain, the walk stops at the end of what is new.
    bool plain_rest = m->plain_from.index <= start + e.replaced;
    LayoutStep s = known_step(r, *m, start);
    marks_up_to(r, m, s.index);
    LayoutStep after = m->plain_from.index <= s.index ? m->plain_from : s;
    int32_t from = s.index;
    int32_t stop = plain_rest ? start + e.added : INT32_MAX;
    walk(r, line->text, stop, &s, m, &after);
    layout_counts.chars += s.index - from;
    if (s.index != (plain_rest ? stop : length) || line->text[length] != 0) return false;
    m->plain_from = after;
    m->length = length;
    close_measure(r, m);
    return true;
}

bool fresh(const Measure &m, const Line *line, uint32_t rules) {
    return m.line == line && m.text == line->text && m.generation == text_generation && m.rules == rules;
}

// A measure made just before the last change, when that change was made to
// one line's text in place: no line has left the buffer since, so the
// record is still the line measured.  Another line's change leaves it as it
// is; a change of its own line is walked from where the change begins.
bool brought_up_to_date(const LayoutRules &r, const Line *line, Measure *m, uint32_t rules) {
    const TextEdit &e = last_text_edit;
    if (m->line != line || m->rules != rules || e.generation != text_generation || m->generation + 1 != e.generation)
        return false;
    if (e.line != line) {
        if (m->text != line->text) return false;
    } else if (!update_measure(r, line, m, e)) {
        m->line = nullptr; // half brought up to date: of no use to anyone
        return false;
    }
    m->text = line->text;
    m->generation = text_generation;
    return true;
}

Measure *set_of(const Line *line) {
    uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(line)) * 0x9E3779B97F4A7C15ull;
    return cache[(key >> 40) % SET_COUNT];
}

// The line's measure under the window's rules, measured now when none of
// the set holds a fresh one.
Measure *measure_of(Window *w, const Line *line, LayoutRules *rules) {
    *rules = rules_of(w);
    uint32_t serial = serial_of(*rules);
    Measure *set = set_of(line);
    Measure *oldest = &set[0];
    ++lookups;
    for (uint32_t k = 0; k < SET_WAYS; ++k) {
        if (fresh(set[k], line, serial) || brought_up_to_date(*rules, line, &set[k], serial)) {
            set[k].used = lookups;
            return &set[k];
        }
        if (lookups - set[k].used > lookups - oldest->used) oldest = &set[k];
    }
    measure_line(*rules, line, oldest);
    oldest->line = line;
    oldest->text = line->text;
    oldest->generation = text_generation;
    oldest->rules = serial;
    oldest->used = lookups;
    return oldest;
}

CellSpot cell_of(const LayoutRules &r, const Measure &m, const char16_t *text, int32_t index) {
    if (index >= m.length) return m.end;
    LayoutStep s = known_step(r, m, index);
    int32_t from = s.index;
    walk(r, text, index, &s, nullptr);
    layout_counts.chars += index - from;
    int32_t width = CharDisplay(text[index], nullptr, s.vcol);
    wrap_for(r, &s, width);
    return CellSpot{s.row, s.column, width, s.vcol};
}

} // namespace

void reset_layout_cache() {
    for (auto &set : cache)
        for (Measure &m : set) {
            forget_marks(&m);
            m = Measure{};
        }
    last_rules = {-1, 0, 0, 0, 0, 0, 0};
}

// The walk must agree cell for cell with the screen update's row building,
// or the cursor and the scrolling would aim at rows the line does not take.
int line_layout(Window *window, const Line *line, int32_t index, CellSpot *spot) {
    LayoutRules rules;
    Measure *m = measure_of(window, line, &rules);
    if (spot && index >= 0) *spot = cell_of(rules, *m, line->text, index);
    return m->rows;
}

LayoutPoint layout_point_before_row(Window *window, const Line *line, int32_t row) {
    LayoutRules rules;
    Measure *m = measure_of(window, line, &rules);
    LayoutStep s = line_start(rules);
    if (row > 0 && m->plain_from.row < row) {
        // The last plain character of row - 1, or the line's end before it.
        s = m->plain_from;
        int64_t cells = static_cast<int64_t>(s.row) * rules.columns + s.column;
        int64_t n = static_cast<int64_t>(row) * rules.columns - cells;
        int64_t rest = m->length - s.index;
        step_plain(rules, &s, static_cast<int32_t>(n < rest ? n : rest));
    } else if (row > 0) {
        // Marks stand in rows that never go down as the index goes up.
        int32_t lo = 0, hi = m->mark_count;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            if (m->marks[mid].row < row)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0) s = m->marks[lo - 1];
    }
    return LayoutPoint{s.index, s.row, s.column, s.vcol};
}

int line_rows(Window *window, Line *line) { return line_layout(window, line, -1, nullptr); }

int rows_between(Window *window, Line *a, Line *b) {
    if (line_before(b, a)) {
        Line *t = a;
        a = b;
        b = t;
    }
    int limit = 2 * static_cast<int>(window->rows);
    int sum = 0;
    for (Line *l = a; l && l != b && sum < limit; l = line_next(l)) sum += line_rows(window, l);
    return sum;
}
