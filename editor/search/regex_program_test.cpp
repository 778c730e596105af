#include "editor/search/regex_program.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/buffer/range.h"

namespace editor {
namespace {

class StringBytes final : public TextBytes {
public:
    explicit StringBytes(std::string_view text) : text_(text) {}
    std::optional<std::string_view> read(uint64_t offset, uint64_t length, std::string& scratch) override {
        // Copy, as a reader of a piece table does for lines across pieces.
        scratch.assign(text_.substr(offset, length));
        return std::string_view(scratch);
    }

private:
    std::string_view text_;
};

class Collect final : public RegexSink {
public:
    bool on_match(uint64_t start, uint64_t end) override {
        found.push_back({start, end});
        return true;
    }
    std::vector<Range> found;
};

std::vector<Range> scan(const RegexProgram& program, std::string_view line, uint64_t from,
                        const RegexWindowing& windowing, bool* windowed = nullptr) {
    StringBytes bytes(line);
    Collect sink;
    const bool mid_line = from > 0;
    scan_regex_line(program, bytes, from, line.size(), mid_line, sink, windowing);
    if (windowed) *windowed = sink.windowed;
    return sink.found;
}

TEST(RegexProgramTest, AnchorsMatchAtEachLinesEnds) {
    const RegexProgram program("cat$", true);
    ASSERT_TRUE(program.ok());
    EXPECT_EQ(scan(program, "cat\n", 0, {}), (std::vector<Range>{{0, 3}}));
    const RegexProgram caret("^a", true);
    EXPECT_EQ(scan(caret, "a a\n", 0, {}), (std::vector<Range>{{0, 1}}));
}

TEST(RegexProgramTest, ErrorsNameThePatternAsTyped) {
    const RegexProgram bad("a(", true);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "missing ): a(");
    const RegexProgram repeat("*", false);
    EXPECT_FALSE(repeat.ok());
    EXPECT_EQ(repeat.error().find("(?m)"), std::string::npos);
}

// Windows that are small against the line must find exactly what one pass
// over the whole line finds, as long as every match is shorter than the
// overlap: anchors and word boundaries at a window's edge read the bytes
// beyond it as context.
TEST(RegexProgramTest, WindowsFindWhatOnePassFinds) {
    const char* const patterns[] = {"a[bc]{1,3}d", "\\bab", "c\\b", "^a", "d$", "[ab]{2}", "b*", "\\Bc"};
    const RegexWindowing whole{1u << 30, 1};
    const RegexWindowing small{64, 16};
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int round = 0; round < 300; ++round) {
        std::string line;
        const size_t length = 100 + static_cast<size_t>(rng() % 400);
        while (line.size() < length) line.push_back("abcd _"[pick(rng)]);
        line.push_back('\n');
        const uint64_t from = rng() % 3 == 0 ? rng() % line.size() : 0;
        for (const char* pattern : patterns) {
            const RegexProgram program(pattern, true);
            bool windowed = false;
            ASSERT_EQ(scan(program, line, from, small, &windowed), scan(program, line, from, whole))
                << pattern << " on '" << line << "' from " << from;
            EXPECT_EQ(windowed, line.size() - from > small.window);
        }
    }
}

TEST(RegexProgramTest, MatchLongerThanTheOverlapIsNotFoundInWindows) {
    const std::string line = "xa" + std::string(100, 'b') + "c abc\n";
    const RegexProgram program("ab+c", true);
    bool windowed = false;
    EXPECT_EQ(scan(program, line, 0, RegexWindowing{64, 16}, &windowed), (std::vector<Range>{{104, 107}}));
    EXPECT_TRUE(windowed);
    EXPECT_EQ(scan(program, line, 0, {}), (std::vector<Range>{{1, 103}, {104, 107}}));
}

TEST(RegexProgramTest, EmptyMatchesAreSkipped) {
    const RegexProgram program("x*", true);
    EXPECT_EQ(scan(program, "axx\n", 0, {}), (std::vector<Range>{{1, 3}}));
    EXPECT_TRUE(scan(program, "abc\n", 0, {}).empty());
}

}  // namespace
}  // namespace editor
