#include "editor/workspace/search/text_parts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/search/text_query.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

struct Seen {
    std::vector<std::string> texts;
    std::vector<bool> firsts;
    std::string joined() const {
        std::string all;
        for (const auto& t : texts) all += t;
        return all;
    }
};

ReadStatus read_all(const std::filesystem::path& p, uint64_t part, Seen& seen, int stop_after = -1) {
    return read_text_parts(p, part, [&](const TextPart& t) {
        if (t.first) {
            seen.texts.clear();
            seen.firsts.clear();
        }
        seen.texts.emplace_back(t.text);
        seen.firsts.push_back(t.first);
        return stop_after < 0 || static_cast<int>(seen.texts.size()) < stop_after;
    });
}

std::string utf16le(const std::u16string& s, bool bom = true) {
    std::string out = bom ? std::string("\xFF\xFE") : std::string();
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

TEST(TextParts, PartsOfPlainFiles) {
    ScratchDir dir;
    {
        Seen seen;
        EXPECT_EQ(read_all(dir.write("empty", ""), 8, seen), ReadStatus::Done);
        ASSERT_EQ(seen.texts.size(), 1u);
        EXPECT_TRUE(seen.texts[0].empty());
        EXPECT_TRUE(seen.firsts[0]);
    }
    // P + 1 + k * P bytes ends with an empty last part (P above the 8 KiB
    // sniffed first, which would otherwise already see the end).
    for (int k = 0; k < 3; ++k) {
        const uint64_t p = 10000;
        const std::string body(p + 1 + k * p, 'x');
        Seen seen;
        EXPECT_EQ(read_all(dir.write("exact", body), p, seen), ReadStatus::Done);
        ASSERT_EQ(seen.texts.size(), static_cast<size_t>(k + 2));
        EXPECT_EQ(seen.texts.front().size(), p + 1);
        EXPECT_TRUE(seen.texts.back().empty());
        EXPECT_EQ(seen.joined(), body);
    }
    {
        Seen seen;
        EXPECT_EQ(read_all(dir.write("bom", "\xEF\xBB\xBFhello"), 4, seen), ReadStatus::Done);
        EXPECT_EQ(seen.joined(), "hello");
    }
    {
        Seen seen;  // a callback that answers false on the last part still gives Done
        EXPECT_EQ(read_all(dir.write("small", "abc"), 100, seen, 1), ReadStatus::Done);
        Seen more;
        EXPECT_EQ(read_all(dir.write("long", std::string(30000, 'a')), 10000, more, 2), ReadStatus::Stopped);
    }
    {
        std::string bin = "abc";
        bin.push_back('\0');
        Seen seen;
        EXPECT_EQ(read_all(dir.write("bin", bin), 10, seen), ReadStatus::Binary);
        EXPECT_TRUE(seen.texts.empty());
    }
    Seen missing;
    EXPECT_EQ(read_all(dir.path("nothing"), 10, missing), ReadStatus::Unreadable);
}

TEST(TextParts, Utf16NeverSplitsUnitsOrPairs) {
    ScratchDir dir;
    std::u16string text;
    for (int i = 0; i < 300; ++i) {
        text += u"a\u00e9\u4e2d";
        text += char16_t(0xD83D);  // U+1F600 as a surrogate pair
        text += char16_t(0xDE00);
    }
    std::string expected = "";
    for (int i = 0; i < 300; ++i) expected += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    for (uint64_t part : {3u, 4u, 5u, 7u, 64u}) {
        Seen seen;
        EXPECT_EQ(read_all(dir.write("u16", utf16le(text)), part, seen), ReadStatus::Done) << part;
        EXPECT_EQ(seen.joined(), expected) << part;
        EXPECT_TRUE(seen.firsts[0]);
    }
    // An odd final byte makes the first pass fail; the second reads bytes as
    // UTF-8 or a code page and restarts with `first`.
    std::string odd = utf16le(u"abcdef") + "x";
    int firsts = 0;
    std::string last_pass;
    const ReadStatus st = read_text_parts(dir.write("odd", odd), 4, [&](const TextPart& t) {
        if (t.first) {
            ++firsts;
            last_pass.clear();
        }
        last_pass += t.text;
        EXPECT_NE(t.encoding, encoding::TextEncoding::Utf16Le);
        return true;
    });
    EXPECT_EQ(st, ReadStatus::Done);
    EXPECT_GE(firsts, 1);
    EXPECT_FALSE(last_pass.empty());
}

TEST(TextLines, LinesAcrossPartsAndBreakKinds) {
    ScratchDir dir;
    struct Case {
        std::string bytes;
        std::vector<uint32_t> lines;
        std::vector<std::optional<std::string>> want;
    };
    const std::vector<Case> cases = {
        {"a\r\nb", {0, 1}, {"a", "b"}},
        {"a\rb", {0, 1}, {"a", "b"}},
        {"a\n", {0, 1, 2}, {"a", "", std::nullopt}},
        {"", {0, 1}, {"", std::nullopt}},
        {"one\ntwo\nthree", {2, 2, 5}, {"three", "three", std::nullopt}},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n\xF0\x9F\x98\x80 \xE4\xB8\xAD\r\n", {0, 1}, {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xF0\x9F\x98\x80 \xE4\xB8\xAD"}},
    };
    for (const Case& c : cases) {
        for (uint64_t part : {1u, 2u, 3u, 64u}) {
            const auto got = read_text_lines(dir.write("f", c.bytes), part, c.lines);
            ASSERT_TRUE(got.has_value());
            ASSERT_EQ(got->size(), c.want.size());
            for (size_t i = 0; i < c.want.size(); ++i) {
                ASSERT_EQ((*got)[i].has_value(), c.want[i].has_value()) << c.bytes << " part " << part << " #" << i;
                if (c.want[i]) EXPECT_EQ((*got)[i]->text, *c.want[i]) << part;
            }
        }
    }
    EXPECT_TRUE(read_text_lines(dir.path("missing"), 4, std::vector<uint32_t>{})->empty());
    EXPECT_FALSE(read_text_lines(dir.path("missing"), 4, std::vector<uint32_t>{0}).has_value());
}

TEST(TextLines, LongLineIsCutAtTheCap) {
    ScratchDir dir;
    const std::string line(kMaxLineTextBytes * 3 + 5, 'q');
    const auto got = read_text_lines(dir.write("long", "x\n" + line + "\nend"), 1u << 20, std::vector<uint32_t>{1, 2});
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0]->text.size(), kMaxLineTextBytes);
    EXPECT_TRUE((*got)[0]->truncated);
    EXPECT_EQ((*got)[1]->text, "end");
    EXPECT_FALSE((*got)[1]->truncated);
}

TEST(PartBoundary, Cuts) {
    ScratchDir dir;
    std::string buffer;
    const TextQuery regex("a+", SearchOptions{true, false, true});
    const std::string line(100000, 'a');
    FileReader f;
    ASSERT_TRUE(f.open(dir.write("line", line)));
    auto cut = part_boundary(f, 50000, line.size(), regex, buffer);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->offset, 50000u);
    EXPECT_TRUE(cut->mid_line);

    // A 5-byte literal whose only nearby occurrence begins 2 bytes before.
    std::string text(100000, 'x');
    text.replace(49998, 5, "hello");
    const TextQuery lit("hello", SearchOptions{true, false, false});
    FileReader g;
    ASSERT_TRUE(g.open(dir.write("lit", text)));
    cut = part_boundary(g, 50000, text.size(), lit, buffer);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->offset, 50003u);
    EXPECT_TRUE(cut->mid_line);

    // At or past the end, and near the end with no break in reach.
    EXPECT_EQ(part_boundary(g, text.size(), text.size(), lit, buffer)->offset, text.size());
    EXPECT_EQ(part_boundary(g, text.size() + 9, text.size(), lit, buffer)->offset, text.size());
    const std::string hs(70000, 'h');
    FileReader h;
    ASSERT_TRUE(h.open(dir.write("hs", hs)));
    const TextQuery hh("hhhhh", SearchOptions{true, false, false});
    cut = part_boundary(h, 60000, hs.size(), hh, buffer);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->offset, hs.size());
    EXPECT_FALSE(cut->mid_line);
    // Far from the end with every cut inside an occurrence: none.
    const std::string big(400000, 'h');
    FileReader b;
    ASSERT_TRUE(b.open(dir.write("big", big)));
    EXPECT_FALSE(part_boundary(b, 100000, big.size(), hh, buffer).has_value());

    // Line breaks: after LF, after a lone CR, and a CR LF ends at its LF.
    struct Case {
        std::string tail;
        uint64_t want;
    };
    for (const Case& c : {Case{"ab\ncd", 3}, Case{"ab\rcd", 3}, Case{"ab\r\ncd", 4}}) {
        const std::string t = std::string(1000, 'z') + c.tail + std::string(1000, 'z');
        FileReader r;
        ASSERT_TRUE(r.open(dir.write("br", t)));
        cut = part_boundary(r, 1000, t.size(), lit, buffer);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->offset, 1000 + c.want);
        EXPECT_FALSE(cut->mid_line);
    }
}

TEST(PartBoundary, LongLiteralOverPeriodicTextEndsQuickly) {
    ScratchDir dir;
    std::string text(8u << 20, 'a');
    FileReader f;
    ASSERT_TRUE(f.open(dir.write("periodic", text)));
    const TextQuery lit(std::string(1000, 'a'), SearchOptions{true, false, false});
    std::string buffer;
    // Every cut within reach is inside an occurrence.
    EXPECT_FALSE(part_boundary(f, 4u << 20, text.size(), lit, buffer).has_value());
    text.replace((4u << 20) + 30000, 1, "b");
    FileReader g;
    ASSERT_TRUE(g.open(dir.write("periodic2", text)));
    const auto cut = part_boundary(g, 4u << 20, text.size(), lit, buffer);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->offset, (4u << 20) + 30000);  // the first cut no occurrence straddles
}

TEST(RootRelative, Forms) {
    EXPECT_EQ(detail::root_relative("/r", "/r", "n.txt"), "n.txt");
    EXPECT_EQ(detail::root_relative("/r", "/r/a/b", "n.txt"), "a/b/n.txt");
    EXPECT_EQ(detail::root_relative("/r", "a/b", "n.txt"), "a/b/n.txt");
    EXPECT_EQ(detail::root_relative("/r", "/r/a", ""), "a/");
    EXPECT_EQ(detail::root_relative("/r", "/r", ""), "");
}

TEST(TextParts, FifoIsRefusedAtOnce) {
    ScratchDir dir;
    const auto fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Seen seen;
    EXPECT_EQ(read_all(fifo, 16, seen), ReadStatus::Unreadable);
    EXPECT_FALSE(read_text_lines(fifo, 16, std::vector<uint32_t>{0}).has_value());
}

}  // namespace
}  // namespace editor
