#include "editor/io/line_index_record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "editor/io/fnv1a64.h"
#include "tests/support/allocation_tracker.h"

namespace editor {
namespace {

// The largest single allocation made while it lives, so that a test can show
// that a hostile count is refused before anything is sized by it.
class LargestAllocation {
public:
    size_t bytes() const { return tracker_.largest(); }

private:
    test_support::AllocationTracker tracker_;
};

const SidecarKey kKey{123456, 1700000000123, 0x1111222233334444ull, 0x5555666677778888ull};

// Offsets of the header's fields.
constexpr size_t kAtVersion = 4, kAtKey = 8, kAtTotal = 40, kAtBlockSize = 48, kAtBlockCount = 56,
                 kAtNewlines = 64, kAtBlocks = 72;

void put_u32_at(std::string& record, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) record[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void put_u64_at(std::string& record, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) record[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Writes a fresh checksum, so that only the rule under test can refuse.
void reseal(std::string& record) {
    put_u64_at(record, record.size() - 8, fnv1a64(std::string_view(record).substr(0, record.size() - 8)));
}

BufferLineIndex index_of(std::string_view text, uint64_t block_size) {
    BufferLineIndex index;
    index.begin_progressive(0, block_size);
    index.scan_original(text);
    return index;
}

void expect_same_answers(const BufferLineIndex& a, const BufferLineIndex& b) {
    ASSERT_EQ(a.is_complete(), b.is_complete());
    ASSERT_EQ(a.total_size(), b.total_size());
    ASSERT_EQ(a.block_size(), b.block_size());
    ASSERT_EQ(a.block_count(), b.block_count());
    ASSERT_EQ(a.exact_original_newline_count(), b.exact_original_newline_count());
    ASSERT_EQ(a.progressive_line_count(), b.progressive_line_count());
    for (uint64_t off = 0; off <= a.total_size() + 1; ++off) ASSERT_EQ(a.line_at_offset(off), b.line_at_offset(off));
    for (uint64_t line = 0; line <= a.exact_original_newline_count() + 2; ++line) {
        ASSERT_EQ(a.exact_offset_of_line(line), b.exact_offset_of_line(line));
        ASSERT_EQ(a.estimate_offset_of_line(line), b.estimate_offset_of_line(line));
    }
    for (uint64_t block = 0; block <= a.block_count(); ++block)
        ASSERT_EQ(a.block_local_offsets(block), b.block_local_offsets(block));
    std::mt19937_64 rng(5);
    for (int q = 0; q < 200; ++q) {
        const uint64_t start = rng() % (a.total_size() + 2), length = rng() % (a.total_size() + 2), n = rng() % 8;
        ASSERT_EQ(a.count_newlines_in_range(BufferKind::Original, start, length),
                  b.count_newlines_in_range(BufferKind::Original, start, length));
        ASSERT_EQ(a.nth_newline_in_range(BufferKind::Original, start, length, n),
                  b.nth_newline_in_range(BufferKind::Original, start, length, n));
    }
}

// 5 blocks of 16 bytes, the last one 9 bytes; LFs at a block's first and last
// byte and a block with none.
const std::string kText = "\nab\ncd\nef\ngh\nij\n" "klmnopqrstuvwxyz" "0123456789abcde\n" "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
                          "xyz\nuvw\n\n";

std::string sample_record() { return serialize_index(index_of(kText, 16), kKey); }

TEST(Fnv1a64, CheckValuesUseTheEngineBasis) {
    struct Case {
        const char* text;
        uint64_t hash;
    } cases[] = {{"", 0x14650fb0739d0383ull}, {"a", 0x44bd8ad473cd9906ull}, {"hello", 0x005a0d15131ec7a1ull}};
    for (const Case& c : cases) EXPECT_EQ(fnv1a64(c.text), c.hash) << '"' << c.text << '"';
    EXPECT_EQ(fnv1a64_extend(fnv1a64("he"), "llo"), fnv1a64("hello"));
    EXPECT_EQ(fnv1a64(std::string_view("\0\0", 2)) == fnv1a64(std::string_view("\0", 1)), false);
}

TEST(SidecarKey, HashesHeadAndTailSamples) {
    EXPECT_EQ(make_sidecar_key(nullptr, 0, 42), (SidecarKey{0, 42, 0, 0}));
    EXPECT_EQ(make_sidecar_key("abc", 0, 42), (SidecarKey{0, 42, 0, 0}));
    EXPECT_EQ(make_sidecar_key(nullptr, 10, 42), (SidecarKey{10, 42, 0, 0}));

    const SidecarKey small = make_sidecar_key("hello", 5, 7);
    EXPECT_EQ(small, (SidecarKey{5, 7, fnv1a64("hello"), fnv1a64("hello")}));

    std::string big(kSidecarSampleBytes + 3, 'x');
    big[0] = 'A';
    big[big.size() - 1] = 'Z';
    const SidecarKey key = make_sidecar_key(big.data(), big.size(), 9);
    EXPECT_EQ(key.head_hash, fnv1a64(std::string_view(big).substr(0, kSidecarSampleBytes)));
    EXPECT_EQ(key.tail_hash, fnv1a64(std::string_view(big).substr(3)));
    EXPECT_NE(key.head_hash, key.tail_hash);
}

TEST(LineIndexRecord, EmptyOriginalIsEightyBytes) {
    BufferLineIndex empty;
    empty.begin_progressive(0, 0);
    const std::string record = serialize_index(empty, SidecarKey{0, 5, 0, 0});
    ASSERT_EQ(record.size(), 80u);
    EXPECT_EQ(record.substr(0, 8), std::string("MRX1\x01\0\0\0", 8));
    std::optional<BufferLineIndex> back = deserialize_index(record, SidecarKey{0, 5, 0, 0});
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->is_complete());
    EXPECT_EQ(back->block_count(), 0u);
    EXPECT_EQ(back->exact_original_newline_count(), 0u);

    // A cleared index (block size 0) writes a record that reads back as well.
    BufferLineIndex cleared;
    const std::string zero = serialize_index(cleared, kKey);
    ASSERT_EQ(zero.size(), 80u);
    ASSERT_TRUE(deserialize_index(zero, kKey).has_value());
}

TEST(LineIndexRecord, RoundTripAnswersLikeTheOriginal) {
    std::mt19937_64 rng(99);
    std::string random(5000, 'q');
    for (char& c : random)
        if (rng() % 13 == 0) c = '\n';
    struct Case {
        std::string text;
        uint64_t block_size;
    } cases[] = {{kText, 16}, {kText, 1}, {kText, 1000}, {random, 64}, {random, 4999}, {std::string(300, '\n'), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block_size);
        const BufferLineIndex original = index_of(c.text, c.block_size);
        const std::string record = serialize_index(original, kKey);
        EXPECT_EQ(record.size(), 80 + 4 * original.block_count() + 4 * original.exact_original_newline_count());
        std::optional<BufferLineIndex> back = deserialize_index(record, kKey);
        ASSERT_TRUE(back.has_value());
        expect_same_answers(original, *back);
        EXPECT_EQ(serialize_index(*back, kKey), record);
    }
}

TEST(LineIndexRecord, RefusesEveryTruncationFlipAndAppendedByte) {
    const std::string record = sample_record();
    ASSERT_TRUE(deserialize_index(record, kKey).has_value());
    for (size_t len = 0; len < record.size(); ++len)
        ASSERT_FALSE(deserialize_index(std::string_view(record).substr(0, len), kKey)) << "prefix " << len;
    for (size_t at = 0; at < record.size(); ++at) {
        for (unsigned char mask : {0x01, 0x80, 0xff}) {
            std::string bad = record;
            bad[at] = static_cast<char>(bad[at] ^ mask);
            ASSERT_FALSE(deserialize_index(bad, kKey)) << "byte " << at << " mask " << int(mask);
        }
    }
    for (char extra : {'\0', 'x'}) EXPECT_FALSE(deserialize_index(record + extra, kKey));
}

TEST(LineIndexRecord, RefusesAnyOtherKey) {
    const std::string record = sample_record();
    for (int field = 0; field < 4; ++field) {
        SidecarKey other = kKey;
        uint64_t* fields[] = {&other.size, &other.mtime, &other.head_hash, &other.tail_hash};
        *fields[field] += 1;
        EXPECT_FALSE(deserialize_index(record, other)) << "field " << field;
        // A record made under the other key is refused under the right one.
        std::string rekeyed = record;
        put_u64_at(rekeyed, kAtKey + 8 * static_cast<size_t>(field), *fields[field]);
        reseal(rekeyed);
        EXPECT_FALSE(deserialize_index(rekeyed, kKey)) << "field " << field;
        EXPECT_TRUE(deserialize_index(rekeyed, other)) << "field " << field;
    }
}

// Records with a valid checksum that break one structural rule each.
TEST(LineIndexRecord, RefusesResealedStructuralFaults) {
    const std::string good = sample_record();
    // Blocks: [1 LF at 0,3,6,9,12,15 -> 6 LFs] [0] [1 LF at 15] [16 LFs] [3 LFs].
    const size_t block0 = kAtBlocks;                 // count 6, offsets 0 3 6 9 12 15
    const size_t block2 = block0 + 4 + 24 + 4;       // count 1, offset 15
    const size_t block4 = block2 + 8 + 4 + 64;       // count 3, offsets 3 7 8 (last block is 9 bytes)
    struct Case {
        const char* what;
        size_t at;
        uint64_t value;
        bool wide;
    } cases[] = {
        {"version 2", kAtVersion, 2, false},
        {"block count one more", kAtBlockCount, 6, true},
        {"block count one less", kAtBlockCount, 4, true},
        {"block size 0 with data", kAtBlockSize, 0, true},
        {"block size changes the block count", kAtBlockSize, 32, true},
        {"newline count one more", kAtNewlines, 27, true},
        {"newline count one less", kAtNewlines, 25, true},
        {"offset equal to block size", block2 + 4, 16, false},
        {"offset far past block size", block2 + 4, 0xffffffffu, false},
        {"offsets out of order", block0 + 4, 4, false},  // 4 before 3
        {"repeated offset", block0 + 8, 0, false},       // 0, 0
        {"offset past the short last block", block4 + 12, 9, false},
        {"offset at the end of the short last block", block4 + 12, 12, false},
        {"count of a block near 2^32", block0, 0xfffffffeu, false},
        {"count of a block one more", block2, 2, false},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        if (c.wide) {
            put_u64_at(bad, c.at, c.value);
        } else {
            put_u32_at(bad, c.at, static_cast<uint32_t>(c.value));
        }
        reseal(bad);
        LargestAllocation largest;
        EXPECT_FALSE(deserialize_index(bad, kKey)) << c.what;
        EXPECT_LT(largest.bytes(), 4096u) << c.what;
    }
}

TEST(LineIndexRecord, HugeCountsAllocateNothingLarge) {
    struct Case {
        uint64_t total_size, block_size, block_count;
    } cases[] = {
        {uint64_t{1} << 62, 1, uint64_t{1} << 62},
        {UINT64_MAX, 1, UINT64_MAX},
        {0xffffffffull * 16, 16, 0xffffffffull},
    };
    for (const Case& c : cases) {
        std::string bad(kAtBlocks, '\0');
        std::memcpy(bad.data(), "MRX1", 4);
        put_u32_at(bad, kAtVersion, 1);
        put_u64_at(bad, kAtKey, kKey.size);
        put_u64_at(bad, kAtKey + 8, kKey.mtime);
        put_u64_at(bad, kAtKey + 16, kKey.head_hash);
        put_u64_at(bad, kAtKey + 24, kKey.tail_hash);
        put_u64_at(bad, kAtTotal, c.total_size);
        put_u64_at(bad, kAtBlockSize, c.block_size);
        put_u64_at(bad, kAtBlockCount, c.block_count);
        bad += std::string(4096, '\0');
        bad += std::string(8, '\0');
        reseal(bad);
        LargestAllocation largest;
        EXPECT_FALSE(deserialize_index(bad, kKey)) << c.block_count;
        EXPECT_LT(largest.bytes(), 4096u) << c.block_count;
    }
    // A sound record of 1000 empty one-byte blocks is accepted.
    BufferLineIndex many;
    many.begin_progressive(0, 1);
    many.scan_original(std::string(1000, 'a'));
    const std::string record = serialize_index(many, kKey);
    ASSERT_EQ(record.size(), 80u + 4000u);
    LargestAllocation largest;  // also shows that the tracking sees the index
    EXPECT_TRUE(deserialize_index(record, kKey).has_value());
    EXPECT_GE(largest.bytes(), 1000 * sizeof(std::vector<uint64_t>));
}

// Writes the fuzz corpus: a few sound records and some broken ones. Run with
// ZUN_CORPUS_DIR=editor/fuzz/corpus/line_index_record and the flags
// --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzCorpus'.
TEST(LineIndexRecord, DISABLED_WriteFuzzCorpus) {
    const char* dir = std::getenv("ZUN_CORPUS_DIR");
    ASSERT_NE(dir, nullptr);
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << bytes;
    };
    BufferLineIndex empty;
    empty.begin_progressive(0, 0);
    write("empty", serialize_index(empty, kKey));
    const std::string sample = sample_record();
    write("sample", sample);
    write("one_block", serialize_index(index_of("line one\nline two\n\nlast", 64), kKey));
    write("dense", serialize_index(index_of(std::string(64, '\n'), 8), kKey));
    write("short_last_block", serialize_index(index_of("ab\ncd\nef\ngh\n", 5), kKey));
    write("truncated", sample.substr(0, sample.size() / 2));
    write("header_only", sample.substr(0, kAtBlocks));
    std::string flipped = sample;
    flipped[kAtBlocks + 6] ^= 0x40;
    write("flipped", flipped);
    std::string unsorted = sample;
    put_u32_at(unsorted, kAtBlocks + 4, 4);
    reseal(unsorted);
    write("unsorted_resealed", unsorted);
    std::string huge = sample;
    put_u32_at(huge, kAtBlocks, 0xfffffffeu);
    reseal(huge);
    write("huge_count_resealed", huge);
}

}  // namespace
}  // namespace editor
