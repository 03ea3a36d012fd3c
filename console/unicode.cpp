// Display forms and widths of 16-bit characters.  Printable ASCII, control
// characters, DEL and tabs are fixed; everything else is measured once on the
// console itself and remembered for the rest of the run.
#include "console/unicode.h"

#include "params/params.h"

namespace {

// Finds what to draw for a character and how many columns that takes. UnicodeInit has to run
// first: it seeds width_table with the fixed classes and prepares the probe. CharDisplay then
// looks a character up, measures it if its class is still unknown, and picks a form by class;
// positive entries are widths, negative ones special forms. The forms live in shared static
// buffers, so a caller must use one before asking for the next.
constexpr int8_t CLASS_UNKNOWN = 0;
constexpr int8_t CLASS_CONTROL = -1;
constexpr int8_t CLASS_TAB = -2;
constexpr int8_t CLASS_DEL = -3;
constexpr int8_t CLASS_UNSHOWABLE = -4;

int8_t width_table[65536];
char16_t one_form[1];
char16_t wide_forms[3][4]; // 2, 3 and 4 columns: the character and its fillers
char16_t caret_form[2] = {u'^', 0};
char16_t hex_form[5] = {u'\\'};
char16_t tab_blanks[32];

// What "cchars" shows for the control characters 0..31 and DEL: the glyphs
// the Windows console draws for them (those of code page 437), never the
// characters themselves, which a terminal would obey (an escape sequence in
// a file could retitle its window or type a reply).  NUL, which that
// console leaves blank, is its control picture.
constexpr char16_t CONSOLE_GLYPHS[33] = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302,
};
// Where the console cannot show one of those in a column, the control
// picture (U+2400..U+241F, U+2421 for DEL); where it cannot show that
// either, the caret form stands in.
constexpr char16_t PICTURES = 0x2400;
constexpr char16_t DEL_PICTURE = 0x2421;
constexpr char16_t GLYPH_UNCHOSEN = 0;
constexpr char16_t GLYPH_NONE = u'^';
char16_t control_glyphs[33]; // chosen on first use

int control_index(char16_t c) { return c == 127 ? 32 : c; }

bool shows_in_one_column(char16_t glyph) { return ProbeWidth(glyph) == 1; }

char16_t control_glyph(char16_t c) {
    char16_t &chosen = control_glyphs[control_index(c)];
    if (chosen != GLYPH_UNCHOSEN) return chosen;
    char16_t picture = c == 127 ? DEL_PICTURE : static_cast<char16_t>(PICTURES + c);
    if (shows_in_one_column(CONSOLE_GLYPHS[control_index(c)]))
        chosen = CONSOLE_GLYPHS[control_index(c)];
    else if (shows_in_one_column(picture))
        chosen = picture;
    else
        chosen = GLYPH_NONE;
    return chosen;
}

int control_form(char16_t c, const char16_t **form) {
    char16_t glyph = param_value(P_CCHARS) ? control_glyph(c) : GLYPH_NONE;
    if (glyph != GLYPH_NONE) {
        one_form[0] = glyph;
        if (form) *form = one_form;
        return 1;
    }
    caret_form[1] = c == 127 ? u'?' : static_cast<char16_t>(c + 64);
    if (form) *form = caret_form;
    return 2;
}

int tab_form(int column, const char16_t **form) {
    if (column < 0 || !param_value(P_TABS) || param_value(P_LIST)) return control_form(9, form);
    int stop = param_value(P_TABSTOP);
    if (stop < 1 || stop > 32) stop = 8; // the set command keeps it in 1..32
    if (form) *form = tab_blanks;
    // Never 0: with stops of 8, column 10 gives 6 blanks and column 8 a full 8.
    return stop - column % stop;
}

int hex_display(char16_t c, const char16_t **form) {
    if (form) {
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        for (int i = 0; i < 4; i++) hex_form[1 + i] = digits[(c >> (12 - 4 * i)) & 15];
        *form = hex_form;
    }
    return 5;
}

} // namespace

uint32_t char_display_generation = 0;

void UnicodeInit() {
    ++char_display_generation;
    for (int c = 0; c < 65536; c++) width_table[c] = CLASS_UNKNOWN;
    for (int c = 0; c < 32; c++) width_table[c] = CLASS_CONTROL;
    width_table[9] = CLASS_TAB;
    for (int c = 32; c < 127; c++) width_table[c] = 1;
    width_table[127] = CLASS_DEL;
    for (auto &glyph : control_glyphs) glyph = GLYPH_UNCHOSEN;
    for (auto &form : wide_forms)
        for (int i = 1; i < 4; i++) form[i] = WIDE_FILLER;
    for (auto &blank : tab_blanks) blank = u' ';
    ProbeBufferInit();
}

int CharDisplay(char16_t c, const char16_t **form, int column) {
    int8_t cls = width_table[c];
    if (cls == CLASS_UNKNOWN) {
        int measured = ProbeWidth(c);
        // A width of 0 is stored as unshowable, since 0 in the table means unknown and would be
        // probed again. Widths above 4 have no form of their own and end in the hexadecimal one.
        cls = measured >= 1 ? static_cast<int8_t>(measured > 127 ? 127 : measured) : CLASS_UNSHOWABLE;
        width_table[c] = cls;
    }
    switch (cls) {
    case 1:
        one_form[0] = c;
        if (form) *form = one_form;
        return 1;
    case 2:
    case 3:
    case 4:
        wide_forms[cls - 2][0] = c;
        if (form) *form = wide_forms[cls - 2];
        return cls;
    case CLASS_CONTROL:
    case CLASS_DEL: return control_form(c, form);
    case CLASS_TAB: return tab_form(column, form);
    default: return hex_display(c, form);
    }
}
