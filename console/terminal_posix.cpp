// The console operations on a POSIX terminal: raw termios input decoded into
// keys, output through terminfo in the locale's encoding, on the alternate
// screen while the editor runs.
//
// Everything this module sends to the terminal, by terminfo capability, with
// the ANSI form used when the terminal's description lacks it:
//   smcup  "\E[?1049h"      enter the alternate screen (ConsoleInit)
//   rmcup  "\E[?1049l"      leave it, the shell's screen comes back (ConsoleExit)
//   smkx / rmkx             keypad transmit on / off, only when described
//   BE / BD "\E[?2004h"     bracketed paste on / off (ConsoleInit, ConsoleExit):
//           "\E[?2004l"     pasted text comes between two brackets, PS and PE
//   cup    "\E[%d;%dH"      cursor address
//   clear  "\E[H\E[2J"      clear the screen
//   el     "\E[K"           clear to the end of the line
//   csr    "\E[%d;%dr"      scroll region, set for a band scroll and reset after
//   ind    "\n"             index: the band moves up one row
//   ri     "\EM"            reverse index: the band moves down one row
//   sgr0   "\E[0m"          all attributes off, before every colour change
//   op     "\E[39;49m"      the terminal's own colours (attribute 0x07)
//   setaf  "\E[3%dm", "\E[9%dm" with 16 colours: foreground
//   setab  "\E[4%dm", "\E[10%dm" with 16 colours: background
//   bold                    bright foreground on an 8-colour terminal, when described
//   rev                     a coloured background on a terminal without colours, when described
//   bel    "\a"             the alert
// and text, converted from UTF-16 to the locale's encoding when flushed.
#include "console/console.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/keydecode.h"
#include "console/keys.h"
#include "console/locale.h"
#include "console/platform.h"
#include "console/posix.h"
#include "console/process.h"
#include "console/unicode.h"
#include "params/params.h"

// Last: its capability macros (lines, columns, bell, ...) would clash with
// names in the editor's headers.
#include <term.h>

#define TERMINAL_FATAL(message) ApiFatal("terminal", __LINE__, message)

int console_rows;
int console_columns;

namespace {

constexpr int OUTPUT_BUFFER_SIZE = 256;
constexpr size_t STAGED_LIMIT = 4096; // escape sequences collected before they are written anyway
constexpr int DEFAULT_ESCAPE_DELAY_MS = 25;
constexpr int PASTE_END_DELAY_MS = 1000;
constexpr uint16_t START_ATTRIBUTE = 0x07;
constexpr int UNKNOWN = -1;
// How often a long command looks for Ctrl-C and the signals: well inside
// the tenth of a second in which a stop must be felt.
constexpr int INTERRUPT_LOOK_MS = 40;

struct Capabilities {
    const char *enter_screen, *leave_screen, *keypad_on, *keypad_off, *paste_on, *paste_off;
    const char *move, *clear, *clear_eol, *region, *index, *reverse_index;
    const char *reset, *default_colours, *foreground, *background, *bold, *reverse_video, *alert;
    int colours; // 0: none, 8 or 16 and more
};

struct Terminal {
    int in_fd = 0;
    int out_fd = 1;
    bool set_up = false;    // descriptors, capabilities and keys are found once
    bool described = false; // the terminfo entry was found
    bool active = false;    // between ConsoleInit and ConsoleExit
    bool have_saved = false;
    bool closing = false; // the close event is being handled
    bool lost = false;    // the terminal went away: output is thrown away
    struct termios saved = {};
    Capabilities caps = {};
    int escape_delay = DEFAULT_ESCAPE_DELAY_MS;
    char16_t buffer[OUTPUT_BUFFER_SIZE] = {};
    int count = 0;
    std::string staged;                             // converted text and escape sequences, in order, for the next write
    int target_row = 0, target_col = 0;             // the last ConsoleGoto
    int cursor_row = UNKNOWN, cursor_col = UNKNOWN; // where the terminal's cursor stands
    int attribute = UNKNOWN;                        // the colours in force on the terminal
    int height = 25;
    char16_t error_high = 0; // the first half of a pair sent to standard error
    KeyDecoder keys;
    // A hangup, termination or quit that came during a command, or the end
    // of input seen then: acted on at the next key wait, once the command
    // has stopped and left the text whole for the preserve.
    bool close_after = false;
    bool gone_after = false;
    bool quit_after = false;
    // The terminal was given back and taken again: what it shows is not
    // the editor's picture any more.
    bool redraw_after = false;
    bool signal_keys = false; // Ctrl-C and Ctrl-\ are signals, for a filter that runs
    int64_t next_look = 0;    // when a long command next asks the terminal and the signals
    // What puts the terminal back, made ready while the editor has it, for a
    // signal handler that may only write it.
    char leave_bytes[256] = {};
    size_t leave_length = 0;
};

Terminal tty;

bool is_high(char16_t c) { return c >= 0xD800 && c < 0xDC00; }

// ---- capabilities and raw output ----

const char *capability(const char *name) {
    if (!tty.described) return nullptr;
    char *value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char *>(-1) || *value == 0) return nullptr;
    return value;
}

void read_capabilities() {
    int error = 0;
    tty.described = setupterm(nullptr, tty.out_fd, &error) == 0;
    Capabilities &c = tty.caps;
    c.enter_screen = capability("smcup");
    c.leave_screen = capability("rmcup");
    c.keypad_on = capability("smkx");
    c.keypad_off = capability("rmkx");
    c.paste_on = capability("BE");
    c.paste_off = capability("BD");
    c.move = capability("cup");
    c.clear = capability("clear");
    c.clear_eol = capability("el");
    c.region = capability("csr");
    c.index = capability("ind");
    c.reverse_index = capability("ri");
    c.reset = capability("sgr0");
    c.default_colours = capability("op");
    c.foreground = capability("setaf");
    c.background = capability("setab");
    c.bold = capability("bold");
    c.reverse_video = capability("rev");
    c.alert = capability("bel");
    int colours = tty.described ? tigetnum("colors") : 16;
    if (tty.described && !c.foreground) colours = 0;
    c.colours = colours < 0 ? 0 : colours;
}

int stage_byte(int byte) {
    tty.staged.push_back(static_cast<char>(byte));
    return byte;
}

// A capability through tputs, which also drops its padding; else the ANSI form.
void stage(const char *cap, const char *ansi) {
    if (cap)
        tputs(cap, 1, stage_byte);
    else
        tty.staged += ansi;
}

void stage2(const char *cap, int a, int b, const char *ansi_format, int ansi_a, int ansi_b) {
    if (cap) {
        tputs(tiparm(cap, a, b), 1, stage_byte);
        return;
    }
    char text[32];
    snprintf(text, sizeof text, ansi_format, ansi_a, ansi_b);
    tty.staged += text;
}

bool write_all(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd wait = {fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// ---- the end of the terminal ----

// The console's close event: the end of input, an error on the terminal,
// SIGHUP or SIGTERM.  The control handler preserves and ends the program.
[[noreturn]] void close_event(int event, bool terminal_gone) {
    if (terminal_gone) tty.lost = true;
    tty.closing = true;
    ctrl_handler(static_cast<uint32_t>(event));
    ConsoleExit();
    platform_exit(0);
}

// The modes ConsoleInit turned on, off again, and the shell's screen back.
void stage_leaving() {
    if (tty.caps.keypad_off) stage(tty.caps.keypad_off, "");
    stage(tty.caps.paste_off, "\x1b[?2004l");
    stage(tty.caps.leave_screen, "\x1b[?1049l");
}

void stage_reset_and_leaving() {
    stage(tty.caps.reset, "\x1b[0m");
    stage(tty.caps.default_colours, "\x1b[39;49m");
    stage_leaving();
}

// Puts the terminal back as it was found, on any way out, without ever
// failing: used at exit and by the fatal report.
void restore_quietly() {
    bool was_active = tty.active;
    tty.active = false;
    tty.count = 0;
    tty.staged.clear();
    if (was_active && !tty.lost) {
        stage_reset_and_leaving();
        write_all(tty.out_fd, tty.staged);
    }
    tty.staged.clear();
    if (tty.have_saved) tcsetattr(tty.in_fd, TCSADRAIN, &tty.saved);
}

void prepare_leave_bytes() {
    std::string staged;
    staged.swap(tty.staged);
    stage_reset_and_leaving();
    tty.leave_length = tty.staged.size() < sizeof tty.leave_bytes ? tty.staged.size() : 0;
    std::memcpy(tty.leave_bytes, tty.staged.data(), tty.leave_length);
    tty.staged.swap(staged);
}

// The same from a signal handler, with nothing but the system calls one may
// make; what the editor draws after it is thrown away.
void restore_in_handler() {
    if (tty.active && !tty.lost) {
        size_t done = 0;
        while (done < tty.leave_length) {
            ssize_t n = write(tty.out_fd, tty.leave_bytes + done, tty.leave_length - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR)
                break;
        }
    }
    if (tty.have_saved) tcsetattr(tty.in_fd, TCSANOW, &tty.saved);
    tty.active = false;
    tty.lost = true;
}

// ---- text output ----

// Moves the buffered text into the staged bytes, behind what is there.
void stage_text() {
    if (tty.count == 0) return;
    std::string bytes;
    from_utf16_exact(std::u16string_view(tty.buffer, static_cast<size_t>(tty.count)), &bytes);
    tty.staged += bytes;
    tty.count = 0;
}

// Follows the cursor over written text, as far as it can be known: a
// control character, or reaching the last column (where terminals differ
// about wrapping), makes it unknown.
void advance_cursor(char16_t ch) {
    if (tty.cursor_col == UNKNOWN) return;
    if (ch < 0x20 || ch == 0x7F || (ch >= 0xD800 && ch < 0xE000)) {
        tty.cursor_row = tty.cursor_col = UNKNOWN;
        return;
    }
    if (++tty.cursor_col >= console_columns) tty.cursor_row = tty.cursor_col = UNKNOWN;
}

void move_cursor(int row, int col) {
    stage2(tty.caps.move, row, col, "\x1b[%d;%dH", row + 1, col + 1);
    tty.cursor_row = row;
    tty.cursor_col = col;
}

void place_at_target() {
    if (tty.cursor_row != tty.target_row || tty.cursor_col != tty.target_col)
        move_cursor(tty.target_row, tty.target_col);
}

// ---- colours ----

// Console colour bits are blue 1, green 2, red 4; the terminal's are red 1,
// green 2, blue 4.  Bit 8 is intensity in both.
int terminal_colour(int console_colour) {
    return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

void stage_colour(int colour, bool foreground) {
    int base = terminal_colour(colour);
    bool bright = (colour & 8) != 0;
    const char *cap = foreground ? tty.caps.foreground : tty.caps.background;
    char text[16];
    if (!tty.described) {
        snprintf(text, sizeof text, "\x1b[%dm", (foreground ? 30 : 40) + (bright ? 60 : 0) + base);
        tty.staged += text;
        return;
    }
    if (!cap) return;
    bool sixteen = tty.caps.colours >= 16;
    tputs(tiparm(cap, base + (bright && sixteen ? 8 : 0)), 1, stage_byte);
    if (bright && !sixteen && foreground && tty.caps.bold) stage(tty.caps.bold, "");
}

// A nibble equal to the one found at start stands for the terminal's own
// colour, so that the editor keeps the user's colour scheme: 0x07 is the
// terminal's default pair, 0x02 green on the user's background.
void apply_attribute(int attribute) {
    if (attribute == tty.attribute) return;
    stage(tty.caps.reset, "\x1b[0m");
    int fg = attribute & 15, bg = (attribute >> 4) & 15;
    bool default_fg = fg == (START_ATTRIBUTE & 15), default_bg = bg == (START_ATTRIBUTE >> 4);
    if (default_fg && default_bg) {
        stage(tty.caps.default_colours, "\x1b[39;49m");
    } else if (tty.described && tty.caps.colours == 0) {
        if (!default_bg && tty.caps.reverse_video) stage(tty.caps.reverse_video, "");
    } else {
        if (!default_fg) stage_colour(fg, true);
        if (!default_bg) stage_colour(bg, false);
    }
    tty.attribute = attribute;
}

// Blanking and scrolling fill with the "color" parameter's colours.
int blank_attribute() { return static_cast<uint16_t>(param_value(P_COLOR)); }

// ---- keys ----

int locale_char(const unsigned char *bytes, size_t count, char16_t out[2], size_t *used) {
    mbstate_t state = {};
    wchar_t wc = 0;
    size_t n = mbrtowc(&wc, reinterpret_cast<const char *>(bytes), count, &state);
    if (n == static_cast<size_t>(-2)) return 0;
    if (n == static_cast<size_t>(-1)) return -1;
    *used = n == 0 ? 1 : n;
    auto code = static_cast<char32_t>(wc);
    if (code < 0x10000) {
        out[0] = static_cast<char16_t>(code);
        return 1;
    }
    code -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (code >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    return 2;
}

struct KeyCapability {
    const char *name;
    int32_t key;
};

// Function keys are dropped, as the Windows console gives them no character.
// PS and PE are the brackets of a paste.
constexpr KeyCapability KEY_CAPABILITIES[] = {
    {"kcuu1", K_UP},       {"kcud1", K_DOWN}, {"kcub1", K_LEFT},    {"kcuf1", K_RIGHT},    {"khome", K_HOME},
    {"kend", K_END},       {"kpp", K_PGUP},   {"knp", K_PGDOWN},    {"kich1", K_INSERT},   {"kdch1", K_DELETE},
    {"khlp", K_HELP},      {"kent", CTRL_M},  {"kcbt", CTRL_I},     {"ka1", K_HOME},       {"ka3", K_PGUP},
    {"kc1", K_END},        {"kc3", K_PGDOWN}, {"kb2", KEY_DROPPED}, {"kbeg", KEY_DROPPED}, {"PS", KEY_PASTE_BEGIN},
    {"PE", KEY_PASTE_END},
};

void set_up_keys() {
    keydecode_init(&tty.keys, locale_is_utf8() ? nullptr : locale_char);
    if (!tty.described) return;
    for (const KeyCapability &k : KEY_CAPABILITIES) keydecode_add_sequence(&tty.keys, capability(k.name), k.key);
    for (int i = 0; i < 64; i++) {
        char name[8];
        snprintf(name, sizeof name, "kf%d", i);
        keydecode_add_sequence(&tty.keys, capability(name), KEY_DROPPED);
    }
}

int escape_delay_setting() {
    const char *value = getenv("ESCDELAY"); // the name curses programs use
    if (!value || !*value) return DEFAULT_ESCAPE_DELAY_MS;
    int ms = atoi(value);
    return ms > 0 && ms <= 2000 ? ms : DEFAULT_ESCAPE_DELAY_MS;
}

// ---- set-up ----

// The terminal itself when standard output is redirected; the program does
// not start unless standard input is one.
void choose_descriptors() {
    int device = isatty(1) ? -1 : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    tty.in_fd = 0;
    tty.out_fd = device < 0 ? 1 : device;
}

// A change of the terminal's size is noted by its signal and reported by the
// key wait, which the self-pipe wakes.
int resize_pipe[2] = {-1, -1};
volatile sig_atomic_t resize_pending = 0;

void on_resize(int) {
    int saved = errno;
    resize_pending = 1;
    char byte = 1;
    if (resize_pipe[1] >= 0 && write(resize_pipe[1], &byte, 1) < 0) {
        // a full pipe already wakes the wait
    }
    errno = saved;
}

void catch_resize() {
    if (pipe(resize_pipe) != 0) return;
    for (int fd : resize_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action = {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

bool take_redraw() {
    if (!tty.redraw_after) return false;
    tty.redraw_after = false;
    ConsoleGetSize();
    return true;
}

bool take_resize() {
    if (!resize_pending) return false;
    resize_pending = 0;
    char bytes[64];
    while (read(resize_pipe[0], bytes, sizeof bytes) > 0) {
    }
    ConsoleGetSize();
    tty.cursor_row = tty.cursor_col = UNKNOWN;
    return true;
}

void set_up_once() {
    if (tty.set_up) return;
    tty.set_up = true;
    ctrl_signals_catch();
    fatal_signals_catch(restore_in_handler);
    choose_descriptors();
    read_capabilities();
    set_up_keys();
    tty.escape_delay = escape_delay_setting();
    catch_resize();
    atexit(restore_quietly);
}

int64_t now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// SIGQUIT: the modified buffers are kept, the terminal is given back, and
// the program ends as the signal means.
[[noreturn]] void quit_event() {
    tty.closing = true;
    quit_by_signal(SIGQUIT);
}

// Reads what the terminal has sent into the decoder; the end of input or an
// error there is the close event, so the wait never spins on a dead terminal.
void read_input() {
    unsigned char bytes[256];
    ssize_t n = read(tty.in_fd, bytes, sizeof bytes);
    if (n > 0) {
        keydecode_feed(&tty.keys, bytes, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_event(2, true);
    }
}

// The same during a command: the end of input waits until it has stopped.
void read_input_later() {
    unsigned char bytes[256];
    ssize_t n = read(tty.in_fd, bytes, sizeof bytes);
    if (n > 0) {
        keydecode_feed(&tty.keys, bytes, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        tty.close_after = tty.gone_after = true;
    }
}

// What came during a command and must end the editor now that it is over.
void act_on_later() {
    if (tty.quit_after) quit_event();
    if (tty.close_after) close_event(2, tty.gone_after);
}

// The editor's own screen and the modes it works in, whatever the terminal
// showed and did before; where the cursor stands and the colours in force
// are not known then.
void stage_entering() {
    tty.cursor_row = tty.cursor_col = UNKNOWN;
    tty.attribute = UNKNOWN;
    stage(tty.caps.enter_screen, "\x1b[?1049h");
    if (tty.caps.keypad_on) stage(tty.caps.keypad_on, "");
    stage(tty.caps.paste_on, "\x1b[?2004h");
    apply_attribute(START_ATTRIBUTE);
}

} // namespace

void ConsoleInit() {
    set_up_once();
    if (tty.active) return;
    if (tcgetattr(tty.in_fd, &tty.saved) < 0) {
        if (tty.have_saved) close_event(2, true); // the terminal went away during a shell command
        TERMINAL_FATAL("tcgetattr");
    }
    tty.have_saved = true;
    ConsoleGetSize();
    ConsoleRawMode();
    tty.active = true;
    stage_entering();
    prepare_leave_bytes();
    ConsoleFlush();
}

namespace {

// Continued after a stop the editor did not make (SIGSTOP, which cannot be
// caught): whoever had the terminal meanwhile may have changed its modes
// and its screen.  The modes found at the start stay the ones to give back.
void take_terminal_again() {
    if (!tty.active || tty.lost) return;
    ConsoleRawMode();
    stage_entering();
    ConsoleFlush();
    tty.redraw_after = true;
}

} // namespace

void ConsoleExit() {
    if (!tty.active) return;
    stage_text();
    apply_attribute(START_ATTRIBUTE);
    stage_leaving();
    if (!tty.lost && !write_all(tty.out_fd, tty.staged)) tty.lost = true;
    tty.staged.clear();
    tty.active = false;
    ConsoleCookedMode();
}

// The terminal's cursor is back where the shell left it, at the start of a
// row: the Enter that ended the last prompt was echoed.
void ConsoleBeginRow() {}

namespace {

// Only a job in the foreground of a shell with job control can be stopped
// and brought back; anywhere else the stop would leave the terminal hung.
bool under_job_control() { return !tty.lost && tcgetpgrp(tty.in_fd) == getpgrp() && getpgrp() != getsid(0); }

// The whole job stops, as for Ctrl-Z typed at a shell; this returns once
// the shell has let it go on.
void stop_as_job() {
    struct sigaction old, stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &old);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &old, nullptr);
    ctrl_continue_forget();
}

} // namespace

void ConsoleSuspend() {
    if (under_job_control()) stop_as_job();
}

bool terminal_suspend() {
    if (!under_job_control()) return false;
    bool had_screen = tty.active;
    ConsoleExit();
    stop_as_job();
    if (had_screen) {
        ConsoleInit();
        tty.redraw_after = true;
    }
    return true;
}

void ConsoleGetSize() {
    int height = 0, width = 0;
    struct winsize size = {};
    if (ioctl(tty.out_fd, TIOCGWINSZ, &size) == 0) height = size.ws_row, width = size.ws_col;
    if ((height <= 0 || width <= 0) && tty.described) height = tigetnum("lines"), width = tigetnum("cols");
    // A terminal of one row is the status row alone, but it is that row.
    if (height <= 0 || width <= 0) height = 24, width = 80;
    tty.height = height;
    // Every row: the last is the status row and the command line.
    console_rows = height;
    console_columns = width;
}

// No signal keys, no flow control, no CR-to-LF, no echo, no line editing:
// Ctrl-C, Ctrl-Q, Ctrl-S, Ctrl-Z and Enter come as the keys 3, 17, 19, 26, 13.
void ConsoleRawMode() {
    if (!tty.have_saved) return;
    struct termios raw = tty.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    if (tty.signal_keys) raw.c_lflag |= ISIG; // a filter stopped and continued is still stopped by Ctrl-C
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(tty.in_fd, TCSADRAIN, &raw) < 0) TERMINAL_FATAL("tcsetattr");
}

void terminal_signal_keys(bool on) {
    tty.signal_keys = on;
    struct termios modes;
    if (!tty.active || !tty.have_saved || tcgetattr(tty.in_fd, &modes) < 0) return;
    if (on)
        modes.c_lflag |= ISIG;
    else
        modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(tty.in_fd, TCSANOW, &modes);
}

void ConsoleCookedMode() {
    if (!tty.have_saved) return;
    if (tcsetattr(tty.in_fd, TCSADRAIN, &tty.saved) < 0 && !tty.lost && !tty.closing) TERMINAL_FATAL("tcsetattr");
}

namespace {

int32_t wait_for_key(int32_t timeout_ms) {
    ConsoleFlush();
    int64_t deadline = timeout_ms > 0 ? now_ms() + timeout_ms : 0;
    for (;;) {
        int32_t key = keydecode_next(&tty.keys);
        if (key >= 0) return key;
        switch (ctrl_signal_take()) {
        case SIGNAL_CLOSE: close_event(2, false);
        case SIGNAL_QUIT: quit_event();
        case SIGNAL_INTERRUPT: return CONSOLE_INTERRUPTED;
        case SIGNAL_STOP: terminal_suspend(); break;
        case SIGNAL_CONTINUE: take_terminal_again(); break;
        case SIGNAL_NONE: break;
        }
        if (take_resize() || take_redraw()) return CONSOLE_RESIZED;
        bool escape_wait = keydecode_waiting(&tty.keys);
        // The rest of a paste is waited for longer: a slow link must not cut
        // it in two, the second half taken for typed keys.
        bool pasting = keydecode_pasting(&tty.keys);
        int escape_delay = pasting ? PASTE_END_DELAY_MS : tty.escape_delay;
        int wait = -1;
        if (timeout_ms > 0) {
            int64_t left = deadline - now_ms();
            if (left <= 0 && !escape_wait) return -1;
            wait = left <= 0 ? 0 : static_cast<int>(left);
        }
        if (escape_wait && (wait < 0 || wait > escape_delay)) wait = escape_delay;
        struct pollfd fds[3] = {{tty.in_fd, POLLIN, 0}, {ctrl_signal_fd(), POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
        int ready = poll(fds, 3, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            TERMINAL_FATAL("poll");
        }
        if (ready == 0) {
            // A paste is over only when its own wait passed, not the caller's.
            if (pasting && wait != escape_delay) return -1;
            if (escape_wait) keydecode_timeout(&tty.keys);
            continue;
        }
        if (fds[0].revents) read_input();
    }
}

} // namespace

// A command that follows the key is asked about a Ctrl-C only once it has
// run a while: one typed after a quick command is a key like any other.
int32_t ConsoleGetKey(int32_t timeout_ms) {
    act_on_later();
    int32_t key = wait_for_key(timeout_ms);
    tty.next_look = now_ms() + INTERRUPT_LOOK_MS;
    return key;
}

// Bytes already readable go into the decoder, so that what is asked is
// whether a whole key is there: a lone Escape or a dropped function key
// must not pass for one, or the caller would wait for it in vain.
bool ConsoleKeyWaiting() {
    if (keydecode_ready(&tty.keys)) return true;
    if (!tty.active) return false;
    struct pollfd input = {tty.in_fd, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & POLLIN)) read_input();
    return keydecode_ready(&tty.keys);
}

// Typed keys are read into the decoder, never thrown away: those other
// than the Ctrl-C are handled after the command, as typed.  The decoder
// is given only what it has room for.
bool ConsoleInterruptPending() {
    if (tty.close_after || tty.quit_after) return true;
    int64_t now = now_ms();
    if (now < tty.next_look) return false;
    tty.next_look = now + INTERRUPT_LOOK_MS;
    // A stop is made at once, the command going on where it was once the
    // job is continued; the screen is redrawn after it.
    switch (ctrl_signal_take()) {
    case SIGNAL_CLOSE: tty.close_after = true; return true;
    case SIGNAL_QUIT: tty.quit_after = true; return true;
    case SIGNAL_INTERRUPT: return true;
    case SIGNAL_STOP: terminal_suspend(); break;
    case SIGNAL_CONTINUE: take_terminal_again(); break;
    case SIGNAL_NONE: break;
    }
    if (keydecode_take(&tty.keys, CTRL_C)) return true;
    if (!tty.active || tty.keys.count + 256 > KEYDECODE_QUEUE) return false;
    struct pollfd input = {tty.in_fd, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && input.revents) read_input_later();
    return tty.close_after || keydecode_take(&tty.keys, CTRL_C);
}

namespace {

// The terminal would obey a control character sent as text, C1 ones
// included: the character display gives each a visible form, and this is
// the last guard.  The line feed of a shell escape, and the tabs and line
// ends of plain output on the shell's screen, are the editor's own.
char16_t harmless(char16_t ch, bool plain) {
    bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
    if (!control || ch == u'\n' || (plain && (ch == u'\t' || ch == u'\r'))) return ch;
    return u'?';
}

} // namespace

int32_t ConsolePutc(char16_t ch, ConsoleHandle handle) {
    ch = harmless(ch, handle != CONSOLE_OUTPUT || !tty.active);
    if (handle != CONSOLE_OUTPUT) {
        if (ch == WIDE_FILLER) return ch;
        if (is_high(ch) && tty.error_high == 0) {
            tty.error_high = ch;
            return ch;
        }
        char16_t pair[2] = {tty.error_high, ch};
        bool paired = tty.error_high != 0;
        tty.error_high = 0;
        std::string bytes = from_utf16(std::u16string_view(paired ? pair : pair + 1, paired ? 2 : 1));
        if (!write_all(2, bytes)) TERMINAL_FATAL("write() in ConsolePutc");
        return ch;
    }
    if (ch == WIDE_FILLER) { // the further columns of a wide character: the terminal moves by itself
        if (tty.cursor_col != UNKNOWN && ++tty.cursor_col >= console_columns) tty.cursor_row = tty.cursor_col = UNKNOWN;
        return ch;
    }
    if (tty.count == OUTPUT_BUFFER_SIZE || (tty.count == OUTPUT_BUFFER_SIZE - 1 && is_high(ch))) ConsoleFlush();
    tty.buffer[tty.count++] = ch;
    advance_cursor(ch);
    return ch;
}

void ConsoleFlush() {
    stage_text();
    if (tty.staged.empty()) return;
    int fd = tty.active ? tty.out_fd : 1;
    bool written = tty.lost || write_all(fd, tty.staged);
    tty.staged.clear();
    if (written || !tty.active) return;
    tty.lost = true;
    if (!tty.closing) close_event(2, true);
}

void ConsoleGoto(int row, int column) {
    tty.target_row = row;
    tty.target_col = column;
    if (!tty.active) { // the screen is the shell's again: text only
        ConsoleFlush();
        return;
    }
    stage_text();
    place_at_target();
    if (tty.staged.size() > STAGED_LIMIT) ConsoleFlush();
}

void ConsoleClear() {
    if (!tty.active) return;
    stage_text();
    int attribute = tty.attribute;
    apply_attribute(blank_attribute());
    stage(tty.caps.clear, "\x1b[H\x1b[2J");
    if (attribute != UNKNOWN) apply_attribute(attribute);
    tty.cursor_row = tty.cursor_col = 0;
}

void ConsoleClearEol() {
    if (!tty.active) return;
    stage_text();
    place_at_target();
    int attribute = tty.attribute;
    apply_attribute(blank_attribute());
    stage(tty.caps.clear_eol, "\x1b[K");
    if (attribute != UNKNOWN) apply_attribute(attribute);
}

namespace {

// Rows top..bottom move by n (up when n > 0) inside a scroll region; the rows
// left behind are blank in the "color" colours.
void scroll_band(int top, int bottom, int n) {
    if (!tty.active || top > bottom || n == 0) return;
    int count = n > 0 ? n : -n;
    if (count > bottom - top + 1) count = bottom - top + 1;
    stage_text();
    int attribute = tty.attribute;
    apply_attribute(blank_attribute());
    stage2(tty.caps.region, top, bottom, "\x1b[%d;%dr", top + 1, bottom + 1);
    move_cursor(n > 0 ? bottom : top, 0);
    const char *cap = n > 0 ? tty.caps.index : tty.caps.reverse_index;
    for (int i = 0; i < count; i++) stage(cap, n > 0 ? "\n" : "\x1bM");
    stage2(tty.caps.region, 0, tty.height - 1, "\x1b[%d;%dr", 1, tty.height);
    tty.cursor_row = tty.cursor_col = UNKNOWN; // setting the region may home the cursor
    if (attribute != UNKNOWN) apply_attribute(attribute);
}

} // namespace

void ConsoleScrollUp(int top, int bottom, int n) { scroll_band(top, bottom, n); }
void ConsoleScrollDown(int top, int bottom, int n) { scroll_band(top, bottom, -n); }

void ConsoleSetAttribute(uint16_t attribute) {
    stage_text();
    if (tty.active) apply_attribute(attribute);
}

void ConsoleResetAttribute() {
    stage_text();
    if (tty.active) apply_attribute(START_ATTRIBUTE);
}

void ConsoleBeep() {
    stage(tty.caps.alert, "\a");
    ConsoleFlush();
}

uint16_t ConsoleStartAttribute() { return START_ATTRIBUTE; }

void ApiFatal(const char *module, int line, const char *message) {
    long code = errno;
    restore_quietly();
    char text[512];
    snprintf(text, sizeof text, "\nFILE:%s  LINE:%d  API Error Code:%ld\n%s", module, line, code, message);
    write_all(2, text);
    exit(1);
}
