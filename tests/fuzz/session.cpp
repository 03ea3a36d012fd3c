#include "tests/fuzz/session.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "console/console.h"
#include "console/keys.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "display/resize.h"
#include "ex/ex.h"
#include "files/codepage.h"
#include "tests/fuzz/sandbox.h"
#include "tests/harness/keyname.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "text/model.h"

namespace {

bool started = false;
double stop_after = -1;

// With QOM_FUZZ_TRACE set, each input is printed as a scenario
// (tests/harness/scenario.cpp) that types the same, for turning a find
// into a test.
bool tracing() {
    // Line by line, as a fault may end the process at the next step.
    static const bool on = std::getenv("QOM_FUZZ_TRACE") != nullptr && setvbuf(stdout, nullptr, _IOLBF, 0) == 0;
    return on;
}

void trace_block(const std::string &bytes) {
    std::string line = "|";
    for (unsigned char c : bytes) {
        if (c == '\n') {
            std::printf("%s\n", line.c_str());
            line.assign(1, '|');
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            line += hex;
        } else
            line += static_cast<char>(c);
    }
    if (line != "|") std::printf("%s\\c\n", line.c_str());
}

struct StartCall {
    std::vector<std::u16string> storage;
};

void start(void *arg) {
    auto *call = static_cast<StartCall *>(arg);
    std::vector<char16_t *> argv;
    for (auto &a : call->storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    editor_start(static_cast<int>(call->storage.size()), argv.data());
}

void run_ex(void *arg) {
    const std::u16string &text = *static_cast<std::u16string *>(arg);
    ex_execute(text.c_str(), true);
}

void run_keys(void *arg) {
    for (int32_t key : *static_cast<const std::vector<int32_t> *>(arg))
        dispatch_event(key < 0 ? InputEvent{EVENT_TIMEOUT, 0} : InputEvent{EVENT_KEY, key});
    ConsoleFlush();
}

void run_resize(void *) { screen_resized(); }

void settle(void *) {
    for (int i = 0; i < 4 && input_state != STATE_NORMAL; i++) {
        dispatch_event(InputEvent{EVENT_TIMEOUT, 0});
        dispatch_event(InputEvent{EVENT_KEY, KEY_ESCAPE});
        if (input_state == STATE_DISPLAY) dispatch_event(InputEvent{EVENT_KEY, CTRL_M});
    }
    dispatch_event(InputEvent{EVENT_TIMEOUT, 0});
    dispatch_event(InputEvent{EVENT_KEY, KEY_ESCAPE});
    dispatch_event(InputEvent{EVENT_TIMEOUT, 0});
}

// The editor under a fuzzer has the memory of a small machine: a block
// that would take the process past it cannot be had, and the editor says
// "Not enough memory!" long before the fuzzer's own limit (scripts/fuzz.sh)
// would count the input a fault.  Only blocks of some size are weighed, as
// what the process holds is read from the system.
constexpr size_t MEMORY_BUDGET = size_t{1} << 30;
constexpr size_t WEIGHED_BLOCK = size_t{1} << 16;

size_t resident_bytes() {
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

bool beyond_budget(size_t bytes) { return bytes >= WEIGHED_BLOCK && resident_bytes() + bytes > MEMORY_BUDGET; }

// The input has run out of its time: nothing more of it is typed.
bool out_of_time() {
    if (!mem_interrupt_due()) return false;
    if (tracing()) std::printf("# the input ran out of its time here\n");
    return true;
}

// The windows and buffers the last input left; the next start puts back
// the rest of what a fresh editor has (its maps, registers and patterns).
void forget_last_editor() {
    if (current_window && sandbox_run(settle, nullptr) && current_window) close_all_windows();
    reset_editor_state();
}

} // namespace

bool session_start(int rows, int columns, const FuzzFiles &files, const std::vector<std::string> &args) {
    const std::string &folder = sandbox_folder();
    std::setlocale(LC_ALL, "C.UTF-8");
    if (started) forget_last_editor();
    started = true;
    sandbox_clear();
    for (const auto &[name, bytes] : files) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    if (tracing()) {
        std::printf("# ---- next input\nsize: %dx%d\nargs:", columns, rows);
        for (const std::string &a : args) std::printf(" %s", a.c_str());
        std::printf("\n");
        for (const auto &[name, bytes] : files) {
            std::printf("file: %s\n", name.c_str());
            trace_block(bytes);
        }
    }
    mem_screen_reset(mem_screen, rows, columns);
    mem_interrupt_after(stop_after);
    StartCall call;
    call.storage.push_back(u"qom");
    for (const std::string &a : args)
        call.storage.push_back(session_text(reinterpret_cast<const uint8_t *>(a.data()), a.size()));
    // The start puts back a heap that never fails.
    bool running = sandbox_run(start, &call);
    heap_should_fail = beyond_budget;
    return running;
}

void session_stop_after(double seconds) { stop_after = seconds; }

bool session_ex(const std::string &command) {
    if (out_of_time()) return false;
    // A listing may wait at its prompt; the user ends it before the next
    // command, which could change the lines it still shows.
    if (input_state != STATE_NORMAL && !session_settle()) return false;
    std::u16string text = session_text(reinterpret_cast<const uint8_t *>(command.data()), command.size());
    if (tracing()) std::printf("keys: :%s<CR>\n", keys_text(std::vector<int32_t>(text.begin(), text.end())).c_str());
    return sandbox_run(run_ex, &text);
}

bool session_keys(const std::vector<int32_t> &keys) {
    if (out_of_time()) return false;
    if (tracing()) std::printf("keys: %s\n", keys_text(keys).c_str());
    return sandbox_run(run_keys, const_cast<std::vector<int32_t> *>(&keys));
}

bool session_settle() { return sandbox_run(settle, nullptr); }

bool session_resize(int rows, int columns) {
    if (out_of_time()) return false;
    if (tracing()) std::printf("resize: %dx%d\n", columns, rows);
    mem_screen->height = rows < MEM_MAX_ROWS ? rows : MEM_MAX_ROWS;
    mem_screen->width = columns < MEM_MAX_COLUMNS ? columns : MEM_MAX_COLUMNS;
    for (int r = 0; r < mem_screen->height; r++)
        for (int c = 0; c < mem_screen->width; c++) mem_screen->cells[r][c] = u'#';
    if (mem_screen->cursor_row >= mem_screen->height) mem_screen->cursor_row = mem_screen->height - 1;
    if (mem_screen->cursor_col >= mem_screen->width) mem_screen->cursor_col = mem_screen->width - 1;
    return sandbox_run(run_resize, nullptr);
}

bool session_file(const std::string &name, std::string *bytes) {
    std::ifstream in(sandbox_folder() + "/" + name, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

std::string session_message() {
    if (!current_window) return "";
    GrowString *m = &current_window->message;
    return mem_utf8(gs_text(m), static_cast<int>(wstr_len(gs_text(m))));
}

std::u16string session_text(const uint8_t *data, size_t size) {
    std::u16string out(size * 2 + 16, u'\0');
    size_t done = 0, made = 0;
    while (done < size) {
        CodecResult r = codepage_decode(65001, data + done, size - done, true, out.data() + made, out.size() - made);
        if (r.read == 0 && r.written == 0) break;
        done += r.read;
        made += r.written;
    }
    out.resize(made);
    // A NUL would end the text early wherever it is passed as a string.
    for (char16_t &c : out)
        if (c == 0) c = u'\n';
    return out;
}

bool input_done(const FuzzInput *in) { return in->pos >= in->size; }
unsigned input_byte(FuzzInput *in) { return in->pos < in->size ? in->data[in->pos++] : 0; }
unsigned input_pick(FuzzInput *in, unsigned choices) { return input_byte(in) % choices; }

std::string input_until(FuzzInput *in, uint8_t terminator) {
    std::string out;
    while (in->pos < in->size && in->data[in->pos] != terminator) out += static_cast<char>(in->data[in->pos++]);
    if (in->pos < in->size) in->pos++;
    return out;
}
