#include "editor/buffer/buffer_line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace editor {
namespace {

std::vector<uint64_t> naive_lfs(std::string_view text) {
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') out.push_back(i);
    return out;
}

std::string random_text(std::mt19937_64& rng, size_t size, unsigned lf_per_mille) {
    std::string text(size, 'x');
    std::uniform_int_distribution<unsigned> d(0, 999);
    for (char& c : text)
        if (d(rng) < lf_per_mille) c = '\n';
    return text;
}

BlockNewlines scan_of_block(std::string_view text, uint64_t block, uint64_t block_size) {
    const uint64_t start = block * block_size;
    return scan_block(text.substr(start, std::min<uint64_t>(block_size, text.size() - start)));
}

// What the index must know for a given set of done blocks: the LFs of those
// blocks only.
struct Model {
    std::vector<uint64_t> known;  // ascending absolute offsets
    Model(std::string_view text, uint64_t block_size, const std::vector<bool>& done) {
        for (uint64_t off : naive_lfs(text))
            if (done[off / block_size]) known.push_back(off);
    }
    uint64_t count(uint64_t start, uint64_t end) const {
        return static_cast<uint64_t>(std::lower_bound(known.begin(), known.end(), end) -
                                     std::lower_bound(known.begin(), known.end(), start));
    }
    std::optional<uint64_t> nth(uint64_t start, uint64_t end, uint64_t n) const {
        auto it = std::lower_bound(known.begin(), known.end(), start);
        if (n >= static_cast<uint64_t>(known.end() - it) || it[n] >= end) return std::nullopt;
        return it[n];
    }
};

TEST(ScanBlock, MatchesNaiveScan) {
    std::mt19937_64 rng(7);
    EXPECT_TRUE(scan_block("").offsets.empty());
    EXPECT_EQ(scan_block("\n").offsets, std::vector<uint32_t>{0});
    EXPECT_EQ(scan_block("ab\n\ncd\n").offsets, (std::vector<uint32_t>{2, 3, 6}));
    for (unsigned density : {0u, 1u, 50u, 500u, 1000u}) {
        std::string text = random_text(rng, 10000, density);
        std::vector<uint32_t> expected;
        for (uint64_t off : naive_lfs(text)) expected.push_back(static_cast<uint32_t>(off));
        EXPECT_EQ(scan_block(text).offsets, expected) << "density " << density;
    }
    // Every length around the 64-byte steps, LFs at every place of a step
    // (its first and last byte too), bytes from 0x80 up beside them, and
    // the scan starting off any alignment.
    std::string bytes;
    for (int k = 0; k < 300; ++k) bytes += k % 7 == 0 ? '\n' : static_cast<char>(k % 5 == 0 ? 0xD0 : 'a' + k % 26);
    for (size_t shift = 0; shift < 17; ++shift) {
        for (size_t length = 0; length + shift <= bytes.size(); length += length < 140 ? 1 : 37) {
            const std::string_view text = std::string_view(bytes).substr(shift, length);
            std::vector<uint32_t> expected;
            for (uint64_t off : naive_lfs(std::string(text))) expected.push_back(static_cast<uint32_t>(off));
            ASSERT_EQ(scan_block(text).offsets, expected) << "shift " << shift << " length " << length;
        }
    }
    const std::string all_lf(200, '\n');
    EXPECT_EQ(scan_block(all_lf).offsets.size(), 200u);
    EXPECT_EQ(scan_block(all_lf).offsets.back(), 199u);
}

TEST(BufferLineIndex, EmptyOriginalIsCompleteAtOnce) {
    BufferLineIndex index;
    EXPECT_FALSE(index.is_complete());
    EXPECT_EQ(index.exact_original_newline_count(), 0u);
    index.begin_progressive(0, 0);
    EXPECT_TRUE(index.is_complete());
    EXPECT_EQ(index.block_count(), 0u);
    EXPECT_EQ(index.block_size(), kIndexBlockSize);
    EXPECT_EQ(index.exact_original_newline_count(), 0u);
    EXPECT_EQ(index.progressive_line_count(), 0u);
    EXPECT_EQ(index.exact_offset_of_line(0), 0u);
    EXPECT_EQ(index.exact_offset_of_line(1), std::nullopt);
    EXPECT_EQ(index.estimate_offset_of_line(5), 0u);
    EXPECT_EQ(index.line_at_offset(10), 0u);
    EXPECT_FALSE(index.ingest_block(0, {}));
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 0, 100), 0u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 0, 100, 0), std::nullopt);
}

TEST(BufferLineIndex, FourMiBPlusOneHasFiveBlocks) {
    std::string text(4 * kIndexBlockSize + 1, 'a');
    text[kIndexBlockSize - 1] = '\n';  // last byte of block 0
    text.back() = '\n';                // the only byte of block 4
    BufferLineIndex index;
    index.begin_progressive(text.size(), 0);
    EXPECT_EQ(index.block_count(), 5u);
    EXPECT_FALSE(index.is_complete());
    index.scan_original(text);
    EXPECT_TRUE(index.is_complete());
    EXPECT_EQ(index.block_local_offsets(4), std::vector<uint32_t>{0});
    EXPECT_EQ(index.block_local_offsets(0), std::vector<uint32_t>{kIndexBlockSize - 1});
    EXPECT_EQ(index.exact_original_newline_count(), 2u);
    EXPECT_EQ(index.exact_offset_of_line(2), text.size());
    EXPECT_EQ(index.line_at_offset(text.size()), 2u);
    EXPECT_EQ(index.line_at_offset(text.size() - 1), 1u);
}

TEST(BufferLineIndex, LfAsLastByteOfBlockBelongsToThatBlock) {
    const uint64_t bs = 16;
    std::string text(40, 'a');
    text[15] = '\n';
    text[31] = '\n';
    BufferLineIndex index;
    index.begin_progressive(text.size(), bs);
    ASSERT_TRUE(index.ingest_block(0, scan_of_block(text, 0, bs)));
    EXPECT_EQ(index.block_local_offsets(0), std::vector<uint32_t>{15});
    EXPECT_EQ(index.line_at_offset(15), 0u);
    EXPECT_EQ(index.line_at_offset(16), 1u);  // the boundary, exact
    EXPECT_EQ(index.exact_offset_of_line(1), 16u);
    ASSERT_TRUE(index.ingest_block(1, scan_of_block(text, 1, bs)));
    EXPECT_EQ(index.line_at_offset(32), 2u);
    EXPECT_EQ(index.exact_offset_of_line(2), 32u);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 16, 16), 1u);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 0, 15), 0u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 15, 17, 1), 31u);
}

TEST(BufferLineIndex, RefusedBlocksLeaveCountsUnchanged) {
    const uint64_t bs = 8;
    const std::string text = "a\nb\nc\nd\ne\n\n\n\n\n\nxyz\n";  // 3 blocks
    BufferLineIndex index;
    index.begin_progressive(text.size(), bs);
    ASSERT_TRUE(index.ingest_block(1, scan_of_block(text, 1, bs)));
    const uint64_t count = index.exact_original_newline_count();
    const uint64_t estimate = index.progressive_line_count();
    struct Case {
        uint64_t block;
        const char* why;
    } cases[] = {{1, "duplicate"}, {3, "one past the end"}, {UINT64_MAX, "far out of range"}};
    for (const Case& c : cases) {
        BlockNewlines junk{{0, 1, 2, 3}};
        EXPECT_FALSE(index.ingest_block(c.block, junk)) << c.why;
        EXPECT_EQ(index.exact_original_newline_count(), count) << c.why;
        EXPECT_EQ(index.progressive_line_count(), estimate) << c.why;
        EXPECT_EQ(index.blocks_done(), 1u) << c.why;
        EXPECT_EQ(index.block_local_offsets(1), scan_of_block(text, 1, bs).offsets) << c.why;
    }
    ASSERT_TRUE(index.ingest_block(2, scan_of_block(text, 2, bs)));
    ASSERT_TRUE(index.ingest_block(0, scan_of_block(text, 0, bs)));
    EXPECT_TRUE(index.is_complete());
    EXPECT_EQ(index.exact_original_newline_count(), naive_lfs(text).size());
    EXPECT_FALSE(index.ingest_block(0, scan_of_block(text, 0, bs)));
}

// Four blocks of 100 bytes; blocks 0, 1 and 3 done, block 2 not.
TEST(BufferLineIndex, BlocksZeroOneAndThreeOfFourDone) {
    const uint64_t bs = 100;
    std::string text(400, 'a');
    for (uint64_t off : {9u, 99u, 150u, 210u, 250u, 310u, 320u, 399u}) text[off] = '\n';
    BufferLineIndex index;
    index.begin_progressive(text.size(), bs);
    for (uint64_t b : {3u, 0u, 1u}) ASSERT_TRUE(index.ingest_block(b, scan_of_block(text, b, bs)));
    ASSERT_FALSE(index.is_complete());
    EXPECT_EQ(index.exact_original_newline_count(), 6u);  // 2 + 1 + 3, block 2's two unknown
    // Density over the done blocks: 6 LFs in 300 bytes; 100 bytes remain.
    EXPECT_EQ(index.progressive_line_count(), 8u);

    // Exact only for lines whose preceding LF lies in blocks 0 or 1.
    struct LineCase {
        uint64_t line;
        std::optional<uint64_t> offset;
    } lines[] = {{0, 0}, {1, 10}, {2, 100}, {3, 151}, {4, std::nullopt}, {7, std::nullopt}};
    for (const LineCase& c : lines) EXPECT_EQ(index.exact_offset_of_line(c.line), c.offset) << c.line;

    // line_at_offset is exact up to 2 * block_size.
    struct OffsetCase {
        uint64_t offset;
        uint64_t line;
    } offsets[] = {{0, 0}, {9, 0}, {10, 1}, {100, 2}, {151, 3}, {200, 3}};
    for (const OffsetCase& c : offsets) EXPECT_EQ(index.line_at_offset(c.offset), c.line) << c.offset;
    // Beyond, block 2 holds 100 * 6 / 300 = 2 estimated LFs, at the middles
    // of its halves (225 and 275), and block 3 its three real ones, so the
    // lines after them start where they really do.
    EXPECT_EQ(index.line_at_offset(225), 3u);
    EXPECT_EQ(index.line_at_offset(226), 4u);
    EXPECT_EQ(index.line_at_offset(276), 5u);
    EXPECT_EQ(index.line_at_offset(311), 6u);
    EXPECT_EQ(index.line_at_offset(320), 6u);
    EXPECT_EQ(index.line_at_offset(321), 7u);
    EXPECT_EQ(index.line_at_offset(400), 8u);
    EXPECT_EQ(index.estimate_offset_of_line(4), 226u);
    EXPECT_EQ(index.estimate_offset_of_line(5), 276u);
    EXPECT_EQ(index.estimate_offset_of_line(6), 311u);
    EXPECT_EQ(index.estimate_offset_of_line(7), 321u);
    EXPECT_EQ(index.estimate_offset_of_line(8), 400u);
    EXPECT_EQ(index.estimate_offset_of_line(9), 400u);
    EXPECT_EQ(index.estimate_offset_of_line(3), 151u);  // exact where known
    // Snapped to real starts: block 2's estimates move to the line after its
    // LFs (211 after 210, 251 after 250); a start is its own snap.
    struct SnapCase {
        uint64_t offset, after, before;
    } snaps[] = {{226, 251, 211}, {211, 211, 211}, {201, 211, 151}, {276, 311, 251}, {311, 311, 311},
                 {399, 400, 321}, {400, 400, 400}, {0, 0, 0}};
    for (const SnapCase& c : snaps) {
        EXPECT_EQ(index.line_start_at_or_after(c.offset, text), c.after) << c.offset;
        EXPECT_EQ(index.line_start_at_or_before(c.offset, text), c.before) << c.offset;
    }

    // Range counts skip block 2; nth finds the LFs of done blocks only.
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 0, 400), 6u);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 150, 170), 2u);  // 150 and 310
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 200, 100), 0u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 150, 250, 1), 310u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 200, 200, 2), 399u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 200, 199, 2), std::nullopt);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 0, 400, 6), std::nullopt);
}

// The two worked numbers of a centre-out fill: block 0 has one LF near its
// end, block 3 is dense. Line 2 must not start before line 1.
TEST(BufferLineIndex, EstimatesDoNotRunBackwardsPastTheExactPrefix) {
    const uint64_t bs = 1000;
    std::string text(4000, 'a');
    text[990] = '\n';
    for (uint64_t off = 3000; off < 4000; off += 2) text[off] = '\n';
    BufferLineIndex index;
    index.begin_progressive(text.size(), bs);
    ASSERT_TRUE(index.ingest_block(3, scan_of_block(text, 3, bs)));
    ASSERT_TRUE(index.ingest_block(0, scan_of_block(text, 0, bs)));
    EXPECT_EQ(index.exact_offset_of_line(1), 991u);
    EXPECT_GE(index.estimate_offset_of_line(2), 1000u);
    EXPECT_EQ(index.line_at_offset(41), 0u);
    EXPECT_GE(index.line_at_offset(1001), 1u);
    EXPECT_EQ(index.line_at_offset(991), 1u);
    EXPECT_EQ(index.line_at_offset(1000), 1u);
}

// For random texts, block sizes and ingest orders, after every ingest: range
// counts and nth lookups match the LFs of the done blocks; line answers never
// go backwards, agree with each other (the line at the start of a line is
// that line, no line starts after an offset it is said to hold), are exact
// inside the leading done blocks and everywhere once complete.
TEST(BufferLineIndex, ProgressiveAnswersForAnyIngestOrder) {
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 40; ++round) {
        const uint64_t bs = 1 + rng() % 64;
        const size_t size = 1 + rng() % 600;
        const std::string text = random_text(rng, size, round % 4 == 0 ? 500 : 1 + rng() % 120);
        const std::vector<uint64_t> lfs = naive_lfs(text);
        BufferLineIndex index;
        index.begin_progressive(size, bs);
        std::vector<uint64_t> order(index.block_count());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<bool> done(order.size(), false);
        for (uint64_t block : order) {
            ASSERT_TRUE(index.ingest_block(block, scan_of_block(text, block, bs)));
            done[block] = true;
            const Model model(text, bs, done);
            ASSERT_EQ(index.exact_original_newline_count(), model.known.size());
            for (int q = 0; q < 30; ++q) {
                const uint64_t start = rng() % (size + 2);
                const uint64_t length = rng() % (size + 2);
                ASSERT_EQ(index.count_newlines_in_range(BufferKind::Original, start, length),
                          model.count(start, start + length));
                const uint64_t n = rng() % 6;
                ASSERT_EQ(index.nth_newline_in_range(BufferKind::Original, start, length, n),
                          length == 0 ? std::nullopt : model.nth(start, start + length, n));
            }

            uint64_t k = 0;
            while (k < done.size() && done[k]) ++k;
            const uint64_t exact_end = std::min<uint64_t>(size, k * bs);
            const uint64_t estimate = index.progressive_line_count();
            uint64_t previous_line = 0;
            for (uint64_t off = 0; off <= size; ++off) {
                const uint64_t line = index.line_at_offset(off);
                ASSERT_GE(line, previous_line) << "offset " << off;
                ASSERT_LE(line, estimate);
                previous_line = line;
                if (off <= exact_end || index.is_complete()) {
                    const uint64_t truth =
                        static_cast<uint64_t>(std::lower_bound(lfs.begin(), lfs.end(), off) - lfs.begin());
                    ASSERT_EQ(line, truth) << "offset " << off;
                }
            }
            uint64_t previous_offset = 0;
            for (uint64_t line = 0; line <= estimate + 2; ++line) {
                const uint64_t off = index.exact_offset_of_line(line).value_or(index.estimate_offset_of_line(line));
                ASSERT_GE(off, previous_offset) << "line " << line;
                ASSERT_LE(off, size);
                previous_offset = off;
                if (line <= estimate) {
                    ASSERT_EQ(index.line_at_offset(off), line) << "line " << line;
                }
                if (line >= 1 && line - 1 < lfs.size() && (lfs[line - 1] < exact_end || index.is_complete())) {
                    ASSERT_EQ(index.exact_offset_of_line(line), lfs[line - 1] + 1);
                }
            }
            for (uint64_t off = 0; off <= size; ++off) {
                const uint64_t line = index.line_at_offset(off);
                ASSERT_LE(index.estimate_offset_of_line(line), off) << "offset " << off;
            }
        }
        ASSERT_TRUE(index.is_complete());
        ASSERT_EQ(index.progressive_line_count(), lfs.size());
    }
}

// While blocks are missing, lines snapped to real starts: for random texts
// (some with lines longer than a block), block sizes and ingest orders, after
// every ingest each line starts after an LF (or at 0, the end, or a block
// boundary after a block without LF), starts never go backwards, and the
// line of an offset is the last line starting at or before it, so that what
// a line shows and where its offsets are said to lie agree.
TEST(BufferLineIndex, SnappedLinesStartAtRealStartsAndAgreeWithLineAt) {
    std::mt19937_64 rng(53);
    for (int round = 0; round < 40; ++round) {
        const uint64_t bs = 4 + rng() % 60;
        const size_t size = 1 + rng() % 800;
        const unsigned density = round % 5 == 0 ? 3 : 20 + rng() % 200;
        const std::string text = random_text(rng, size, density);
        const std::vector<uint64_t> lfs = naive_lfs(text);
        auto lf_free_block = [&](uint64_t b) {
            const uint64_t start = b * bs, end = std::min<uint64_t>(size, start + bs);
            return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                                text.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c == '\n'; });
        };
        auto is_start = [&](uint64_t s) {
            return s == 0 || s == size || text[s - 1] == '\n' || (s % bs == 0 && lf_free_block(s / bs - 1));
        };
        BufferLineIndex index;
        index.begin_progressive(size, bs);
        std::vector<uint64_t> order(index.block_count());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        for (uint64_t block : order) {
            ASSERT_TRUE(index.ingest_block(block, scan_of_block(text, block, bs)));
            const uint64_t lines = index.progressive_line_count();
            std::vector<uint64_t> starts;
            for (uint64_t line = 0; line <= lines; ++line) {
                const uint64_t s = index.line_start_at_or_after(index.estimate_offset_of_line(line), text);
                ASSERT_TRUE(is_start(s)) << "line " << line << " starts at " << s;
                ASSERT_TRUE(starts.empty() || s >= starts.back()) << "line " << line;
                starts.push_back(s);
            }
            for (uint64_t off = 0; off <= size; ++off) {
                const uint64_t before = index.line_start_at_or_before(off, text);
                ASSERT_TRUE(is_start(before) && before <= off && (before < size || off == 0 || text[size - 1] == '\n'))
                    << "offset " << off;
                const uint64_t line = index.line_at_offset(before);
                ASSERT_LE(line, lines);
                ASSERT_LE(starts[line], off) << "offset " << off;
                if (line < lines) {
                    ASSERT_TRUE(starts[line + 1] > off || starts[line + 1] == size) << "offset " << off;
                }
            }
            if (index.is_complete()) {
                for (uint64_t line = 1; line <= lfs.size(); ++line) ASSERT_EQ(starts[line], lfs[line - 1] + 1);
            }
        }
    }
}

// Lookups inside a block start from where an even spread would put the LF;
// bunched LFs (all at a block's start, its end, or in bursts) are the hard
// case for that.
TEST(BufferLineIndex, BunchedNewlinesInLargeBlocks) {
    const uint64_t bs = 4096;
    std::string text(5 * bs - 100, 'a');
    for (uint64_t i = 0; i < 300; ++i) text[i] = '\n';                     // start of block 0
    for (uint64_t i = 2 * bs - 200; i < 2 * bs; ++i) text[i] = '\n';       // end of block 1
    for (uint64_t i = 2 * bs + 1000; i < 2 * bs + 1100; i += 3) text[i] = '\n';
    text[3 * bs + 2000] = '\n';                                            // a lone LF in block 3
    for (uint64_t i = 4 * bs; i < text.size(); i += 97) text[i] = '\n';    // even in block 4
    const std::vector<uint64_t> lfs = naive_lfs(text);
    BufferLineIndex index;
    index.begin_progressive(0, bs);
    index.scan_original(text);
    for (uint64_t off = 0; off <= text.size(); ++off) {
        const uint64_t truth = static_cast<uint64_t>(std::lower_bound(lfs.begin(), lfs.end(), off) - lfs.begin());
        ASSERT_EQ(index.line_at_offset(off), truth) << off;
    }
    std::mt19937_64 rng(3);
    for (int q = 0; q < 2000; ++q) {
        const uint64_t a = rng() % (text.size() + 1), b = rng() % (text.size() + 1);
        const uint64_t start = std::min(a, b), end = std::max(a, b);
        const uint64_t truth = static_cast<uint64_t>(std::lower_bound(lfs.begin(), lfs.end(), end) -
                                                     std::lower_bound(lfs.begin(), lfs.end(), start));
        ASSERT_EQ(index.count_newlines_in_range(BufferKind::Original, start, end - start), truth);
    }
}

// Offsets near 2^64 (a hostile or odd cache record) must not wrap.
TEST(BufferLineIndex, HugeOriginalDoesNotWrap) {
    const uint64_t bs = uint64_t{1} << 62;
    const uint64_t total = UINT64_MAX - 5;  // four blocks, the last one short
    BufferLineIndex index;
    index.begin_progressive(total, bs);
    ASSERT_EQ(index.block_count(), 4u);
    for (uint64_t b : {0u, 1u}) ASSERT_TRUE(index.ingest_block(b, BlockNewlines{{0}}));
    EXPECT_EQ(index.line_at_offset(1), 1u);
    EXPECT_EQ(index.line_at_offset(2 * bs), 2u);
    // 2 LFs per 2^63 bytes, and 2^63 - 6 bytes left (2^63 as a double).
    EXPECT_EQ(index.progressive_line_count(), 4u);
    EXPECT_EQ(index.line_at_offset(total), 4u);
    EXPECT_EQ(index.line_at_offset(2 * bs + 1), 2u);
    EXPECT_LT(index.estimate_offset_of_line(4), total);
    EXPECT_GT(index.estimate_offset_of_line(3), 2 * bs);
    EXPECT_EQ(index.estimate_offset_of_line(5), total);
    for (uint64_t b : {3u, 2u}) ASSERT_TRUE(index.ingest_block(b, BlockNewlines{{0, 7}}));
    ASSERT_TRUE(index.is_complete());
    EXPECT_EQ(index.line_at_offset(1), 1u);
    EXPECT_EQ(index.line_at_offset(3 * bs + 1), 5u);
    EXPECT_EQ(index.line_at_offset(total), 6u);
    EXPECT_EQ(index.line_at_offset(UINT64_MAX), 6u);
    EXPECT_EQ(index.exact_offset_of_line(6), 3 * bs + 8);
    EXPECT_EQ(index.estimate_offset_of_line(7), total);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 1, UINT64_MAX), 5u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Original, 2 * bs, UINT64_MAX, 3), 3 * bs + 7);
}

TEST(BufferLineIndex, AddedBufferNewlines) {
    BufferLineIndex index;
    index.begin_progressive(0, 0);
    index.on_appended_to_added("ab\ncd", 0);
    index.on_appended_to_added("\n\nx\n", 5);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Added, 0, 9), 4u);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Added, 3, 5), 2u);  // 5 and 6
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Added, 2, 0), 0u);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Added, 2, UINT64_MAX), 4u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Added, 3, 6, 2), 8u);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Added, 3, 5, 2), std::nullopt);
    EXPECT_EQ(index.nth_newline_in_range(BufferKind::Added, 0, 9, 4), std::nullopt);
    // The original's LFs and the added buffer's are kept apart.
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Original, 0, 9), 0u);
    index.begin_progressive(10, 4);
    EXPECT_EQ(index.count_newlines_in_range(BufferKind::Added, 0, 9), 0u);
}

TEST(BufferLineIndex, CompleteBlocksRoundTripAndMoveAndClear) {
    const std::string text = "one\ntwo\n\nthree\nfour five six\n";
    BufferLineIndex scanned;
    scanned.begin_progressive(0, 5);
    scanned.scan_original(text);  // keeps the block size it was given
    ASSERT_EQ(scanned.block_size(), 5u);
    std::vector<std::vector<uint32_t>> blocks;
    for (uint64_t b = 0; b < scanned.block_count(); ++b) blocks.push_back(scanned.block_local_offsets(b));
    EXPECT_TRUE(scanned.block_local_offsets(scanned.block_count()).empty());

    BufferLineIndex rebuilt = BufferLineIndex::from_complete_blocks(text.size(), 5, blocks);
    EXPECT_TRUE(rebuilt.is_complete());
    for (uint64_t off = 0; off <= text.size(); ++off) EXPECT_EQ(rebuilt.line_at_offset(off), scanned.line_at_offset(off));

    blocks.pop_back();
    EXPECT_FALSE(BufferLineIndex::from_complete_blocks(text.size(), 5, blocks).is_complete());

    BufferLineIndex moved(std::move(rebuilt));
    EXPECT_TRUE(moved.is_complete());
    EXPECT_EQ(moved.exact_original_newline_count(), 5u);
    EXPECT_FALSE(rebuilt.is_complete());  // NOLINT(bugprone-use-after-move): moved-from is cleared
    EXPECT_EQ(rebuilt.exact_original_newline_count(), 0u);
    EXPECT_EQ(rebuilt.block_count(), 0u);

    moved.clear();
    EXPECT_FALSE(moved.is_complete());
    EXPECT_EQ(moved.block_size(), 0u);
    EXPECT_EQ(moved.exact_original_newline_count(), 0u);
    EXPECT_EQ(moved.line_at_offset(3), 0u);
    EXPECT_EQ(moved.count_newlines_in_range(BufferKind::Original, 0, 100), 0u);
    EXPECT_EQ(moved.nth_newline_in_range(BufferKind::Original, 0, 100, 0), std::nullopt);
    EXPECT_EQ(moved.memory_bytes(), 0u);
}

}  // namespace
}  // namespace editor
