// The segment writer and reader together: what the writer produces reads
// back exactly, and what a damaged or foreign file holds is refused or
// reported as damaged, never read past.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>

#include "cidx_fixture.h"
#include "editor/io/little_endian.h"
#include "editor/io/mapped_file.h"
#include "editor/io/mapping_guard.h"
#include "editor/workspace/index/leb128.h"
#include "editor/workspace/index/segment_layout.h"
#include "editor/workspace/index/segment_view.h"
#include "editor/workspace/index/segment_writer.h"
#include "scratch_dir.h"

namespace editor::cidx {
namespace {

namespace L = segment_layout;
using cidx_fixture::Document;
using cidx_fixture::SegmentInput;
using Status = SegmentView::LookupStatus;

void put_u32(std::string& bytes, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
void put_u64(std::string& bytes, uint64_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
uint64_t section_offset_field(size_t s) { return L::kSectionTable + 16 * s; }

class SegmentTest : public ::testing::Test {
protected:
    std::string written(const SegmentInput& input, const std::string& name = "1.seg") {
        const auto path = dir_.path(name);
        EXPECT_TRUE(cidx_fixture::write(path, input));
        return ScratchDir::read(path);
    }
    std::vector<Document> documents() const {
        return {
            {"src/main.cpp", "int main() { return Zhe(); } // \xD0\x96\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xB9\r\n", ""},
            {"docs/\xE6\x97\xA5\xE6\x9C\xAC.md", "# \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nHello WORLD \xF0\x9F\x98\x80\n", ""},
            {"rtl/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D hello", ""},
            {"books/novel.epub", "Chapter one. \xC3\x89t\xC3\xA9 \xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1",
             "Chapter one.\n\xC3\x89t\xC3\xA9\n"},
            {"empty.txt", "", ""},
            {"a", "hello hello hello", ""},
        };
    }
    ScratchDir dir_;
};

TEST_F(SegmentTest, AnEmptySegmentIsTheHeaderBucketsAndSingleZeros) {
    SegmentSizes sizes;
    ASSERT_TRUE(write_segment(dir_.path("0.seg"), {}, {}, nullptr, &sizes));
    const std::string bytes = ScratchDir::read(dir_.path("0.seg"));
    ASSERT_EQ(bytes.size(), 262'440u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ZUNCSEG\0", 8));
    const auto view = SegmentView::open(bytes);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->version(), 3u);
    EXPECT_EQ(view->trigram_count(), 0u);
    EXPECT_EQ(view->file_count(), 0u);
    EXPECT_EQ(view->section_offset(L::kThirdBytes), 262'408u);
    for (const size_t s : {L::kFirstBlocks, L::kBlockOffsets, L::kPathOffsets, L::kTextOffsets}) {
        const uint64_t at = view->section_offset(s);
        EXPECT_EQ(view->section_length(s), s == L::kFirstBlocks || s == L::kPathOffsets ? 4u : 8u) << s;
        EXPECT_TRUE(std::all_of(bytes.begin() + at, bytes.begin() + at + view->section_length(s),
                                [](char c) { return c == 0; }));
    }
    EXPECT_EQ(view->lookup(0x616263).status, Status::Absent);
    EXPECT_EQ(sizes, view->sizes());
    EXPECT_EQ(sizes.disk_bytes, 262'440u);
    EXPECT_EQ(sizes.dictionary_bytes, 262'148u + 4u);
}

TEST_F(SegmentTest, WrittenDocumentsReadBackExactly) {
    const std::vector<Document> docs = documents();
    const SegmentInput input = cidx_fixture::input_of(docs);
    SegmentSizes sizes;
    ASSERT_TRUE(write_segment(dir_.path("1.seg"), input.pairs, input.files, nullptr, &sizes));
    const std::string bytes = ScratchDir::read(dir_.path("1.seg"));
    const auto view = SegmentView::open(bytes);
    ASSERT_TRUE(view);
    EXPECT_EQ(sizes, view->sizes());
    EXPECT_EQ(view->posting_count(), input.pairs.size());
    EXPECT_EQ(view->file_count(), docs.size());

    std::map<uint32_t, std::vector<uint32_t>> lists;
    for (const uint64_t p : input.pairs) lists[pair_trigram(p)].push_back(pair_file(p));
    EXPECT_EQ(view->trigram_count(), lists.size());
    uint32_t index = 0;
    for (const auto& [trigram, files] : lists) {
        const auto found = view->lookup(trigram);
        ASSERT_EQ(found.status, Status::Found) << std::hex << trigram;
        EXPECT_EQ(found.index, index);
        EXPECT_EQ(view->find(trigram), index);
        EXPECT_EQ(view->trigram(index), trigram);
        EXPECT_EQ(view->third_byte(index), trigram & 0xFF);
        EXPECT_EQ(view->doc_freq(index), files.size());
        EXPECT_EQ(view->files_of(index), files);
        EXPECT_EQ(view->list_bytes(index), 12u + (files.size() - 1));  // small deltas: one byte each
        ++index;
    }
    // "zhe" folded, so the capital's trigram is absent and the small one found.
    TrigramCollector collector;
    EXPECT_EQ(view->lookup(collector.collect("\xD0\x96\xD0\xB8")[0]).status, Status::Found);
    EXPECT_EQ(view->lookup(0x5A6865).status, Status::Absent);  // "Zhe" as written
    EXPECT_EQ(view->lookup(0x1000000).status, Status::Absent);
    EXPECT_EQ(view->trigram(view->trigram_count()), SegmentView::kNoTrigram);
    EXPECT_EQ(view->cell_start(65'536), view->trigram_count());
    EXPECT_FALSE(view->files_of(view->trigram_count()));

    for (uint32_t i = 0; i < docs.size(); ++i) {
        const auto file = view->file(i);
        ASSERT_TRUE(file) << i;
        EXPECT_EQ(file->path, docs[i].path);
        EXPECT_EQ(file->size, input.files[i].size);
        EXPECT_EQ(file->mtime_ns, input.files[i].mtime_ns);
        EXPECT_TRUE(file->text.empty());
        EXPECT_EQ(view->text(i), docs[i].stored);
    }
    EXPECT_FALSE(view->file(static_cast<uint32_t>(docs.size())));
    EXPECT_FALSE(view->text(static_cast<uint32_t>(docs.size())));

    struct stat st;
    ASSERT_EQ(::stat(dir_.path("1.seg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SegmentTest, ListsOf128And129FilesTakeOneAndTwoBlocks) {
    for (const uint32_t n : {128u, 129u}) {
        std::vector<uint64_t> pairs;
        for (uint32_t f = 0; f < n; ++f) pairs.push_back(make_pair(0x414243, f * 2));
        const std::string bytes = written(cidx_fixture::input_of_pairs(2 * n, pairs));
        const auto view = SegmentView::open(bytes);
        ASSERT_TRUE(view);
        const auto entry = view->entry(0);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->end_block - entry->first_block, n == 128 ? 1u : 2u);
        EXPECT_EQ(view->block_count(), n == 128 ? 1u : 2u);
        EXPECT_EQ(view->section_length(L::kDeltas), 127u);
        const uint64_t offsets = view->section_offset(L::kBlockOffsets);
        if (n == 129) {
            EXPECT_EQ(load_le<uint64_t>(bytes.data() + offsets + 8), 127u);
            EXPECT_EQ(load_le<uint64_t>(bytes.data() + offsets + 16), 127u);  // one posting, no deltas
            EXPECT_EQ(load_le<uint32_t>(bytes.data() + view->section_offset(L::kBlockHeads) + 4), 256u);
        }
        const auto files = view->files_of(0);
        ASSERT_TRUE(files);
        std::vector<uint32_t> expected;
        for (uint32_t f = 0; f < n; ++f) expected.push_back(f * 2);
        EXPECT_EQ(*files, expected);
        EXPECT_EQ(view->list_bytes(0), 12u * entry->end_block + 127u);
    }
}

TEST_F(SegmentTest, DeltasAreLeb128AndTheExtremeTrigramsSitInTheEdgeCells) {
    const struct {
        uint32_t delta;
        std::string bytes;
    } deltas[] = {{1, "\x01"}, {127, "\x7F"}, {128, std::string("\x80\x01", 2)}, {20'000, "\xA0\x9C\x01"},
                  {4'000'000'000u, "\x80\xD0\xAC\xF3\x0E"}};
    for (const auto& d : deltas) {
        unsigned char out[5];
        ASSERT_EQ(write_leb128(d.delta, out), d.bytes.size());
        EXPECT_EQ(leb128_length(d.delta), d.bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), d.bytes.size()), d.bytes);
    }
    for (const auto& d : std::span(deltas).first(4)) {
        const SegmentInput input =
            cidx_fixture::input_of_pairs(d.delta + 1, {make_pair(0, 0), make_pair(0, d.delta), make_pair(0xFFFFFF, 0)});
        const std::string bytes = written(input);
        const auto view = SegmentView::open(bytes);
        ASSERT_TRUE(view);
        EXPECT_EQ(bytes.substr(view->section_offset(L::kDeltas), view->section_length(L::kDeltas)), d.bytes);
        EXPECT_EQ(view->files_of(0), (std::vector<uint32_t>{0, d.delta}));
        EXPECT_EQ(view->cell_start(0), 0u);
        EXPECT_EQ(view->cell_start(1), 1u);
        EXPECT_EQ(view->cell_start(65'535), 1u);
        EXPECT_EQ(view->trigram(0), 0u);
        EXPECT_EQ(view->third_byte(1), 255u);
        EXPECT_EQ(view->trigram(1), 0xFFFFFFu);
        EXPECT_EQ(view->lookup(0xFFFFFF).index, 1u);
        EXPECT_EQ(view->files_of(1), std::vector<uint32_t>{0});
    }
}

TEST_F(SegmentTest, ABadInputOrACancelWritesNothing) {
    std::atomic<bool> cancel{true};
    const std::vector<SegmentFile> two = {{"a", 1, 1, ""}, {"b", 2, 2, ""}};
    const struct {
        const char* name;
        std::vector<uint64_t> pairs;
        std::vector<SegmentFile> files;
        const std::atomic<bool>* cancel;
    } cases[] = {
        {"descending", {make_pair(2, 0), make_pair(1, 0)}, two, nullptr},
        {"duplicate", {make_pair(1, 0), make_pair(1, 0)}, two, nullptr},
        {"top byte set", {uint64_t{1} << 56}, two, nullptr},
        {"file out of range", {make_pair(1, 2)}, two, nullptr},
        {"pairs without files", {make_pair(1, 0)}, {}, nullptr},
        {"cancelled", {make_pair(1, 0)}, two, &cancel},
        {"empty component", {}, {{"a//b", 0, 0, ""}}, nullptr},
        {"dot", {}, {{".", 0, 0, ""}}, nullptr},
        {"dot dot inside", {}, {{"x/../y", 0, 0, ""}}, nullptr},
        {"dot inside", {}, {{"x/./y", 0, 0, ""}}, nullptr},
        {"NUL", {}, {{std::string("a\0b", 3), 0, 0, ""}}, nullptr},
        {"leading slash", {}, {{"/etc", 0, 0, ""}}, nullptr},
        {"trailing slash", {}, {{"dir/", 0, 0, ""}}, nullptr},
        {"empty path", {}, {{"", 0, 0, ""}}, nullptr},
        {"overlong UTF-8", {}, {{"\xC0\x80", 0, 0, ""}}, nullptr},
        {"surrogate", {}, {{"\xED\xA0\x80", 0, 0, ""}}, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(write_segment(dir_.path("1.seg"), c.pairs, c.files, c.cancel, nullptr)) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << c.name;
    }
    // A failure to open the file: the folder does not exist.
    EXPECT_FALSE(write_segment(dir_.path("missing/1.seg"), {}, {}, nullptr, nullptr));
    // The same segment in a writable folder is fine ("..." is a name).
    EXPECT_TRUE(write_segment(dir_.path("1.seg"), {}, std::vector<SegmentFile>{{".../\xC3\xA9", 0, 0, ""}}, nullptr,
                              nullptr));
}

// A valid segment of a few files whose trigrams share cells, to damage.
class DamagedSegmentTest : public SegmentTest {
protected:
    void SetUp() override {
        input_ = cidx_fixture::input_of({{"ab/cd", "abcabdabeXYZ", ""}, {"ab", "abcabd", ""}, {"zz", "abe", "text"}});
        bytes_ = written(input_);
        view_ = SegmentView::open(bytes_);
        ASSERT_TRUE(view_);
    }
    uint64_t at(size_t section) const { return view_->section_offset(section); }
    // The index of the trigram of these three bytes.
    uint32_t index_of(const char* t) const {
        return *view_->find(static_cast<unsigned char>(t[0]) << 16 | static_cast<unsigned char>(t[1]) << 8 |
                           static_cast<unsigned char>(t[2]));
    }

    SegmentInput input_;
    std::string bytes_;
    std::optional<SegmentView> view_;
};

TEST_F(DamagedSegmentTest, RefusedHeaders) {
    const uint64_t s = view_->block_count();
    const struct {
        const char* name;
        void (*damage)(std::string&, uint64_t blocks);
    } cases[] = {
        {"short", [](std::string& b, uint64_t) { b.resize(255); }},
        {"magic", [](std::string& b, uint64_t) { b[6] = 'X'; }},
        {"magic zero byte", [](std::string& b, uint64_t) { b[7] = 1; }},
        {"version 4", [](std::string& b, uint64_t) { put_u32(b, 8, 4); }},
        {"version 1", [](std::string& b, uint64_t) { put_u32(b, 8, 1); }},
        {"block length 64", [](std::string& b, uint64_t) { put_u32(b, 12, 64); }},
        {"reserved byte 248", [](std::string& b, uint64_t) { b[248] = 1; }},
        {"reserved byte 255", [](std::string& b, uint64_t) { b[255] = 1; }},
        {"T = 16,777,217", [](std::string& b, uint64_t) { put_u32(b, 20, 16'777'217); }},
        {"F = 4,294,967,295", [](std::string& b, uint64_t) { put_u32(b, 16, 4'294'967'295u); }},
        {"P = 128 S + 1", [](std::string& b, uint64_t blocks) { put_u64(b, 24, 128 * blocks + 1); }},
        {"P < S", [](std::string& b, uint64_t blocks) { put_u64(b, 24, blocks - 1); }},
        {"S < T", [](std::string& b, uint64_t) { put_u64(b, 32, 1); }},
        {"S over 32 bits", [](std::string& b, uint64_t) { put_u64(b, 32, uint64_t{1} << 32); }},
        {"P > T F", [](std::string& b, uint64_t) { put_u32(b, 16, 1); }},
        {"misaligned section", [](std::string& b, uint64_t) {
             put_u64(b, section_offset_field(L::kBlockHeads), load_le<uint64_t>(b.data() + section_offset_field(L::kBlockHeads)) + 1);
         }},
        {"overlapping sections", [](std::string& b, uint64_t) {
             put_u64(b, section_offset_field(L::kDocFreqs), load_le<uint64_t>(b.data() + section_offset_field(L::kThirdBytes)));
         }},
        {"section past the end", [](std::string& b, uint64_t) { put_u64(b, section_offset_field(L::kTexts) + 8, 1'000'000); }},
        {"wrong fixed length", [](std::string& b, uint64_t) {
             put_u64(b, section_offset_field(L::kSizes) + 8, load_le<uint64_t>(b.data() + section_offset_field(L::kSizes) + 8) + 8);
         }},
        {"truncated file", [](std::string& b, uint64_t) { b.resize(b.size() - 1); }},
        {"bucket 0 not zero", [](std::string& b, uint64_t) { put_u32(b, 256, 1); }},
        {"bucket step over 256", [](std::string& b, uint64_t) { put_u32(b, 256 + 4 * 100, 300); }},
        {"bucket going down", [](std::string& b, uint64_t) {
             put_u32(b, 256 + 4 * 65'536, load_le<uint32_t>(b.data() + 256 + 4 * 65'536) - 1);
         }},
    };
    for (const auto& c : cases) {
        std::string bytes = bytes_;
        c.damage(bytes, s);
        EXPECT_FALSE(SegmentView::open(bytes)) << c.name;
    }
    EXPECT_TRUE(SegmentView::open(bytes_));
}

TEST_F(DamagedSegmentTest, AVersion2FileReadsWithoutTexts) {
    // Version 2: 11 sections, the file ending after the paths.
    std::string v2 = bytes_.substr(0, at(L::kPaths) + view_->section_length(L::kPaths));
    put_u32(v2, 8, 2);
    std::fill(v2.begin() + 216, v2.begin() + 256, '\0');
    const auto view = SegmentView::open(v2);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->has_texts());
    EXPECT_FALSE(view->text(2));
    EXPECT_EQ(view->file(0)->path, "ab/cd");
    EXPECT_EQ(view->files_of(index_of("abe")), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(view->sizes().files_bytes, view_->sizes().files_bytes - (8 * 3 + 8) - 4);
    EXPECT_EQ(view_->text(2), "text");

    for (const size_t at : {216u, 230u, 255u}) {
        std::string bad = v2;
        bad[at] = 1;
        EXPECT_FALSE(SegmentView::open(bad)) << at;
    }
}

TEST_F(DamagedSegmentTest, DamagedCellsAndListsAreReportedNotRead) {
    // Every list here has one block, so a trigram's index is its block's.
    const uint32_t abc = index_of("abc"), abd = index_of("abd"), abe = index_of("abe");
    ASSERT_EQ(abd, abc + 1);
    const uint32_t xyz = index_of("xyz");

    {  // Third bytes out of order: every trigram of that cell is damaged.
        std::string bytes = bytes_;
        std::swap(bytes[at(L::kThirdBytes) + abc], bytes[at(L::kThirdBytes) + abd]);
        const auto view = SegmentView::open(bytes);
        ASSERT_TRUE(view);
        for (const uint32_t t : {0x616263u, 0x616264u, 0x616265u, 0x616266u}) {
            EXPECT_EQ(view->lookup(t).status, Status::Damaged) << std::hex << t;
            EXPECT_FALSE(view->find(t));
        }
        EXPECT_EQ(view->lookup(0x78797A).status, Status::Found);
    }
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        bool lookup_damaged;  // else only the list is
    } cases[] = {
        {"frequency 0", [&](std::string& b) { put_u32(b, at(L::kDocFreqs) + 4 * abe, 0); }, true},
        {"frequency above F", [&](std::string& b) { put_u32(b, at(L::kDocFreqs) + 4 * abe, 4); }, true},
        {"first blocks going back", [&](std::string& b) { put_u32(b, at(L::kFirstBlocks) + 4 * (abe + 1), 0); }, true},
        {"head out of range", [&](std::string& b) { put_u32(b, at(L::kBlockHeads) + 4 * abe, 3); }, false},
        {"zero delta", [&](std::string& b) { b[at(L::kDeltas) + load_le<uint64_t>(b.data() + at(L::kBlockOffsets) + 8 * abe)] = 0; }, false},
        {"delta past F", [&](std::string& b) { b[at(L::kDeltas) + load_le<uint64_t>(b.data() + at(L::kBlockOffsets) + 8 * abe)] = 5; }, false},
        {"unfinished number", [&](std::string& b) { b[at(L::kDeltas) + load_le<uint64_t>(b.data() + at(L::kBlockOffsets) + 8 * abe)] = '\x82'; }, false},
        {"offsets past the deltas", [&](std::string& b) { put_u64(b, at(L::kBlockOffsets) + 8 * (abe + 1), 1'000); }, false},
    };
    for (const auto& c : cases) {
        std::string bytes = bytes_;
        c.damage(bytes);
        const auto view = SegmentView::open(bytes);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(view->lookup(0x616265).status, c.lookup_damaged ? Status::Damaged : Status::Found) << c.name;
        EXPECT_FALSE(view->files_of(abe)) << c.name;
        EXPECT_EQ(view->files_of(xyz), std::vector<uint32_t>{0}) << c.name;
        if (c.lookup_damaged) {
            EXPECT_FALSE(view->entry(abe)) << c.name;
            EXPECT_EQ(view->doc_freq(abe), 0u) << c.name;
            EXPECT_EQ(view->list_bytes(abe), 0u) << c.name;
        }
    }

}

TEST_F(DamagedSegmentTest, DamagedPathsAndTextsGiveNothing) {
    const uint64_t paths = at(L::kPaths);
    ASSERT_EQ(bytes_.substr(paths, 5), "ab/cd");
    const struct {
        const char* name;
        std::string path;
    } bad[] = {{"empty component", "a//cd"}, {"dot dot", "ab/.."}, {"NUL", std::string("ab/c\0", 5)},
               {"invalid UTF-8", "ab/\xC3("}};
    for (const auto& c : bad) {
        std::string bytes = bytes_;
        bytes.replace(paths, 5, c.path);
        const auto view = SegmentView::open(bytes);
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->file(0)) << c.name;
        EXPECT_EQ(view->file(1)->path, "ab") << c.name;
    }
    std::string bytes = bytes_;
    put_u32(bytes, at(L::kPathOffsets) + 4, 100);  // past the paths
    EXPECT_FALSE(SegmentView::open(bytes)->file(0));
    bytes = bytes_;
    put_u64(bytes, at(L::kTextOffsets) + 8 * 2, 5);  // text start after its end
    EXPECT_FALSE(SegmentView::open(bytes)->text(2));
    EXPECT_EQ(SegmentView::open(bytes)->text(0), "");
}

TEST_F(SegmentTest, ASegmentTruncatedWhileMappedReadsAsDamaged) {
    // Enough trigrams and files that the lists and paths lie pages past the
    // bucket table.
    std::vector<Document> docs;
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) {
        std::string body;
        for (int k = 0; k < 3000; ++k) body.push_back(static_cast<char>('a' + rng() % 26));
        docs.push_back({"dir/file" + std::to_string(i) + ".txt", body, ""});
    }
    const SegmentInput input = cidx_fixture::input_of(docs);
    ASSERT_TRUE(cidx_fixture::write(dir_.path("1.seg"), input));
    std::filesystem::copy_file(dir_.path("1.seg"), dir_.path("copy.seg"));
    auto mapping = MappedFile::open(dir_.path("copy.seg"));
    ASSERT_TRUE(mapping);
    const auto view = SegmentView::open(mapping->view());
    ASSERT_TRUE(view);
    const uint32_t last = view->trigram_count() - 1;
    const uint32_t trigram = view->trigram(last);
    ASSERT_TRUE(view->files_of(last));

    const int fd = ::open(dir_.path("copy.seg").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    ::close(fd);

    const unsigned long faults = mapping_faults_caught();
    EXPECT_EQ(view->lookup(trigram).status, Status::Damaged);
    EXPECT_FALSE(view->files_of(last));
    EXPECT_FALSE(view->entry(last));
    EXPECT_FALSE(view->file(0));
    EXPECT_EQ(view->trigram(last), SegmentView::kNoTrigram);
    EXPECT_EQ(view->list_bytes(last), 0u);
    EXPECT_GT(mapping_faults_caught(), faults);
    EXPECT_FALSE(SegmentView::open(mapping->view()));
}

}  // namespace
}  // namespace editor::cidx
