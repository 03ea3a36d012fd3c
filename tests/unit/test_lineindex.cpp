// Line numbers, order and the line at a number, checked against a plain list
// through long runs of random splices: runs taken out and chains put in
// anywhere, large and small, so that blocks fill, split, empty and merge.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "params/params.h"
#include "text/model.h"

namespace {

struct Model {
    Buffer *buffer;
    std::vector<Line *> lines; // in buffer order
    std::mt19937 rng{20261223};
    int made = 0;

    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n)(rng); }

    Line *new_text_line() {
        std::string s = "L";
        s += std::to_string(++made);
        std::u16string t(s.begin(), s.end());
        return new_packed_line(t.c_str(), static_cast<int32_t>(t.size()));
    }

    LineChain new_chain(uint32_t count) {
        LineChain chain = {};
        for (uint32_t i = 0; i < count; ++i) chain_append(&chain, new_text_line());
        return chain;
    }

    Line *at(size_t i) const { return i == 0 ? buffer->head : i > lines.size() ? buffer->tail : lines[i - 1]; }

    // Takes out `taken` lines after the first `keep` and puts `added` new
    // ones in their place; answers what was taken out.
    Line *splice(size_t keep, size_t taken, LineChain chain) {
        std::vector<Line *> in;
        for (Line *l = chain.first; l; l = line_next(l)) in.push_back(l);
        Line *taken_out = nullptr;
        EXPECT_TRUE(splice_lines(buffer, at(keep), at(keep + taken + 1), chain.first, &taken_out));
        lines.erase(lines.begin() + static_cast<long>(keep), lines.begin() + static_cast<long>(keep + taken));
        lines.insert(lines.begin() + static_cast<long>(keep), in.begin(), in.end());
        return taken_out;
    }

    void check_all() const {
        ASSERT_EQ(buffer_lines(buffer), lines.size());
        ASSERT_EQ(buffer->first, lines.empty() ? buffer->tail : lines.front());
        Line *prev = buffer->head;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(line_next(prev), lines[i]) << i;
            ASSERT_EQ(line_prev(lines[i]), prev) << i;
            ASSERT_EQ(line_number(lines[i]), i + 1) << i;
            prev = lines[i];
        }
        ASSERT_EQ(line_next(prev), buffer->tail);
    }

    void check_some() {
        uint32_t n = static_cast<uint32_t>(lines.size());
        for (int k = 0; k < 20; ++k) {
            uint32_t i = pick(n - 1), j = pick(n - 1);
            ASSERT_EQ(line_at(buffer, i + 1), lines[i]) << i;
            ASSERT_EQ(line_number(lines[j]), j + 1) << j;
            ASSERT_EQ(line_before(lines[i], lines[j]), i < j) << i << " " << j;
            ASSERT_EQ(line_distance(lines[i], lines[j]), j >= i ? int32_t(j - i + 1) : -int32_t(i - j + 1));
            ASSERT_EQ(line_distance(lines[i], buffer->tail), int32_t(n - i + 1));
            ASSERT_TRUE(line_before(lines[i], buffer->tail));
            ASSERT_FALSE(line_before(buffer->tail, lines[i]));
        }
        ASSERT_EQ(line_at(buffer, TAIL_NUMBER), lines.back());
        ASSERT_EQ(line_at(buffer, 0), lines.front());
    }
};

TEST(LineIndex, NumbersOrderAndLookupsFollowEverySplice) {
    params[P_EDIT].value = 1;
    Model m;
    m.buffer = new_buffer();
    ASSERT_NE(m.buffer, nullptr);
    m.lines = {m.buffer->first};
    ASSERT_NO_FATAL_FAILURE(m.check_all());
    // Grow the buffer past many blocks at once, then at both ends.
    m.splice(1, 0, m.new_chain(3000));
    m.splice(0, 0, m.new_chain(7));
    m.splice(m.lines.size(), 0, m.new_chain(300));
    ASSERT_NO_FATAL_FAILURE(m.check_all());
    std::vector<LineChain> held; // runs taken out, put back later as undo would
    for (int step = 0; step < 3000; ++step) {
        size_t n = m.lines.size();
        uint32_t kind = m.pick(9);
        size_t keep = m.pick(static_cast<uint32_t>(n));
        size_t most = n - keep;
        size_t taken = 0;
        if (kind < 3)
            taken = std::min<size_t>(most, 1); // one line, the usual change
        else if (kind < 5)
            taken = std::min<size_t>(most, m.pick(400));
        else if (kind == 5)
            taken = std::min<size_t>(most, m.pick(2000));
        if (taken == n) --taken; // a buffer keeps a line
        LineChain chain = {};
        if (kind == 6 || kind == 0)
            chain = m.new_chain(1);
        else if (kind == 7)
            chain = m.new_chain(m.pick(300));
        else if (kind == 8 && !held.empty()) {
            chain = held.back();
            held.pop_back();
        }
        Line *out = m.splice(keep, taken, chain);
        if (out) {
            LineChain back = {out, chain_last(out), 0};
            for (Line *l = out; l; l = line_next(l)) ++back.count;
            held.push_back(back);
        }
        ASSERT_NO_FATAL_FAILURE(m.check_some()) << "step " << step;
        if (step % 250 == 0) {
            ASSERT_NO_FATAL_FAILURE(m.check_all()) << "step " << step;
        }
    }
    ASSERT_NO_FATAL_FAILURE(m.check_all());
    for (const LineChain &c : held) free_lines(c.first);
    free_buffer(m.buffer);
}

TEST(LineIndex, EmptyingAndRefillingTheWholeBuffer) {
    params[P_EDIT].value = 1;
    Model m;
    m.buffer = new_buffer();
    m.lines = {m.buffer->first};
    for (uint32_t count : {1u, 500u, 2u, 129u, 128u, 1u}) {
        free_lines(m.splice(0, m.lines.size(), m.new_chain(count)));
        ASSERT_NO_FATAL_FAILURE(m.check_all()) << count;
        ASSERT_NO_FATAL_FAILURE(m.check_some()) << count;
    }
    ASSERT_TRUE(clear_buffer(m.buffer));
    EXPECT_EQ(buffer_lines(m.buffer), 1u);
    EXPECT_EQ(line_number(m.buffer->first), 1u);
    free_buffer(m.buffer);
}

} // namespace
