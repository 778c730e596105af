#include "editor/workspace/index/root_stats.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

#include "cidx_fixture.h"
#include "editor/io/mapped_file.h"
#include "editor/workspace/index/segment_view.h"
#include "scratch_dir.h"

namespace editor::cidx {
namespace {

RootStats numbered() {
    RootStats stats;
    stats.outcome = "finished";
    uint64_t n = 1;
    for (const RootCount& count : kRootCounts) stats.*count.counter = n++ * 1'000'000'007ull;
    return stats;
}

TEST(RootStatsTest, EncodesVersionOutcomeAndTheCountersInOrder) {
    RootStats stats = numbered();
    stats.outcome = "finished\nsecond line";
    const std::string text = encode_stats(stats);
    std::string expected = "version=1\noutcome=finished\n";
    uint64_t n = 1;
    for (const RootCount& count : kRootCounts) {
        expected += std::string(count.key) + "=" + std::to_string(n++ * 1'000'000'007ull) + "\n";
    }
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.ends_with("\ndisk_bytes=22000000154\n"));
    stats.outcome = "finished";
    EXPECT_EQ(decode_stats(text), stats);
    EXPECT_EQ(decode_stats(encode_stats(RootStats{})), RootStats{});
}

TEST(RootStatsTest, DecodingCases) {
    auto with = [](std::string outcome, uint64_t indexed) {
        RootStats s;
        s.outcome = std::move(outcome);
        s.indexed = indexed;
        return std::optional<RootStats>(s);
    };
    const std::optional<RootStats> none;
    const struct {
        const char* name;
        std::string text;
        std::optional<RootStats> expected;
    } cases[] = {
        {"empty text", "", none},
        {"outcome without version", "outcome=finished\n", none},
        {"version alone", "version=1", with("", 0)},
        {"version 2", "version=2\n", none},
        {"version with a space", "version=1 \n", none},
        {"a second version line of 2", "version=1\nversion=2\n", none},
        {"counter followed by CR", "version=1\nindexed=12\r\n", none},
        {"CR LF line ends", "version=1\r\n", none},
        {"leading zeros", "version=1\nindexed=007\n", with("", 7)},
        {"space before the equals sign", "version=1\nindexed =5\n", with("", 0)},
        {"line without equals", "version=1\nindexed\n", none},
        {"empty counter", "version=1\nindexed=\n", none},
        {"signed counter", "version=1\nindexed=+1\n", none},
        {"negative counter", "version=1\nindexed=-1\n", none},
        {"largest counter", "version=1\nindexed=18446744073709551615", with("", 18'446'744'073'709'551'615ull)},
        {"overflowing counter", "version=1\nindexed=18446744073709551616", none},
        {"later line wins", "version=1\nindexed=3\nindexed=4\n", with("", 4)},
        {"empty lines skipped", "\n\nversion=1\n\n\nindexed=3", with("", 3)},
        {"unknown keys ignored", "version=1\nfuture=x y z\noutcome=finished\n", with("finished", 0)},
        {"outcome holding equals", "version=1\noutcome=a=b\n", with("a=b", 0)},
        {"empty outcome", "version=1\noutcome=\n", with("", 0)},
        {"version last", "indexed=9\nversion=1\n", with("", 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_stats(c.text), c.expected) << c.name;
}

TEST(RootStatsTest, SavedAndLoadedThroughTheFolder) {
    ScratchDir dir;
    EXPECT_FALSE(load_stats(dir.path()));
    ASSERT_TRUE(save_stats(dir.path(), numbered()));
    EXPECT_EQ(load_stats(dir.path()), numbered());
    struct stat st;
    ASSERT_EQ(::stat(dir.path("build-stats.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string big = "version=1\n";
    big.resize((1u << 20) + 1, '\n');
    dir.write("build-stats.txt", big);
    EXPECT_FALSE(load_stats(dir.path()));
    big.pop_back();
    dir.write("build-stats.txt", big);
    EXPECT_EQ(load_stats(dir.path()), RootStats{});
    EXPECT_FALSE(save_stats(dir.path("nowhere"), RootStats{}));
}

TEST(RootStatsTest, FillSizesSumsTheSegmentsAndReplacesEarlierValues) {
    ScratchDir dir;
    const auto a = cidx_fixture::input_of({{"a.txt", "alpha beta gamma", ""}, {"b.txt", "beta", "stored"}});
    const auto b = cidx_fixture::input_of({{"c.txt", "\xD0\x96\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xB9", ""}});
    SegmentSizes sa, sb;
    ASSERT_TRUE(write_segment(dir.path("1.seg"), a.pairs, a.files, nullptr, &sa));
    ASSERT_TRUE(write_segment(dir.path("2.seg"), b.pairs, b.files, nullptr, &sb));
    auto ma = MappedFile::open(dir.path("1.seg"));
    auto mb = MappedFile::open(dir.path("2.seg"));
    const std::vector<SegmentView> views = {*SegmentView::open(ma->view()), *SegmentView::open(mb->view())};

    RootStats stats = numbered();
    fill_sizes(views, stats);
    EXPECT_EQ(stats.segments, 2u);
    EXPECT_EQ(stats.pairs, a.pairs.size() + b.pairs.size());
    EXPECT_EQ(stats.dictionary_bytes, sa.dictionary_bytes + sb.dictionary_bytes);
    EXPECT_EQ(stats.lists_bytes, sa.lists_bytes + sb.lists_bytes);
    EXPECT_EQ(stats.files_bytes, sa.files_bytes + sb.files_bytes);
    EXPECT_EQ(stats.disk_bytes, std::filesystem::file_size(dir.path("1.seg")) + std::filesystem::file_size(dir.path("2.seg")));
    EXPECT_EQ(stats.indexed, numbered().indexed);  // the builder's counters stay
    fill_sizes({}, stats);
    EXPECT_EQ(stats.segments, 0u);
    EXPECT_EQ(stats.disk_bytes, 0u);
}

}  // namespace
}  // namespace editor::cidx
