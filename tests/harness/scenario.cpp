#include "tests/harness/scenario.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/console.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/resize.h"
#include "tests/harness/keyname.h"
#include "tests/harness/memconsole.h"

namespace {

// The child's exit status when the keys ran out and the editor had not ended; run_scenario reports
// it as "running".
constexpr int STILL_RUNNING = 200;

// A carriage return is cut at the end only, for lines ending in CR LF. For a lone "\r", a is 0 and
// b is npos, so b - a + 1 wraps to 0 and the answer is empty.
std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "|" lines: the text with \r \n \t \\ \xHH escapes, then a line feed unless
// the line ends in \c.
std::string unescape_line(const std::string &line) {
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        // A backslash that ends the line stands for itself.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        char c = line[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'c' && i + 1 == line.size())
            return out;
        else if (c == 'x' && i + 2 < line.size() + 1) {
            // The two characters after the x are hexadecimal digits, so \x41 adds "A"; i then
            // skips them.
            out += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out + "\n";
}

// Double quotes keep blanks inside a word and are themselves removed: x"y z" "" gives two words,
// "xy z" and an empty one. The flag any marks that a word has begun, which is how the empty one
// gets counted.
std::vector<std::string> split_args(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// Uses the key parser to get UTF-16 units. Each "<" is first spelled "<lt>", so that an argument
// such as "<a>" is not read as a key name.
std::u16string to_u16(const std::string &s) {
    std::vector<int32_t> units;
    std::string ignored;
    std::string escaped;
    for (char c : s) escaped += c == '<' ? std::string("<lt>") : std::string(1, c);
    parse_keys(escaped, &units, &ignored);
    return std::u16string(units.begin(), units.end());
}

// The terminal keeps whatever it showed when it changes size; fill the new
// screen with marks so that a row the editor forgets to draw shows up.
void resize_screen(const Scenario::Step &step) {
    MemScreen *s = mem_screen;
    s->height = step.rows < MEM_MAX_ROWS ? step.rows : MEM_MAX_ROWS;
    s->width = step.columns < MEM_MAX_COLUMNS ? step.columns : MEM_MAX_COLUMNS;
    for (int r = 0; r < s->height; r++)
        for (int c = 0; c < s->width; c++) s->cells[r][c] = u'#';
    if (s->cursor_row >= s->height) s->cursor_row = s->height > 0 ? s->height - 1 : 0;
    if (s->cursor_col >= s->width) s->cursor_col = s->width > 0 ? s->width - 1 : 0;
    if (step.told) screen_resized();
}

void type_alone(const std::vector<int32_t> &keys, const std::vector<int32_t> &during) {
    mem_type_ahead(during.data(), static_cast<int>(during.size()));
    for (int32_t key : keys)
        dispatch_event(key == KEY_WAIT ? InputEvent{EVENT_TIMEOUT, 0} : InputEvent{EVENT_KEY, key});
    for (int32_t key = mem_take_typed_key(); key >= 0; key = mem_take_typed_key())
        dispatch_event(InputEvent{EVENT_KEY, key});
}

// The keys up to each <Wait> arrive together; the wait lets the console run
// dry, and its time-out comes as it would after a pause.
void type_ahead(const std::vector<int32_t> &keys, const std::vector<int32_t> &during) {
    size_t start = 0;
    while (start <= keys.size()) {
        size_t end = start;
        while (end < keys.size() && keys[end] != KEY_WAIT) end++;
        mem_type_ahead(keys.data() + start, static_cast<int>(end - start));
        if (start == 0) mem_type_ahead(during.data(), static_cast<int>(during.size()));
        for (int32_t key = mem_take_typed_key(); key >= 0; key = mem_take_typed_key())
            dispatch_event(InputEvent{EVENT_KEY, key});
        if (end < keys.size()) dispatch_event(InputEvent{EVENT_TIMEOUT, 0});
        start = end + 1;
    }
}

[[noreturn]] void run_child(const Scenario &sc, const std::string &dir, const std::vector<std::vector<int32_t>> &steps,
                            const std::vector<std::vector<int32_t>> &during, KeyPace pace) {
    alarm(20); // a scenario that loops is killed rather than hanging the suite
    if (chdir(dir.c_str()) != 0) _exit(99);
    unsetenv("QOMINIT");
    unsetenv("ComSpec");
    // Preserve and temporary files stay in the scenario's folder, never in
    // the home of whoever runs the tests.
    setenv("HOME", dir.c_str(), 1);
    for (const auto &[name, value] : sc.env) setenv(name.c_str(), value.c_str(), 1);
    setlocale(LC_ALL, "C.UTF-8");
    std::vector<std::u16string> storage{u"qom"};
    for (const std::string &a : sc.args) storage.push_back(to_u16(a));
    std::vector<char16_t *> argv;
    for (auto &a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    editor_start(static_cast<int>(storage.size()), argv.data());
    // The editor takes SIGALRM for an order to end in good order; the alarm
    // above is ours and must still kill a child that loops.
    signal(SIGALRM, SIG_DFL);
    for (size_t i = 0; i < steps.size(); i++) {
        if (sc.steps[i].rows > 0) resize_screen(sc.steps[i]);
        if (pace == KEYS_AHEAD)
            type_ahead(steps[i], during[i]);
        else
            type_alone(steps[i], during[i]);
    }
    ConsoleFlush();
    _exit(STILL_RUNNING);
}

// A file that cannot be opened gives an empty string; exists tells it from an empty file.
std::string read_file(const std::string &path, bool *exists) {
    std::ifstream in(path, std::ios::binary);
    *exists = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string screen_dump(const MemScreen *s) {
    std::string out;
    for (int r = 0; r < s->height; r++) out += "  " + std::to_string(r + 1) + "|" + mem_row(s, r) + "\n";
    out += "  cursor " + std::to_string(s->cursor_row + 1) + "," + std::to_string(s->cursor_col + 1) + "\n";
    return out;
}

// Collects every mismatch instead of stopping at the first, and adds the screen only when there is
// one.
std::string check(const Scenario &sc, const MemScreen *s, const std::string &status, const std::string &dir) {
    std::string diff;
    if (status != sc.expect_exit) diff += "exit: expected " + sc.expect_exit + ", got " + status + "\n";
    for (const auto &[row, text] : sc.expect_rows) {
        // Expected rows count from 1 and the grid from 0. A row outside the screen gets a
        // placeholder text, so the grid is not read there.
        std::string got = row >= 1 && row <= s->height ? mem_row(s, row - 1) : "<no such row>";
        if (got != text) diff += "row " + std::to_string(row) + ": expected [" + text + "], got [" + got + "]\n";
    }
    if (sc.expect_cursor_row &&
        (s->cursor_row + 1 != sc.expect_cursor_row || s->cursor_col + 1 != sc.expect_cursor_col))
        diff += "cursor: expected " + std::to_string(sc.expect_cursor_row) + "," +
                std::to_string(sc.expect_cursor_col) + ", got " + std::to_string(s->cursor_row + 1) + "," +
                std::to_string(s->cursor_col + 1) + "\n";
    if (sc.expect_beeps >= 0 && s->beeps != sc.expect_beeps)
        diff += "beeps: expected " + std::to_string(sc.expect_beeps) + ", got " + std::to_string(s->beeps) + "\n";
    std::string out = mem_utf8(s->stdout_text, s->stdout_length);
    if (sc.check_stdout && out != sc.expect_stdout)
        diff += "stdout: expected [" + sc.expect_stdout + "], got [" + out + "]\n";
    for (const auto &[name, bytes] : sc.expect_files) {
        bool exists;
        std::string got = read_file(dir + "/" + name, &exists);
        if (!exists)
            diff += "file " + name + ": missing\n";
        else if (got != bytes)
            diff += "file " + name + ": expected [" + bytes + "], got [" + got + "]\n";
    }
    if (!diff.empty()) diff += "screen:\n" + screen_dump(s);
    return diff;
}

// The colours as runs: the column where each begins and its attribute.
std::string attribute_runs(const MemScreen *s, int row) {
    std::string out;
    for (int c = 0; c < s->width; c++)
        if (c == 0 || s->attrs[row][c] != s->attrs[row][c - 1])
            out.append(" ").append(std::to_string(c)).append(":").append(std::to_string(s->attrs[row][c]));
    return out;
}

// Once the editor has ended the screen is the shell's: only what it left
// behind counts.
std::string what_is_seen(const Scenario &sc, const MemScreen *s, const std::string &status, const std::string &dir) {
    std::string out = "status " + status + "\n";
    if (status == "running") {
        out += screen_dump(s);
        for (int r = 0; r < s->height; r++)
            out.append("  colours ").append(std::to_string(r + 1)).append(attribute_runs(s, r)).append("\n");
        out += "  beeps " + std::to_string(s->beeps) + "\n";
    }
    out += "stdout [" + mem_utf8(s->stdout_text, s->stdout_length) + "]\n";
    for (const auto &[name, bytes] : sc.expect_files) {
        bool exists;
        std::string got = read_file(dir + "/" + name, &exists);
        out += "file " + name + (exists ? " [" + got + "]\n" : " missing\n");
    }
    return out;
}

} // namespace

bool parse_scenario(const std::string &name, const std::string &text, Scenario *sc, std::string *error) {
    sc->name = name;
    std::istringstream in(text);
    std::string line;
    std::string *block = nullptr; // the "|" lines go here
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line[0] == '|') {
            if (!block) {
                *error = name + ":" + std::to_string(number) + ": '|' line outside a block";
                return false;
            }
            *block += unescape_line(line.substr(1));
            continue;
        }
        block = nullptr;
        if (trim(line).empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            *error = name + ":" + std::to_string(number) + ": expected 'word: value'";
            return false;
        }
        std::string key = trim(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        std::istringstream words(key);
        std::string verb, arg;
        words >> verb >> arg;
        if (verb == "args")
            sc->args = split_args(value);
        else if (verb == "size")
            sscanf(value.c_str(), "%dx%d", &sc->columns, &sc->rows);
        else if (verb == "env") {
            size_t eq = value.find('=');
            sc->env.emplace_back(value.substr(0, eq), eq == std::string::npos ? "" : value.substr(eq + 1));
        } else if (verb == "file") {
            sc->files.emplace_back(trim(value), "");
            block = &sc->files.back().second;
        } else if (verb == "keys")
            sc->steps.push_back({value, 0, 0});
        else if (verb == "during") {
            if (sc->steps.empty()) {
                *error = name + ":" + std::to_string(number) + ": 'during' before any keys";
                return false;
            }
            sc->steps.back().during = value;
        } else if (verb == "resize") {
            Scenario::Step step;
            sscanf(value.c_str(), "%dx%d", &step.columns, &step.rows);
            step.told = arg != "unseen";
            sc->steps.push_back(step);
        } else if (verb == "exit")
            sc->expect_exit = trim(value);
        else if (verb == "row")
            sc->expect_rows.emplace_back(std::stoi(arg), value);
        else if (verb == "rows") {
            int a = 0, b = 0;
            sscanf(arg.c_str(), "%d-%d", &a, &b);
            for (int r = a; r <= b; r++) sc->expect_rows.emplace_back(r, value);
        } else if (verb == "cursor")
            sscanf(value.c_str(), "%d,%d", &sc->expect_cursor_row, &sc->expect_cursor_col);
        else if (verb == "beeps")
            sc->expect_beeps = std::stoi(value);
        else if (verb == "stdout") {
            sc->check_stdout = true;
            block = &sc->expect_stdout;
        } else if (verb == "expect-file") {
            sc->expect_files.emplace_back(trim(value), "");
            block = &sc->expect_files.back().second;
        } else {
            *error = name + ":" + std::to_string(number) + ": unknown word '" + verb + "'";
            return false;
        }
    }
    return true;
}

std::string run_scenario(const Scenario &sc) { return run_scenario_paced(sc, KEYS_ALONE).diff; }

ScenarioRun run_scenario_paced(const Scenario &sc, KeyPace pace) {
    ScenarioRun run = {"", "", 0, 0};
    std::vector<std::vector<int32_t>> keys, during;
    for (const Scenario::Step &step : sc.steps) {
        std::string bad;
        keys.emplace_back();
        during.emplace_back();
        if (!parse_keys(step.keys, &keys.back(), &bad) || !parse_keys(step.during, &during.back(), &bad)) {
            run.diff = "unknown key name " + bad + "\n";
            return run;
        }
    }
    char dir_template[] = "/tmp/qom-scenario-XXXXXX";
    if (!mkdtemp(dir_template)) {
        run.diff = "cannot make a folder for the scenario\n";
        return run;
    }
    std::string dir = dir_template;
    // A name with folders in it gets its folders first.
    for (const auto &[name, bytes] : sc.files) {
        std::filesystem::path path = dir + "/" + name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary) << bytes;
    }

    void *shared = mmap(nullptr, sizeof(MemScreen), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        run.diff = "cannot map the shared screen\n";
        return run;
    }
    auto *screen = static_cast<MemScreen *>(shared);
    mem_screen_reset(screen, sc.rows, sc.columns);
    // The child may end through exit(), which would print the parent's
    // buffered output a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        mem_screen = screen;
        run_child(sc, dir, keys, during, pace);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    std::string status =
        WIFEXITED(wstatus) ? (WEXITSTATUS(wstatus) == STILL_RUNNING ? "running" : std::to_string(WEXITSTATUS(wstatus)))
                           : "signal " + std::to_string(WTERMSIG(wstatus));
    run.diff = check(sc, screen, status, dir);
    run.seen = what_is_seen(sc, screen, status, dir);
    run.chars_drawn = screen->chars_drawn;
    run.cursor_moves = screen->cursor_moves;
    munmap(shared, sizeof(MemScreen));
    std::system(("rm -rf '" + dir + "'").c_str());
    return run;
}
