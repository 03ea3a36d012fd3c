// The pattern compiler: a recursive-descent parser run twice, first only
// counting units so the program is allocated once at its exact size, then
// emitting for real.

#include <cstddef>
#include <cstring>

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "patterns/regex.h"
#include "text/model.h"

namespace {

constexpr unsigned HAS_WIDTH = 1;     // always consumes at least one character
constexpr unsigned SIMPLE = 2;        // one character-consuming node, no alternatives
constexpr unsigned STARTS_REPEAT = 4; // is, or begins with, a "*" or "?" piece
// A link keeps its distance in the low bytes of two units, so at most 65535 fits. With programs
// held to this size, no distance between two nodes can overflow it.
constexpr uint64_t MAX_UNITS = 32766;

// Nodes are named by their unit offset in the program; NONE is a failure.
using Ref = int64_t;
// Real refs cannot collide with this: offsets start at 0, and the running size handed out while
// counting is positive.
constexpr Ref NONE = -1;

// The state of one pass. Both passes run the same parsing code, so each construct must add as many
// units to size as it later writes through emit; otherwise the block is the wrong size.
struct Parser {
    const char16_t *at;
    // The number the next group gets. It starts at 1 because slot 0 holds the bounds of the whole
    // match.
    int groups;
    uint64_t size;  // units counted in pass one
    char16_t *code; // null while counting
    uint32_t emit;  // next unit to write
};

// The zero test is needed because strchr also finds the terminator. The range test keeps the cast
// from cutting a wide character down to a metacharacter: U+0124 would become 0x24, which is "$".
bool is_meta(char16_t c) { return c != 0 && c < 128 && std::strchr("^$.[()|?+*\\", static_cast<char>(c)); }
bool is_repeat(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

Ref fail(const char16_t *message) {
    regex_error(message);
    return NONE;
}

// A node is its kind followed by two link units, high byte first; an operand starts at node + 3. A
// zero link ends a chain. While counting, the result is just some value other than NONE, and the
// linking helpers ignore it.
Ref emit_node(Parser *p, char16_t kind) {
    if (!p->code) {
        p->size += 3;
        return static_cast<Ref>(p->size);
    }
    Ref at = p->emit;
    p->code[p->emit++] = kind;
    p->code[p->emit++] = 0;
    p->code[p->emit++] = 0;
    return at;
}

void emit_char(Parser *p, char16_t c) {
    if (!p->code)
        p->size++;
    else
        p->code[p->emit++] = c;
}

// Moves what was emitted from the node at operand on, so that a new node can
// take its place and have it as operand.
void insert_node(Parser *p, char16_t kind, Ref operand) {
    if (!p->code) {
        p->size += 3;
        return;
    }
    char16_t *at = p->code + operand;
    // The ranges overlap, hence memmove. Links are relative distances, so those inside the moved
    // part stay right, and a link that led to the old node now reaches the new one at the same
    // offset.
    std::memmove(at + 3, at, (p->emit - operand) * sizeof(char16_t));
    p->emit += 3;
    at[0] = kind;
    at[1] = 0;
    at[2] = 0;
}

// A distance of 300 is stored as 1 and 44, and 1 * 256 + 44 gives it back.
uint32_t link_of(const char16_t *code, Ref node) { return ((code[node + 1] & 0xFFu) << 8) | (code[node + 2] & 0xFFu); }

// Distances are stored unsigned; the kind of the node gives the direction, and NodeLoopBack is the
// one kind that points backwards.
Ref next_of(const char16_t *code, Ref node) {
    uint32_t distance = link_of(code, node);
    if (distance == 0) return NONE;
    return code[node] == NodeLoopBack ? node - distance : node + distance;
}

// Links the last node of the chain starting at node to target.
void set_tail(Parser *p, Ref node, Ref target) {
    if (!p->code) return;
    Ref last = node;
    // This walk needs a chain that ends. Once a loop back has been linked to a node of its own
    // chain, following that chain again would not stop.
    for (Ref n = next_of(p->code, last); n != NONE; n = next_of(p->code, n)) last = n;
    Ref distance = p->code[last] == NodeLoopBack ? last - target : target - last;
    p->code[last + 1] = static_cast<char16_t>((distance >> 8) & 0xFF);
    p->code[last + 2] = static_cast<char16_t>(distance & 0xFF);
}

// The same for the operand chain of an alternative; other nodes are left be.
void set_operand_tail(Parser *p, Ref node, Ref target) {
    if (!p->code || p->code[node] != NodeAlternative) return;
    set_tail(p, node + 3, target);
}

Ref parse_expression(Parser *p, bool group, unsigned *flags);

// A set becomes a node followed by its members written out one by one as a zero-terminated string,
// with ranges expanded, so the matcher needs just a character lookup.
Ref parse_set(Parser *p) {
    Ref node = emit_node(p, NodeInSet);
    if (*p->at == u'^') {
        if (p->code) p->code[node] = NodeNotInSet;
        p->at++;
    }
    // Directly after the opening (and "^"), "]" and "-" are plain members, so "[]a]" holds "]" and
    // "a".
    if (*p->at == u']' || *p->at == u'-') emit_char(p, *p->at++);
    while (*p->at && *p->at != u']') {
        if (*p->at != u'-') {
            emit_char(p, *p->at++);
            continue;
        }
        p->at++;
        // A "-" before the closing bracket stands for itself. At the end of the pattern the loop
        // stops too, and the missing bracket is reported below.
        if (*p->at == u']' || *p->at == 0) {
            emit_char(p, u'-');
            continue;
        }
        // The lower bound was already emitted as an ordinary member before the "-" was seen, so
        // just the rest is added: for "a-e" that is b, c, d and e, or to - from = 4 units. The
        // loop counter is 32 bits wide because a 16-bit one would wrap at 0xFFFF and not end.
        uint32_t from = p->at[-2], to = *p->at;
        if (to < from) return fail(u"Invalid [] range");
        if (!p->code)
            p->size += to - from;
        else
            for (uint32_t c = from + 1; c <= to; c++) emit_char(p, static_cast<char16_t>(c));
        p->at++;
    }
    emit_char(p, 0);
    if (*p->at != u']') return fail(u"Unmatched []");
    p->at++;
    return node;
}

Ref parse_literal_run(Parser *p, unsigned *flags) {
    size_t length = 0;
    while (p->at[length] && !is_meta(p->at[length])) length++;
    if (length == 0) return fail(u"Internal disaster");
    // A repeat binds to the last character alone, so that one is given back: "abc*" yields the
    // literal "ab" here, and "c" becomes the next atom with the star on it.
    if (length > 1 && is_repeat(p->at[length])) length--;
    *flags |= HAS_WIDTH;
    // A longer literal must not be called simple, since repeat_count compares with the first
    // character of its operand.
    if (length == 1) *flags |= SIMPLE;
    Ref node = emit_node(p, NodeLiteral);
    while (length--) emit_char(p, *p->at++);
    emit_char(p, 0);
    return node;
}

Ref parse_atom(Parser *p, unsigned *flags) {
    *flags = 0;
    char16_t c = *p->at++;
    switch (c) {
    case u'^': return emit_node(p, NodeLineStart);
    case u'$': return emit_node(p, NodeLineEnd);
    case u'.': *flags |= HAS_WIDTH | SIMPLE; return emit_node(p, NodeAnyChar);
    case u'[': *flags |= HAS_WIDTH | SIMPLE; return parse_set(p);
    case u'(': {
        unsigned inner = 0;
        Ref node = parse_expression(p, true, &inner);
        *flags |= inner & (HAS_WIDTH | STARTS_REPEAT);
        return node;
    }
    // parse_alternative stops in front of these characters, so this case is a guard against a
    // caller that does not.
    case 0:
    case u'|':
    case u')': p->at--; return fail(u"Internal urp");
    case u'?':
    case u'+':
    case u'*': return fail(u"?+* follows nothing");
    case u'\\': {
        if (*p->at == 0) return fail(u"Trailing \\");
        char16_t escaped = *p->at++;
        if (escaped == u'<') return emit_node(p, NodeWordStart);
        if (escaped == u'>') return emit_node(p, NodeWordEnd);
        Ref node = emit_node(p, NodeLiteral);
        emit_char(p, escaped);
        emit_char(p, 0);
        *flags |= HAS_WIDTH | SIMPLE;
        return node;
    }
    // The character read ahead is put back, because it is the first one of the run.
    default: p->at--; return parse_literal_run(p, flags);
    }
}

// A simple atom is wrapped in one node that the matcher counts through in a loop. Other atoms are
// built from alternatives, with a final NodeEmpty as the exit to which the next piece is linked.
void emit_repeat(Parser *p, char16_t op, bool simple, Ref atom) {
    if (op == u'*' && simple) {
        insert_node(p, NodeStar, atom);
    } else if (op == u'*') {
        insert_node(p, NodeAlternative, atom);
        // For x* the chain becomes: an alternative holding x and a loop back to that alternative,
        // then an alternative holding NodeEmpty. The loop back must be hung on x before it gets
        // its own target, since set_operand_tail finds it by walking from x.
        set_operand_tail(p, atom, emit_node(p, NodeLoopBack));
        set_operand_tail(p, atom, atom);
        set_tail(p, atom, emit_node(p, NodeAlternative));
        set_tail(p, atom, emit_node(p, NodeEmpty));
    } else if (op == u'+' && simple) {
        insert_node(p, NodePlus, atom);
    } else if (op == u'+') {
        // For x+ the atom stays first, which forces one pass through it. The alternative after it
        // holds the loop back as operand, and its sibling holds the exit.
        Ref again = emit_node(p, NodeAlternative);
        set_tail(p, atom, again);
        set_tail(p, emit_node(p, NodeLoopBack), atom);
        set_tail(p, again, emit_node(p, NodeAlternative));
        set_tail(p, atom, emit_node(p, NodeEmpty));
    } else {
        insert_node(p, NodeAlternative, atom);
        set_tail(p, atom, emit_node(p, NodeAlternative));
        Ref empty = emit_node(p, NodeEmpty);
        set_tail(p, atom, empty);
        // Taking x and skipping it meet at the same NodeEmpty, so whatever follows is linked once.
        set_operand_tail(p, atom, empty);
    }
}

Ref parse_piece(Parser *p, unsigned *flags) {
    unsigned atom_flags = 0;
    Ref atom = parse_atom(p, &atom_flags);
    if (atom == NONE) return NONE;
    char16_t op = *p->at;
    if (!is_repeat(op)) {
        *flags = atom_flags;
        return atom;
    }
    // Looping over an operand that can match nothing would repeat without moving on, so "(a*)*" is
    // refused. "?" runs its operand at most once and may have such a one.
    if (!(atom_flags & HAS_WIDTH) && op != u'?') return fail(u"*+ operand could be empty");
    *flags = op == u'+' ? HAS_WIDTH : STARTS_REPEAT;
    emit_repeat(p, op, atom_flags & SIMPLE, atom);
    p->at++;
    if (is_repeat(*p->at)) return fail(u"Nested *?+");
    return atom;
}

Ref parse_alternative(Parser *p, unsigned *flags) {
    *flags = 0;
    Ref head = emit_node(p, NodeAlternative);
    Ref chain = NONE;
    while (*p->at && *p->at != u'|' && *p->at != u')') {
        unsigned piece_flags = 0;
        Ref piece = parse_piece(p, &piece_flags);
        if (piece == NONE) return NONE;
        *flags |= piece_flags & HAS_WIDTH;
        // The first piece is not linked from head: it lies right behind it as its operand, while
        // the link of head is kept for the next alternative.
        if (chain == NONE)
            *flags |= piece_flags & STARTS_REPEAT;
        else
            set_tail(p, chain, piece);
        chain = piece;
    }
    // An empty branch, as in "a|", still needs a node to be its operand.
    if (chain == NONE) emit_node(p, NodeEmpty);
    return head;
}

Ref parse_expression(Parser *p, bool group, unsigned *flags) {
    *flags = HAS_WIDTH;
    int number = 0;
    Ref head = NONE;
    if (group) {
        // Groups are numbered 1 to 9, matching the ten slots for bounds, of which slot 0 is taken.
        if (p->groups >= 10) return fail(u"Too many ()");
        number = p->groups++;
        head = emit_node(p, static_cast<char16_t>(NodeOpenGroup + number));
    }
    for (bool first = true; first || *p->at == u'|'; first = false) {
        if (!first) p->at++;
        unsigned alt_flags = 0;
        Ref alt = parse_alternative(p, &alt_flags);
        if (alt == NONE) return NONE;
        if (head == NONE)
            head = alt;
        else
            set_tail(p, head, alt);
        // The whole has width only if each alternative has; one that can be empty clears the flag.
        if (!(alt_flags & HAS_WIDTH)) *flags &= ~HAS_WIDTH;
        *flags |= alt_flags & STARTS_REPEAT;
    }
    Ref close = emit_node(p, static_cast<char16_t>(group ? NodeCloseGroup + number : NodeEnd));
    set_tail(p, head, close);
    // The link of an alternative leads to its sibling, so the end of each branch has to be joined
    // to the closing node separately. Without this a branch would run out of links before the rest
    // of the pattern.
    if (p->code)
        for (Ref n = head; n != NONE; n = next_of(p->code, n)) set_operand_tail(p, n, close);
    if (group) {
        if (*p->at++ != u')') return fail(u"Unmatched ()");
    } else if (*p->at) {
        return fail(*p->at == u')' ? u"Unmatched ()" : u"Junk on end");
    }
    return head;
}

// Lets the matcher skip hopeless start positions.
void find_hints(RegexProgram *program, unsigned flags) {
    const char16_t *code = regex_code(program);
    Ref first = 1;
    // Unit 0 is the signature, so the first node is at 1. Hints hold only when the first
    // alternative is followed directly by the end; with "ab|cd" neither branch is certain.
    if (code[next_of(code, first)] != NodeEnd) return;
    Ref node = first + 3;
    if (code[node] == NodeLiteral)
        program->first_char = code[node + 3];
    else if (code[node] == NodeLineStart)
        program->anchored = 1;
    if (!(flags & STARTS_REPEAT)) return;
    // This follows the top-level chain without entering operands, so a literal found here must
    // occur in each match. The longest is kept, and the later one among equals: "x*ab.cd" gives
    // "cd".
    for (; node != NONE; node = next_of(code, node)) {
        if (code[node] != NodeLiteral) continue;
        size_t length = wstr_len(code + node + 3);
        if (length < program->required_length) continue;
        // This points into the program's own units, so it lives exactly as long as the block does.
        program->required = code + node + 3;
        program->required_length = static_cast<uint32_t>(length);
    }
}

} // namespace

void regex_error(const char16_t *message) {
    // After a stop the one message is "Interrupted": a search cut short
    // found nothing, but was not shown to have nothing to find.
    if ((message_state & MS_PATTERN_ERRORS) && !interrupted) show_error(current_window, u"%s", message);
    message_state &= ~(MS_PATTERN_ERRORS | MS_NO_MATCH);
}

RegexProgram *regex_compile(const char16_t *pattern) {
    if (!pattern) {
        fail(u"NULL argument");
        return nullptr;
    }
    Parser p{pattern, 1, 0, nullptr, 0};
    unsigned flags = 0;
    // The signature is counted here and written in the second pass, so that both passes agree on
    // the size.
    emit_char(&p, REGEX_SIGNATURE);
    if (parse_expression(&p, false, &flags) == NONE) return nullptr;
    if (p.size > MAX_UNITS) {
        fail(u"Regular expression too big");
        return nullptr;
    }
    auto *program = static_cast<RegexProgram *>(alloc_mem(sizeof(RegexProgram) + p.size * sizeof(char16_t)));
    if (!program) return nullptr;
    // Cleared hints mean "none known" to the matcher. The units need no clearing, as the second
    // pass writes them all.
    std::memset(program, 0, sizeof(RegexProgram));
    // The group counter and the text position must start over as well, or the second pass would
    // number groups differently.
    p = Parser{pattern, 1, 0, regex_code(program), 0};
    emit_char(&p, REGEX_SIGNATURE);
    if (parse_expression(&p, false, &flags) == NONE) {
        free_mem(program);
        return nullptr;
    }
    find_hints(program, flags);
    return program;
}
