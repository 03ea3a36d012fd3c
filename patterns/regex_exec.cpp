// The matcher: a backtracking interpreter of the compiled node program.

#include <cwctype>

#include "core/input.h"
#include "params/params.h"
#include "patterns/regex.h"
#include "text/model.h"

namespace {

// A nested repetition over a long line can backtrack exponentially, and a
// complex repetition recurses once per iteration; past these bounds a match
// is given up rather than freezing or overflowing the stack.
constexpr uint64_t STEP_BUDGET = 5000000;
// A match that runs long asks after a stop between these many steps.
constexpr uint64_t LOOK_STEPS = 4096;
#ifdef _WIN32
constexpr int DEPTH_LIMIT = 3000; // the main thread has a 1 MiB stack there
#else
constexpr int DEPTH_LIMIT = 20000;
#endif

struct Matcher {
    RegexProgram *program;
    const char16_t *input;
    const char16_t *line_start; // null when the subject does not begin a line
    bool fold;
    bool abandoned;
    bool stopped; // by an interrupt, not for its size
    int depth;
    uint64_t steps;
    uint64_t next_look;
};

char16_t fold_case(const Matcher *m, char16_t c) {
    // Folding goes to upper case. A letter whose upper case does not fit one 16-bit unit stays as
    // it is.
    if (!m->fold || !std::iswlower(static_cast<wint_t>(c))) return c;
    auto upper = static_cast<uint32_t>(std::towupper(static_cast<wint_t>(c)));
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

bool is_word_char(char16_t c) {
    wint_t w = static_cast<wint_t>(c);
    return c == u'_' || std::iswalnum(w) || std::iswalpha(w) || std::iswupper(w) || std::iswlower(w) ||
           std::iswdigit(w);
}

bool in_set(const char16_t *members, char16_t c) { return c != 0 && wstr_chr(members, c) != nullptr; }

const char16_t *next_node(const char16_t *node) {
    unsigned distance = ((node[1] & 0xFFu) << 8) | (node[2] & 0xFFu);
    if (distance == 0) return nullptr;
    return node[0] == NodeLoopBack ? node - distance : node + distance;
}

bool spend(Matcher *m, uint64_t steps) {
    m->steps += steps;
    if (m->steps > STEP_BUDGET) {
        m->abandoned = true;
    } else if (m->steps >= m->next_look) {
        m->next_look = m->steps + LOOK_STEPS;
        if (interrupt_requested()) m->abandoned = m->stopped = true;
    }
    return !m->abandoned;
}

// Compares the literal's characters with the input, both folded.
bool literal_here(const Matcher *m, const char16_t *literal, size_t length) {
    // The subject may be shorter than the literal: its terminator differs from each literal
    // character, so the loop ends there.
    for (size_t i = 0; i < length; i++)
        if (fold_case(m, literal[i]) != fold_case(m, m->input[i])) return false;
    return true;
}

// How many characters from the input on the simple node matches in a row.
size_t repeat_count(Matcher *m, const char16_t *node) {
    const char16_t *operand = node + 3;
    const char16_t *p = m->input;
    switch (node[0]) {
    case NodeAnyChar: p += wstr_len(p); break;
    case NodeInSet:
        while (in_set(operand, *p)) p++;
        break;
    case NodeNotInSet:
        while (*p && !in_set(operand, *p)) p++;
        break;
    // Comparing with one character is enough, because the compiler puts only one-character
    // literals under a simple repeat.
    case NodeLiteral: {
        char16_t c = fold_case(m, operand[0]);
        while (*p && fold_case(m, *p) == c) p++;
        break;
    }
    default: regex_error(u"Internal foulup"); return 0;
    }
    size_t count = static_cast<size_t>(p - m->input);
    // Characters scanned count as steps, so long runs rescanned from many start positions use up
    // the budget too.
    spend(m, count);
    return count;
}

bool run(Matcher *m, const char16_t *node);

// Takes as many characters as possible, then gives them back one at a time until the rest of the
// pattern matches.
bool run_repeat(Matcher *m, const char16_t *node, const char16_t *next) {
    // If a literal follows, positions where its first character is absent are skipped without a
    // recursive run. With "a*ab" on "aaab" the count starts at 3, where "b" is not "a"; at 2 the
    // literal fits and the match succeeds.
    char16_t look = next && next[0] == NodeLiteral ? fold_case(m, next[3]) : 0;
    size_t minimum = node[0] == NodeStar ? 0 : 1;
    const char16_t *start = m->input;
    size_t count = repeat_count(m, node + 3);
    m->input = start + count;
    while (count >= minimum && !m->abandoned) {
        if (!look || fold_case(m, *m->input) == look) {
            if (run(m, next)) return true;
        }
        // With a minimum of 0 the loop condition holds for each unsigned count, so stopping here
        // keeps the count from wrapping below zero.
        if (count == 0) break;
        count--;
        m->input = start + count;
    }
    return false;
}

bool run_alternatives(Matcher *m, const char16_t *node) {
    do {
        const char16_t *save = m->input;
        // The end of an operand is linked onward past the alternatives, so this run covers the
        // branch and the whole rest of the pattern. A branch that fits but spoils what follows is
        // thus given up for the next one.
        if (run(m, node + 3)) return true;
        if (m->abandoned) return false;
        m->input = save;
        node = next_node(node);
    } while (node && node[0] == NodeAlternative);
    return false;
}

// Group bounds are written on the way back, and only while still unset, so
// the innermost successful path (a repetition's final iteration) wins.
bool run_group(Matcher *m, const char16_t *node, const char16_t *next) {
    const char16_t *save = m->input;
    if (!run(m, next)) return false;
    // This relies on the kinds of opening groups being numbered below those of closing groups.
    bool open = node[0] < NodeCloseGroup;
    int n = node[0] - (open ? NodeOpenGroup : NodeCloseGroup);
    const char16_t **slot = open ? &m->program->match_starts[n] : &m->program->match_ends[n];
    // With "(.)+" on "ab" the iteration at "b" returns first and sets group 1; the one at "a" then
    // finds the slot taken.
    if (!*slot) *slot = save;
    return true;
}

bool advance(Matcher *m) {
    m->input++;
    return true;
}

// Where line_start is null, the unit before the subject is read even at its first character. A
// caller that says the subject does not begin a line must therefore pass a pointer into a longer
// text.
bool word_before(const Matcher *m) { return m->input != m->line_start && is_word_char(m->input[-1]); }

// One node that consumes nothing or one step of input; false stops the walk.
bool step(Matcher *m, const char16_t *node) {
    char16_t c = *m->input;
    switch (node[0]) {
    // With a null line_start this fails at each position, so "^" cannot match in the middle of a
    // line.
    case NodeLineStart: return m->input == m->line_start;
    case NodeLineEnd: return c == 0;
    case NodeLoopBack:
    case NodeEmpty: return true;
    case NodeAnyChar: return c != 0 && advance(m);
    case NodeInSet: return in_set(node + 3, c) && advance(m);
    case NodeNotInSet: return c != 0 && !in_set(node + 3, c) && advance(m);
    case NodeLiteral: {
        if (fold_case(m, node[3]) != fold_case(m, c)) return false;
        // The unit after the first character is either the second one or the terminator, which
        // spares one-character literals the length count.
        size_t length = node[4] ? wstr_len(node + 3) : 1;
        if (length > 1 && !literal_here(m, node + 3, length)) return false;
        m->input += length;
        return true;
    }
    case NodeWordStart: return c != 0 && is_word_char(c) && !word_before(m);
    // The end of the subject also ends a word.
    case NodeWordEnd: return (c == 0 || !is_word_char(c)) && word_before(m);
    default: regex_error(u"Memory corruption"); return false;
    }
}

// Follows links in a loop and recurses, through run, only where a choice or a group needs the
// outcome of the rest. Success means NodeEnd was reached, with input standing just after the
// match.
bool walk(Matcher *m, const char16_t *node) {
    while (node) {
        if (!spend(m, 1)) return false;
        const char16_t *next = next_node(node);
        char16_t kind = node[0];
        if (kind == NodeEnd) return true;
        if (kind == NodeAlternative) {
            // A lone alternative offers no choice, so the walk enters its operand directly and
            // saves a level of depth.
            if (next && next[0] == NodeAlternative) return run_alternatives(m, node);
            next = node + 3;
        } else if (kind == NodeStar || kind == NodePlus) {
            return run_repeat(m, node, next);
        } else if ((kind > NodeOpenGroup && kind <= NodeOpenGroup + 9) ||
                   (kind > NodeCloseGroup && kind <= NodeCloseGroup + 9)) {
            return run_group(m, node, next);
        } else if (!step(m, node)) {
            return false;
        }
        node = next;
    }
    regex_error(u"Corrupted pointers");
    return false;
}

bool run(Matcher *m, const char16_t *node) {
    // Reaching the limit gives up the whole match, not just this path; otherwise the callers would
    // go on trying other branches at full depth.
    if (m->depth >= DEPTH_LIMIT) m->abandoned = true;
    if (m->abandoned) return false;
    m->depth++;
    bool matched = walk(m, node);
    m->depth--;
    return matched;
}

bool attempt(Matcher *m, const char16_t *at) {
    RegexProgram *program = m->program;
    // run_group fills only empty slots, so bounds left from an earlier match would survive without
    // this.
    for (int i = 0; i < 10; i++) program->match_starts[i] = program->match_ends[i] = nullptr;
    m->input = at;
    if (!run(m, regex_code(program) + 1)) return false;
    program->match_starts[0] = at;
    program->match_ends[0] = m->input;
    return true;
}

// The next place from s where the first character could match; null at the
// end.  Without case folding it is a plain search.
const char16_t *next_first(const Matcher *m, const char16_t *s, char16_t first) {
    if (!m->fold) {
        while (*s && *s != first) s++;
    } else {
        while (*s && fold_case(m, *s) != first) s++;
    }
    return *s ? s : nullptr;
}

bool contains_required(const Matcher *m, const char16_t *subject) {
    const RegexProgram *program = m->program;
    char16_t first = fold_case(m, program->required[0]);
    for (const char16_t *s = next_first(m, subject, first); s; s = next_first(m, s + 1, first)) {
        size_t i = 0;
        while (i < program->required_length && fold_case(m, s[i]) == fold_case(m, program->required[i])) i++;
        if (i == program->required_length) return true;
    }
    return false;
}

bool search_from(Matcher *m, const char16_t *subject) {
    const RegexProgram *program = m->program;
    if (program->anchored) return attempt(m, subject);
    if (program->first_char) {
        char16_t first = fold_case(m, program->first_char);
        for (const char16_t *s = next_first(m, subject, first); s && !m->abandoned; s = next_first(m, s + 1, first))
            if (attempt(m, s)) return true;
        return false;
    }
    for (const char16_t *s = subject; !m->abandoned; s++) {
        if (attempt(m, s)) return true;
        if (!*s) break;
    }
    return false;
}

} // namespace

bool regex_exec(RegexProgram *program, const char16_t *subject, bool at_line_start) {
    if (!program || !subject) {
        regex_error(u"NULL parameter");
        return false;
    }
    if (regex_code(program)[0] != REGEX_SIGNATURE) {
        regex_error(u"Corrupted program");
        return false;
    }
    if (interrupted) return false;
    Matcher m{program, subject,   at_line_start ? subject : nullptr, param_value(P_IGNORECASE) != 0, false, false, 0,
              0,       LOOK_STEPS};
    if (program->required && !contains_required(&m, subject)) return false;
    if (search_from(&m, subject)) return true;
    if (m.abandoned && !m.stopped) regex_error(u"Pattern too complex for this line: match abandoned");
    return false;
}
