#include "console/keyevent.h"

#include <array>

#include "console/keys.h"

namespace {

struct KeyEntry {
    int code;
    int32_t key;
};

constexpr KeyEntry SPECIAL_KEYS[] = {
    {0x08, CTRL_H},   {0x09, CTRL_I},   {0x0D, CTRL_M},   {0x1B, KEY_ESCAPE}, {0x20, 32},   {0x21, K_PGUP},
    {0x22, K_PGDOWN}, {0x23, K_END},    {0x24, K_HOME},   {0x25, K_LEFT},     {0x26, K_UP}, {0x27, K_RIGHT},
    {0x28, K_DOWN},   {0x2D, K_INSERT}, {0x2E, K_DELETE}, {0x2F, K_HELP},     {0x6A, u'*'}, {0x6B, u'+'},
    {0x6D, u'-'},     {0x6E, u'.'},     {0x6F, u'/'},
};

constexpr std::array<int32_t, 160> make_key_table() {
    std::array<int32_t, 160> table{};
    for (int32_t &entry : table) entry = -1;
    for (const KeyEntry &special : SPECIAL_KEYS) table[special.code] = special.key;
    for (int digit = 0; digit < 10; digit++) table[0x60 + digit] = u'0' + digit;
    return table;
}

// Indexed by the virtual-key code; -1 takes the character of the key event.
constexpr std::array<int32_t, 160> KeyTable = make_key_table();
static_assert(KeyTable[0x26] == K_UP && KeyTable[0x2F] == K_HELP && KeyTable[0x0D] == CTRL_M);
static_assert(KeyTable[0x65] == u'5' && KeyTable[0x6E] == u'.' && KeyTable[0x6C] == -1);
static_assert(KeyTable[0x70] == -1 && KeyTable[0x41] == -1); // F1, and 'A' by its character

// With Num Lock off the pad's digit keys report the keys printed under the
// digits (Insert, End, Down, ...), told from the grey keys by the missing
// enhanced bit; Alt codes are typed on them all the same.
constexpr uint16_t PAD_WITHOUT_NUM_LOCK[10] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};

int pad_digit(const KeyRecord &record) {
    if (record.virtual_key >= 0x60 && record.virtual_key <= 0x69) return record.virtual_key - 0x60;
    if (record.control_state & KEYEVENT_ENHANCED) return -1;
    for (int digit = 0; digit < 10; digit++)
        if (PAD_WITHOUT_NUM_LOCK[digit] == record.virtual_key) return digit;
    return -1;
}

// AltGr is reported as the right Alt with the left Ctrl: with any Ctrl held
// the pad's keys type as themselves.
bool alt_alone(uint32_t control_state) {
    return (control_state & (KEYEVENT_LEFT_ALT | KEYEVENT_RIGHT_ALT)) != 0 &&
           (control_state & (KEYEVENT_LEFT_CTRL | KEYEVENT_RIGHT_CTRL)) == 0;
}

int32_t alt_released(AltCode *alt, const KeyRecord &record, CodePageChar code_page_char) {
    AltCode code = *alt;
    *alt = AltCode{};
    // The console composes the code itself on most systems, in the right code
    // page; the digits are only counted here for the consoles that do not.
    if (record.character != 0) return record.character;
    if (code.digits == 0) return -1;
    char16_t ch = code_page_char(static_cast<unsigned char>(code.value), code.leading_zero);
    return ch != 0 ? ch : -1;
}

} // namespace

int32_t ConsoleTranslateKey(uint16_t virtual_key) { return virtual_key < KeyTable.size() ? KeyTable[virtual_key] : -1; }

int32_t keyevent_key(AltCode *alt, const KeyRecord &record, CodePageChar code_page_char) {
    if (record.virtual_key == KEYEVENT_VK_ALT) {
        if (!record.down) return alt_released(alt, record, code_page_char);
        // Alt repeats only until another key goes down, so a new press here
        // also forgets digits whose Alt went up in another window.
        *alt = AltCode{};
        return -1;
    }
    if (!record.down) return -1;
    int digit = alt_alone(record.control_state) ? pad_digit(record) : -1;
    if (digit >= 0) {
        if (alt->digits == 0) alt->leading_zero = digit == 0;
        alt->value = (alt->value * 10 + static_cast<uint32_t>(digit)) % 256;
        alt->digits++;
        return -1;
    }
    *alt = AltCode{};
    int32_t key = ConsoleTranslateKey(record.virtual_key);
    if (key != -1) return key;
    return record.character != 0 ? record.character : -1;
}

uint32_t keyevent_raw_mode(uint32_t saved_mode) {
    constexpr uint32_t PROCESSED_INPUT = 0x1, LINE_INPUT = 0x2, ECHO_INPUT = 0x4, WINDOW_INPUT = 0x8,
                       MOUSE_INPUT = 0x10, VIRTUAL_TERMINAL_INPUT = 0x200;
    return (saved_mode & ~(PROCESSED_INPUT | LINE_INPUT | ECHO_INPUT | VIRTUAL_TERMINAL_INPUT)) | WINDOW_INPUT |
           MOUSE_INPUT;
}

int32_t keyqueue_take(KeyQueue *queue) {
    if (queue->count == 0) return -1;
    int32_t key = queue->keys[queue->first];
    queue->first = (queue->first + 1) % KEYEVENT_QUEUE;
    queue->count--;
    return key;
}

// A record is used only while the queue can take the key it may give, so
// that no record is read out whose key would be lost.
int keyevent_look_for_ctrl_c(AltCode *alt, const KeyRecord *records, int count, KeyQueue *queue,
                             CodePageChar code_page_char, bool *ctrl_c) {
    *ctrl_c = false;
    int used = 0;
    while (used < count && queue->count < KEYEVENT_QUEUE) {
        int32_t key = keyevent_key(alt, records[used++], code_page_char);
        if (key == CTRL_C) {
            *ctrl_c = true;
            break;
        }
        if (key != -1) queue->keys[(queue->first + queue->count++) % KEYEVENT_QUEUE] = key;
    }
    return used;
}
