// A screen of windows over the in-memory console, and buffers built by hand,
// for the tests of the display's row measures, cursor and window list; and
// an editor started as the program starts it, for the tests that need one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/startup.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "text/model.h"
#include "undo/undo.h"

// Lines linked and numbered as the change primitives leave them.
inline Buffer *make_buffer(const std::vector<std::u16string> &lines) {
    return buffer_of_lines(static_cast<int64_t>(lines.size()), [&](int64_t i) { return lines[i - 1]; });
}

// ASCII text, for the tests that write their lines as std::string.
inline std::u16string u16_of(const std::string &s) { return std::u16string(s.begin(), s.end()); }
inline std::string ascii_of(const char16_t *s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);
    return out;
}
inline Buffer *ascii_buffer(const std::vector<std::string> &texts) {
    std::vector<std::u16string> lines;
    for (const std::string &t : texts) lines.push_back(u16_of(t));
    return make_buffer(lines);
}

// Lines "1", "2", ... "n".
inline Buffer *numbered_buffer(int n) {
    std::vector<std::u16string> lines;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i);
        lines.emplace_back(s.begin(), s.end());
    }
    return make_buffer(lines);
}

class WindowTest : public ::testing::Test {
  protected:
    // rows is the window's height, status row included.
    void open_screen(int rows, int columns) { window = open_mem_screen(rows, columns); }

    void show(Buffer *b, Window *w = nullptr) {
        if (!w) w = window;
        buffers.push_back(b);
        attach_buffer(w, b);
        if (w == window) current_buffer = b;
    }

    void TearDown() override { close_screen(); }

    void close_screen() {
        Window *w = current_window;
        while (w && w->prev) w = w->prev;
        while (w) {
            Window *below = w->next;
            free_window(w);
            w = below;
        }
        for (Buffer *b : buffers) free_buffer(b);
        buffers.clear();
        reset_editor_state();
    }

    std::string row(int r) const { return mem_row(mem_screen, r); }
    std::string status(const Window *w = nullptr) const { return row((w ? w : window)->last_row); }

    Window *window = nullptr;
    std::vector<Buffer *> buffers;
};

// Windows whose buffers are edited through the change primitives: their undo
// records go with them.
class EditingTest : public WindowTest {
  protected:
    void TearDown() override {
        for (Buffer *b : buffers) {
            free_changes(b->changes);
            b->changes = nullptr;
        }
        WindowTest::TearDown();
    }
};

// An editor started over the in-memory console, as the program starts it,
// for each test; it is closed and forgotten afterwards.  Suite names the
// suite, whose static helpers reach the editor's window and buffer.
template <typename Suite> class StartedEditorTest : public ::testing::Test {
  protected:
    static inline Window *window = nullptr;
    static inline Buffer *buffer = nullptr;

    // On a console of the given size; the editor's window and buffer become
    // current.  The start itself puts back the state a fresh editor has.
    void start_editor(int rows, int columns) {
        mem_screen_reset(mem_screen, rows, columns);
        unsetenv("QOMINIT");
        char16_t name[] = u"qom";
        char16_t *argv[] = {name, nullptr};
        window = editor_start(1, argv);
        buffer = current_buffer;
        mem_screen->active = true;
    }

    void TearDown() override {
        close_all_windows();
        reset_editor_state();
        window = nullptr;
        buffer = nullptr;
    }
};

// A file's bytes, written and read whole.
inline void put_file(const std::string &name, const std::string &bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string file_bytes(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, hidden ones too, sorted and joined by '|'.
inline std::string folder_entries(const std::string &folder) {
    std::vector<std::string> names;
    DIR *d = opendir(folder.c_str());
    for (dirent *e; d && (e = readdir(d));)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto &n : names) out += (out.empty() ? "" : "|") + n;
    return out;
}
