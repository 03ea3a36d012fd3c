// A screen of windows over the in-memory console, and buffers built by hand,
// for the tests of the display's row measures, cursor and window list; and
// an editor started as the program starts it, for the tests that need one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/startup.h"
#include "display/windows.h"
#include "params/params.h"
#include "tests/harness/keyname.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "text/model.h"
#include "undo/undo.h"

// Lines linked and numbered as the change primitives leave them.
inline Buffer *make_buffer(const std::vector<std::u16string> &lines) {
    return buffer_of_lines(static_cast<int64_t>(lines.size()), [&](int64_t i) { return lines[i - 1]; });
}

// The editor's text as UTF-8, "<none>" for no text at all.
inline std::string utf8(const char16_t *s) { return s ? mem_utf8(s, static_cast<int>(wstr_len(s))) : "<none>"; }
inline std::string utf8(const std::u16string &s) { return mem_utf8(s.data(), static_cast<int>(s.size())); }

// The message a window holds (the current one's by default).
inline std::string message_of(Window *w) { return utf8(gs_text(&(w ? w : current_window)->message)); }
// A buffer's lines (the current one's by default), joined by '|'.
inline std::string joined_lines(Buffer *b) {
    if (!b) b = current_buffer;
    std::string out;
    for (Line *l = b->first; l != b->tail; l = line_next(l)) {
        if (!out.empty()) out += '|';
        out += utf8(l->text);
    }
    return out;
}

// ASCII text, for the tests that write their lines as std::string.
inline std::string ascii_of(const char16_t *s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);
    return out;
}
// The buffer's lines, after checking links and numbers from head to tail.
inline std::vector<std::string> lines_of(Buffer *b) {
    std::vector<std::string> out;
    EXPECT_EQ(line_number(b->head), 0u);
    EXPECT_EQ(b->first, line_next(b->head));
    Line *prev = b->head;
    for (Line *l = line_next(b->head); l != b->tail; prev = l, l = line_next(l)) {
        EXPECT_EQ(line_prev(l), prev);
        EXPECT_EQ(line_number(l), line_number(prev) + 1) << "line " << out.size() + 1;
        out.push_back(ascii_of(l->text));
    }
    EXPECT_EQ(last_line(b), prev);
    EXPECT_EQ(line_number(b->tail), TAIL_NUMBER);
    return out;
}

inline Buffer *ascii_buffer(const std::vector<std::string> &texts) {
    std::vector<std::u16string> lines;
    for (const std::string &t : texts) lines.push_back(u16(t));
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

    // A second window below the first, on the same buffer, its cursor at
    // line n.
    Window *split_on_same_buffer(uint32_t n, int32_t index = 0) {
        Window *lower = split_window(window);
        if (!lower) return nullptr;
        attach_buffer(lower, window->buffer);
        set_cursor(lower, line_at(window->buffer, n), index);
        return lower;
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

    // Keys in the notation of tests/harness/keyname.h, through the whole
    // dispatcher as typed: what the commands queue is handled too.
    void type(const std::string &notation) {
        std::vector<int32_t> keys;
        std::string error;
        ASSERT_TRUE(parse_keys(notation, &keys, &error)) << error;
        for (int32_t k : keys) dispatch_event(InputEvent{EVENT_KEY, k});
    }

    // The window's buffer, line by line.
    std::vector<std::u16string> lines() const {
        std::vector<std::u16string> out;
        for (Line *l = window->buffer->first; l != window->buffer->tail; l = line_next(l)) out.emplace_back(l->text);
        return out;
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
// Whether the system lets this process open the file for writing (the
// superuser may write a file without a write bit); it is not changed.
inline bool system_lets_write(const std::string &name) {
    int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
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
