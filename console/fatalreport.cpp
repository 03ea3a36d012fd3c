// The fatal report's text, portable so that it is tested on POSIX.
#include "console/fatalreport.h"

namespace {

struct Report {
    char16_t *out;
    size_t room;
    size_t length;
};

void put(Report *r, char16_t c) {
    if (r->length < r->room) r->out[r->length++] = c;
}

void put_ascii(Report *r, const char *text) {
    for (const char *p = text; p && *p; p++) put(r, static_cast<char16_t>(static_cast<unsigned char>(*p)));
}

void put_number(Report *r, int32_t number) {
    // The magnitude in 64 bits, where the most negative value has one too.
    int64_t magnitude = number;
    if (magnitude < 0) {
        put(r, u'-');
        magnitude = -magnitude;
    }
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (count > 0) put(r, digits[--count]);
}

} // namespace

size_t fatal_report(char16_t *out, size_t room, const char *module, int32_t line, int32_t code, const char *message) {
    Report r = {out, room, 0};
    put_ascii(&r, "\nFILE:");
    put_ascii(&r, module);
    put_ascii(&r, "  LINE:");
    put_number(&r, line);
    put_ascii(&r, "  API Error Code:");
    put_number(&r, code);
    put(&r, u'\n');
    put_ascii(&r, message);
    return r.length;
}
