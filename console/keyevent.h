// What the Windows console's input records mean to the key reader, kept
// apart from the console calls so that every decision can be tried without
// a console: which records are keys, the codes typed on the numeric pad with
// Alt held, and the input mode the reader needs.  How long a wait sleeps is
// console/screenshape.cpp's.
//
// The records and bits are those of the console (KEY_EVENT_RECORD and its
// control-key state), copied into plain values by the console layer.
#pragma once

#include <cstdint>

// The console's control-key state bits that the reader looks at.
constexpr uint32_t KEYEVENT_RIGHT_ALT = 0x0001;
constexpr uint32_t KEYEVENT_LEFT_ALT = 0x0002;
constexpr uint32_t KEYEVENT_RIGHT_CTRL = 0x0004;
constexpr uint32_t KEYEVENT_LEFT_CTRL = 0x0008;
constexpr uint32_t KEYEVENT_ENHANCED = 0x0100; // the grey keys, not those of the numeric pad

constexpr uint16_t KEYEVENT_VK_ALT = 0x12;

// One key going down or up, as the console reports it.
struct KeyRecord {
    bool down;
    uint16_t virtual_key;
    char16_t character; // 0 when the key gives none
    uint32_t control_state;
};

// The code being typed on the numeric pad while Alt is held.
struct AltCode {
    int digits;        // 0: none typed since Alt went down
    uint32_t value;    // the code so far, modulo 256 as Windows takes it
    bool leading_zero; // a code begun with 0 names a character of the ANSI code page, else the OEM one
};

// The character of a byte in the system's ANSI or OEM code page, 0 for none.
using CodePageChar = char16_t (*)(unsigned char byte, bool ansi);

// The internal key of a virtual-key code, -1 when the record's character is
// taken instead.
int32_t ConsoleTranslateKey(uint16_t virtual_key);

// The key a record gives, or -1 when it gives none (a key going up, a key
// without a character, a digit of an Alt code).  A code typed with Alt held
// is one key, given when Alt goes up: the character the console put in that
// record, or else the code's byte in its code page.
int32_t keyevent_key(AltCode *alt, const KeyRecord &record, CodePageChar code_page_char);

// The console input mode for reading keys, from the mode found at start:
// key events, not lines, no echo, no Ctrl-C processing, and no escape
// sequences for the special keys (the reader takes their virtual-key codes);
// window size events and the mouse on.
uint32_t keyevent_raw_mode(uint32_t saved_mode);

// Keys read out of the console before their time, by a look for Ctrl-C
// during a command; the reader hands them out first, in the order typed.
constexpr int KEYEVENT_QUEUE = 256;
struct KeyQueue {
    int32_t keys[KEYEVENT_QUEUE];
    int first;
    int count;
};
// The oldest key, or -1 when there is none.
int32_t keyqueue_take(KeyQueue *queue);

// A look for Ctrl-C among the records pending in the console.  They are
// turned into keys in order, as the reader would, and the keys go into the
// queue, up to the first Ctrl-C, which is taken and kept nowhere, or until
// the queue is full.  A record that is no key (the mouse, focus, a size) is
// given as a record with nothing down.  Answers how many of the records
// were used, to be read out of the console; *ctrl_c tells whether the last
// of them was a Ctrl-C.
int keyevent_look_for_ctrl_c(AltCode *alt, const KeyRecord *records, int count, KeyQueue *queue,
                             CodePageChar code_page_char, bool *ctrl_c);
