// The regular-expression engine: a compiler from the internal pattern syntax
// to a small node program, and a backtracking matcher that runs it.
#pragma once

#include <cstdint>

struct GrowString;

// Unit 0 of every program; a program without it is refused.
constexpr char16_t REGEX_SIGNATURE = 156;

// Node kinds.  A node is three units (kind, link high 8 bits, link low 8
// bits) followed, for literals and sets only, by a 0-terminated operand.
enum RegexNode : char16_t {
    NodeEnd = 0,
    NodeLineStart = 1,
    NodeLineEnd = 2,
    NodeAnyChar = 3,
    NodeInSet = 4,
    NodeNotInSet = 5,
    NodeAlternative = 6,
    NodeLoopBack = 7,
    NodeLiteral = 8,
    NodeEmpty = 9,
    NodeStar = 10,
    NodePlus = 11,
    NodeOpenGroup = 20,  // + group number 1..9
    NodeCloseGroup = 30, // + group number 1..9
    NodeWordStart = 64,
    NodeWordEnd = 65,
};

// One block from alloc_mem: free it with free_mem.  The node program follows
// the record in the same block (see regex_code).
struct RegexProgram {
    // Entry 0 is the whole match, 1..9 the groups; null when a group took no
    // part.  Each end points just past the last character of its match.
    const char16_t *match_starts[10];
    const char16_t *match_ends[10];
    char16_t first_char;      // every match begins with it, or 0
    uint16_t anchored;        // non-zero: matches only at a line start
    const char16_t *required; // a literal every match contains, or null
    uint32_t required_length;
};

inline char16_t *regex_code(RegexProgram *program) { return reinterpret_cast<char16_t *>(program + 1); }
inline const char16_t *regex_code(const RegexProgram *program) {
    return reinterpret_cast<const char16_t *>(program + 1);
}

// Answers null after reporting the failure through regex_error.
RegexProgram *regex_compile(const char16_t *pattern);

// Matches anywhere in subject.  at_line_start says that subject is the start
// of a line (so "^" may match there and no character precedes it); without
// it subject must lie inside a line, as the word tests read the character
// before it.  On success match_starts/ends of program hold the match and its
// groups.  A pattern that would take too long on this subject gives false
// after a message through regex_error.
bool regex_exec(RegexProgram *program, const char16_t *subject, bool at_line_start);

// Appends the expansion of template_text for the program's last match:
// "&" and "\0" the whole match, "\1".."\9" the groups, "\c" the character c.
void regsubst(const RegexProgram *program, const char16_t *template_text, GrowString *output);

// The one reporting routine for pattern and search errors: shown only while
// MS_PATTERN_ERRORS is set, and after it neither that bit nor MS_NO_MATCH
// is, so a command shows at most one such message.
void regex_error(const char16_t *message);
