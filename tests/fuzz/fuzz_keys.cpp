// Keys two ways.  First the input's bytes as a terminal sends them, through
// the key decoder, cut by time-outs where the input says; then the same
// input read as a session: a start (screen size, file kind, arguments) and
// steps (keys, keys decoded from bytes, resizes, huge counts, lone
// surrogates, any character of the whole range, code-type switches,
// mappings that loop), each dispatched as the main loop dispatches it.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keydecode.h"
#include "console/keys.h"
#include "files/codepage.h"
#include "tests/fuzz/session.h"

namespace {

int shift_jis_char(const unsigned char *bytes, size_t count, char16_t out[2], size_t *used) {
    CodecResult r = codepage_decode(932, bytes, count, false, out, 2);
    if (r.read == 0) return 0;
    if (r.written == 1 && out[0] >= 0xDC80 && out[0] <= 0xDCFF) return -1;
    *used = r.read;
    return static_cast<int>(r.written);
}

// What a terminal description teaches the decoder, a lone Escape among
// them, which no description should send.
struct Taught {
    const char *bytes;
    int32_t key;
};
const Taught SEQUENCES[] = {
    {"\033OA", K_UP},
    {"\033OB", K_DOWN},
    {"\033[2~", K_INSERT},
    {"\033[3~", K_DELETE},
    {"\033[200~", KEY_PASTE_BEGIN},
    {"\033[201~", KEY_PASTE_END},
    {"\033[11~", KEY_DROPPED},
    {"\033", KEY_DROPPED},
};

KeyDecoder decoder;

void set_up_decoder(bool utf8) {
    keydecode_init(&decoder, utf8 ? nullptr : shift_jis_char);
    for (const Taught &t : SEQUENCES) keydecode_add_sequence(&decoder, t.bytes, t.key);
}

// A key out of the decoder as the console gives it to the editor: -1 for a
// time-out, nothing for what the decoder drops or the paste brackets.
void take_keys(std::vector<int32_t> *keys) {
    for (int32_t key = keydecode_next(&decoder); key != -1; key = keydecode_next(&decoder)) {
        // A code unit, pasted or not, or a special key: nothing else is a key.
        int32_t unit = key >= 0 ? key & ~CONSOLE_PASTED : key;
        if (key < -4 || (unit > 0xFFFF && !is_key_code(key))) std::abort();
        if (key >= 0 && keys) keys->push_back(key);
    }
}

// The bytes, fed in pieces; a 0xFF byte is a pause.
void decode(const uint8_t *data, size_t size, std::vector<int32_t> *keys) {
    size_t start = 0;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != 0xFF) continue;
        if (i > start) keydecode_feed(&decoder, data + start, i - start);
        take_keys(keys);
        if (i < size) {
            keydecode_timeout(&decoder);
            take_keys(keys);
            if (keys) keys->push_back(-1);
        }
        start = i + 1;
    }
}

const char KEYS[] = "hjklwbeWBE0$^fFtT;,%GHLMxXdcypPJuo.~rRsSaAiIOCDY\"123456789@mz'`>!{}()[]q g&<:/?nN";
const int32_t SPECIAL[] = {
    KEY_ESCAPE, CTRL_M,  CTRL_H, CTRL_V, CTRL_F, CTRL_B,     CTRL_D,   CTRL_U,   CTRL_E, CTRL_Y,
    CTRL_T,     CTRL_W,  CTRL_O, CTRL_G, CTRL_L, CTRL_CARET, CTRL_I,   CTRL_A,   K_UP,   K_DOWN,
    K_LEFT,     K_RIGHT, K_HOME, K_END,  K_PGUP, K_PGDOWN,   K_DELETE, K_INSERT, K_HELP,
    0xD000, // Hangul syllables, where the special keys once were
    0xD004,     0xD00C,  0xD800, 0xDC00, 0xDFFF, 0xFFFF,     0xFFFE,   0x4E2D,   0xE9,   CONSOLE_PASTED + 'x'};
const char *const COMMANDS[] = {
    ":set ct=unicode\r",
    ":set ct=binary\r",
    ":set ct=multibyte\r",
    ":set fmt=dos\r",
    ":set fmt=cstring\r",
    ":set cp=932\r",
    ":set cp=1252\r",
    ":set nu list ts=1\r",
    ":set wm=3 ai\r",
    ":set sw=0\r",
    ":map a b\r:map b a\r",
    ":map! x yx\r",
    ":map q qq\r",
    ":map <Up> dd\r:map! <Left> <lt>x<Del>\r",
    ":set remap\r",
    ":set noremap\r",
    ":split\r",
    ":close\r",
    ":e g\r",
    ":e! f\r",
    ":w h\r",
    ":%s/a*/xy/g\r",
    ":g/./m0\r",
    ":u\r",
    ":1,$j\r",
    ":r f\r",
    ":set rt=egrep\r",
    "/(a+)+$\r",
    ":set window=1\r",
    ":set scroll=99999\r",
    ":set ts=99999\r",
};

std::string file_kind(unsigned kind, FuzzInput *in) {
    std::string body = input_until(in, 0);
    switch (kind) {
    case 0: return body;
    case 1: return std::string("\xff\xfe", 2) + body; // UTF-16, perhaps with an odd byte
    case 2: return std::string("\xfe\xff", 2) + body;
    case 3: return std::string("bin\0ary\0\r\n\x1a", 12) + body;
    default: return std::string(2000, 'a') + "\n" + body; // one line longer than any screen
    }
}

void push_text(std::vector<int32_t> *keys, const char *text) {
    for (; *text; text++) keys->push_back(static_cast<unsigned char>(*text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    session_stop_after(STOP_AFTER_SECONDS);
    set_up_decoder(size > 0 && (data[0] & 1));
    decode(data, size, nullptr);

    FuzzInput in = {data, size, 0};
    unsigned shape = input_byte(&in);
    // The console keeps its last row free, as the Windows console does,
    // unless it has only one.
    int rows = 1 + static_cast<int>(input_pick(&in, 60));
    int columns = 1 + static_cast<int>(input_pick(&in, 200));
    std::string file = file_kind(shape % 5, &in);
    std::vector<std::string> args;
    if (shape & 8) args = {"-s", "ct=binary"};
    if (shape & 16) args.push_back("+");
    args.push_back("f");
    args.push_back("g");
    if (!session_start(rows, columns, {{"f", file}, {"g", "one\ntwo\n"}}, args)) return 0;

    while (!input_done(&in)) {
        std::vector<int32_t> keys;
        unsigned op = input_byte(&in);
        if (op < 120) {
            keys.push_back(static_cast<unsigned char>(KEYS[op % (sizeof KEYS - 1)]));
        } else if (op < 150) {
            keys.push_back(SPECIAL[op % (sizeof SPECIAL / sizeof SPECIAL[0])]);
        } else if (op < 175) {
            push_text(&keys, COMMANDS[input_pick(&in, sizeof COMMANDS / sizeof COMMANDS[0])]);
        } else if (op < 190) {
            // A count near the largest there is, before a command.
            push_text(&keys, (op & 1) ? "4294967295" : "99999999999");
            keys.push_back(static_cast<unsigned char>(KEYS[input_pick(&in, sizeof KEYS - 1)]));
        } else if (op < 200) {
            int r = 2 + static_cast<int>(input_pick(&in, 98));
            int c = 1 + static_cast<int>(input_pick(&in, 255));
            if (!session_resize(r, c)) return 0;
            continue;
        } else if (op < 208) {
            keys.push_back(static_cast<int32_t>(input_byte(&in) << 8 | input_byte(&in))); // any code unit
        } else if (op < 215) {
            // Any character, as a terminal types it: beyond 16 bits as a pair.
            uint32_t c = (input_byte(&in) << 16 | input_byte(&in) << 8 | input_byte(&in)) % 0x110000;
            if (c < 0x10000) {
                keys.push_back(static_cast<int32_t>(c));
            } else {
                keys.push_back(static_cast<int32_t>(0xD800 + ((c - 0x10000) >> 10)));
                keys.push_back(static_cast<int32_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            }
        } else if (op < 230) {
            keys.push_back(-1); // a pause: the time-outs of maps and sequences pass
        } else {
            // Bytes as the terminal sends them, up to a 0xFE.
            std::string bytes = input_until(&in, 0xFE);
            set_up_decoder(op & 1);
            decode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &keys);
        }
        if (!session_keys(keys)) return 0;
    }
    session_settle();
    return 0;
}
