#include "editor/buffer/piece_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor/io/regular_file.h"
#include "scratch_dir.h"

namespace {

using editor::BlockNewlines;
using editor::Location;
using editor::PieceTable;

constexpr uint64_t kMiB = 1ull << 20;

std::vector<uint64_t> line_starts(const std::string& text) {
    std::vector<uint64_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') starts.push_back(i + 1);
    }
    return starts;
}

// Every reading answer of `table` agrees with the plain string `model`.
void expect_matches(const PieceTable& table, const std::string& model) {
    ASSERT_EQ(table.size(), model.size());
    ASSERT_EQ(table.empty(), model.empty());
    ASSERT_EQ(table.substr(0, model.size() + 3), model);
    const std::vector<uint64_t> starts = line_starts(model);
    ASSERT_EQ(table.line_count(), starts.size());
    for (uint32_t line = 0; line <= starts.size() + 1; ++line) {
        const uint64_t expected = line < starts.size() ? starts[line] : model.size();
        ASSERT_EQ(table.offset_of_line(line), expected) << "line " << line;
    }
    for (uint64_t offset = 0; offset <= model.size(); ++offset) {
        const uint32_t line =
            static_cast<uint32_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
        ASSERT_EQ(table.line_at(offset), line) << "offset " << offset;
        const Location loc = table.to_location(offset);
        ASSERT_EQ(loc, (Location{line, static_cast<uint32_t>(offset - starts[line])})) << "offset " << offset;
        ASSERT_EQ(table.to_position(loc), offset);
    }
    ASSERT_TRUE(table.verify_invariants());
}

std::string random_text(std::mt19937& rng, size_t max_len, const char* alphabet = "ab\n") {
    const size_t n = std::uniform_int_distribution<size_t>(0, max_len)(rng);
    const size_t k = std::strlen(alphabet);
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, k - 1)(rng)];
    return s;
}

// Lines of varying length, `size` bytes in all.
std::string lines_of(uint64_t size, uint32_t seed = 7) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        const size_t len = std::uniform_int_distribution<size_t>(0, 120)(rng);
        s.append(std::min<uint64_t>(len, size - s.size()), 'x');
        if (s.size() < size) s.push_back('\n');
    }
    return s;
}

BlockNewlines newlines_of_block(const std::string& text, uint64_t block, uint64_t block_size) {
    const uint64_t start = block * block_size;
    return editor::scan_block(std::string_view(text).substr(start, std::min(block_size, text.size() - start)));
}

// A sparse file of `size` bytes (zeros, no disk blocks).
std::filesystem::path sparse_file(const ScratchDir& dir, const std::string& name, uint64_t size) {
    const auto path = dir.write(name, "");
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
}

// --- The model test ---------------------------------------------------------

enum class Start { Empty, FromString, Progressive, MappedSmall };

class PieceTableModel : public ::testing::TestWithParam<Start> {};

TEST_P(PieceTableModel, RandomEditsAgreeWithAPlainString) {
    ScratchDir dir;
    std::mt19937 rng(1234 + static_cast<int>(GetParam()));
    std::string model = GetParam() == Start::Empty ? std::string() : random_text(rng, 300);
    PieceTable table;
    switch (GetParam()) {
        case Start::Empty: break;
        case Start::FromString: table = PieceTable(model); break;
        case Start::Progressive: table.seed_progressive(model, 16); break;
        case Start::MappedSmall:
            ASSERT_TRUE(table.load_from_file(dir.write("m", model), 1));
            ASSERT_TRUE(table.is_mapped());
            break;
    }
    // A progressive table answers lines by estimate until its first edit.
    ASSERT_EQ(table.is_progressive(), GetParam() == Start::Progressive);
    if (!table.is_progressive()) {
        ASSERT_NO_FATAL_FAILURE(expect_matches(table, model));
    }

    struct Kept {
        PieceTable::Snapshot snapshot;
        std::string text;
    };
    std::vector<Kept> kept;
    uint64_t total_size = 0;
    auto pick = [&](uint64_t hi) { return std::uniform_int_distribution<uint64_t>(0, hi)(rng); };
    for (int step = 0; step < 3000; ++step) {
        const uint64_t roll = pick(99);
        if (roll < 58 || model.size() < 20) {
            const std::string bytes = random_text(rng, 16, "ab\n\n\xc3\xa9");
            const uint64_t offset = pick(model.size() + 3);
            const uint64_t pos = std::min<uint64_t>(offset, model.size());
            const auto span = table.insert(offset, bytes);
            ASSERT_EQ(span.first, bytes.empty() ? offset : pos);
            ASSERT_EQ(span.second - span.first, bytes.size());
            model.insert(pos, bytes);
        } else if (roll < 95) {
            const uint64_t offset = pick(model.size() + 2);
            const uint64_t length = pick(60) == 0 ? pick(UINT32_MAX) : pick(12);
            const std::string expected = offset < model.size() ? model.substr(offset, length) : std::string();
            ASSERT_EQ(table.erase(offset, length), expected);
            if (offset < model.size()) model.erase(offset, length);
        } else if (!kept.empty()) {
            const Kept& back = kept[pick(kept.size() - 1)];
            table.restore(back.snapshot);
            model = back.text;
        }
        if (step % 40 == 0) kept.push_back({table.snapshot(), model});
        if (model.size() > 1500) {  // keep the text small enough to check in full
            model.erase(0, 700);
            table.erase(0, 700);
        }
        if (table.is_progressive()) continue;
        ASSERT_NO_FATAL_FAILURE(expect_matches(table, model)) << "step " << step;
        total_size += model.size();
    }
    EXPECT_GT(total_size / 3000, 150u);  // the text stayed large enough to matter
    for (const Kept& k : kept) {
        ASSERT_EQ(k.snapshot.size, k.text.size());
        ASSERT_EQ(k.snapshot.newlines, line_starts(k.text).size() - 1);
        ASSERT_EQ(table.substr(k.snapshot, 0, k.text.size()), k.text);
        ASSERT_EQ(table.try_substr(k.snapshot, 0, k.text.size()), k.text);
        std::string walked;
        table.for_each_chunk(k.snapshot, 0, UINT64_MAX, [&](std::string_view c) { walked.append(c); });
        ASSERT_EQ(walked, k.text);
    }
    EXPECT_FALSE(table.read_faulted());
}

std::string start_name(const ::testing::TestParamInfo<Start>& info) {
    switch (info.param) {
        case Start::Empty: return "Empty";
        case Start::FromString: return "FromString";
        case Start::Progressive: return "Progressive";
        case Start::MappedSmall: return "MappedSmall";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Starts, PieceTableModel,
                         ::testing::Values(Start::Empty, Start::FromString, Start::Progressive, Start::MappedSmall),
                         start_name);

// --- Edges of the interface -------------------------------------------------

static_assert(editor::saturate_u32(0xFFFFFFFFull) == 0xFFFFFFFFu);
static_assert(editor::saturate_u32(0x100000000ull) == 0xFFFFFFFFu);  // clamps, never wraps to 0
static_assert(editor::saturate_u32(UINT64_MAX) == 0xFFFFFFFFu);

TEST(PieceTable, EmptyTable) {
    PieceTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.line_count(), 1u);
    EXPECT_EQ(table.offset_of_line(0), 0u);
    EXPECT_EQ(table.offset_of_line(3), 0u);
    EXPECT_EQ(table.line_at(10), 0u);
    EXPECT_EQ(table.at(0), 0);
    EXPECT_EQ(table.substr(0, 10), "");
    EXPECT_EQ(table.erase(0, 10), "");
    EXPECT_EQ(table.version(), 0u);
    EXPECT_FALSE(table.is_mapped());
    EXPECT_FALSE(table.is_progressive());
    EXPECT_TRUE(table.verify_invariants());
    EXPECT_EQ(table.snapshot().root, nullptr);
}

TEST(PieceTable, ClampsOffsetsInsteadOfFailing) {
    PieceTable table(std::string("ab\ncd"));
    EXPECT_EQ(table.insert(99, "!"), (std::pair<uint64_t, uint64_t>{5, 6}));
    EXPECT_EQ(table.substr(0, 99), "ab\ncd!");
    const auto before = table.snapshot().root;
    EXPECT_EQ(table.erase(6, 3), "");
    EXPECT_EQ(table.erase(2, 0), "");
    EXPECT_EQ(table.snapshot().root, before);  // nothing was rebuilt
    EXPECT_EQ(table.erase(4, 100), "d!");
    EXPECT_EQ(table.at(3), 'c');
    EXPECT_EQ(table.at(4), 0);
    EXPECT_EQ(table.substr(1, 2), "b\n");
    EXPECT_EQ(table.substr(7, 2), "");
}

TEST(PieceTable, LineLookupsAtTheEdges) {
    PieceTable one(std::string("a\n"));
    EXPECT_EQ(one.line_count(), 2u);  // a trailing LF opens a last, empty line
    EXPECT_EQ(one.offset_of_line(1), 2u);
    EXPECT_EQ(one.offset_of_line(2), 2u);  // beyond the last line: the size
    EXPECT_EQ(one.line_at(2), 1u);         // the size is on the last line
    EXPECT_EQ(one.to_location(2), (Location{1, 0}));
    // The column counts from the unclamped offset.
    EXPECT_EQ(one.to_location(5), (Location{1, 3}));

    PieceTable two(std::string("abc\ndef"));
    // A column past its line's end stays on that line; past the end of the
    // text it stops at the size.
    EXPECT_EQ(two.to_position(Location{0, 50}), 3u);
    EXPECT_EQ(two.to_position(Location{1, 50}), 7u);
    EXPECT_EQ(two.to_position(Location{9, 0}), 7u);
    EXPECT_EQ(two.to_position(Location{UINT32_MAX, UINT32_MAX}), 7u);
}

TEST(PieceTable, PiecesListsTheSlicesInOrder) {
    PieceTable table(std::string("hello\nworld"));
    table.insert(5, ",\n");
    const auto pieces = table.pieces(table.snapshot());
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (editor::Piece{editor::BufferKind::Original, 0, 5, 0}));
    EXPECT_EQ(pieces[1], (editor::Piece{editor::BufferKind::Added, 0, 2, 1}));
    EXPECT_EQ(pieces[2], (editor::Piece{editor::BufferKind::Original, 5, 6, 1}));
    std::vector<std::string> chunks;
    table.for_each_chunk(3, 6, [&](std::string_view c) {
        chunks.emplace_back(c);
        return chunks.size() < 2;  // stops after the second
    });
    EXPECT_EQ(chunks, (std::vector<std::string>{"lo", ",\n"}));
}

TEST(PieceTable, InsertingTheTablesOwnBytes) {
    PieceTable table(std::string("x"));
    table.insert(1, "abc");
    for (int i = 0; i < 20; ++i) {
        // The view goes stale when the added buffer grows during the insert.
        const std::string_view added = table.buffer_view(editor::BufferKind::Added);
        table.insert(0, added);
    }
    EXPECT_TRUE(table.verify_invariants());
    EXPECT_EQ(table.size(), 1u + 3u * (1u << 20));
}

TEST(PieceTable, VersionsAreNeverReused) {
    ScratchDir dir;
    const auto path = dir.write("f", "one\ntwo\n");
    std::set<uint64_t> seen;
    uint64_t last = 0;
    PieceTable table;
    for (int i = 0; i < 1000; ++i) {
        if (i % 3 == 0) {
            ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
        } else if (i % 3 == 1) {
            table.seed_progressive("abc\ndef", 2);
        } else {
            table = PieceTable(std::string("x"));
        }
        ASSERT_GT(table.version(), last);
        ASSERT_TRUE(seen.insert(table.version()).second);
        last = table.version();
    }
    table.insert(0, "edit");  // edits keep the version
    EXPECT_EQ(table.version(), last);
}

TEST(PieceTable, MoveTakesEverythingAndEmptiesTheSource) {
    ScratchDir dir;
    PieceTable a;
    ASSERT_TRUE(a.load_from_file(dir.write("f", "mapped\ntext"), 1));
    const uint64_t version = a.version();
    PieceTable b(std::move(a));
    EXPECT_TRUE(b.is_mapped());
    EXPECT_EQ(b.version(), version);
    EXPECT_EQ(b.substr(0, 100), "mapped\ntext");
    EXPECT_FALSE(a.is_mapped());
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.version(), 0u);
    EXPECT_EQ(a.line_count(), 1u);

    PieceTable c(std::string("other"));
    c = std::move(b);
    EXPECT_TRUE(c.is_mapped());
    EXPECT_EQ(c.substr(0, 100), "mapped\ntext");
    EXPECT_TRUE(b.empty());
}

TEST(PieceTable, SeedProgressiveOfAShortTextIsCompleteAtOnce) {
    PieceTable table;
    table.seed_progressive("ab\ncd\n", 64);
    EXPECT_FALSE(table.is_progressive());
    EXPECT_EQ(table.line_count(), 3u);
    EXPECT_TRUE(table.verify_invariants());
    table.seed_progressive("", 64);
    EXPECT_FALSE(table.is_progressive());
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.line_count(), 1u);
}

// --- Loading ------------------------------------------------------------------

TEST(PieceTableLoad, ReadsBelowTheThresholdAndMapsFromIt) {
    ScratchDir dir;
    const std::string small = lines_of(4 * kMiB - 1);
    PieceTable owned;
    ASSERT_TRUE(owned.load_from_file(dir.write("small", small), 4 * kMiB));
    EXPECT_FALSE(owned.is_mapped());
    EXPECT_FALSE(owned.is_progressive());
    EXPECT_EQ(owned.line_count(), line_starts(small).size());
    EXPECT_EQ(owned.substr(kMiB, 300), small.substr(kMiB, 300));

    const std::string big = lines_of(4 * kMiB);
    PieceTable mapped;
    ASSERT_TRUE(mapped.load_from_file(dir.write("big", big), 4 * kMiB));
    EXPECT_TRUE(mapped.is_mapped());
    EXPECT_TRUE(mapped.is_progressive());
    EXPECT_EQ(mapped.index_block_size(), kMiB);
    EXPECT_EQ(mapped.index_block_count(), 4u);
    EXPECT_TRUE(mapped.line_index().is_block_done(0));
    EXPECT_EQ(mapped.line_index().blocks_done(), 1u);
    EXPECT_EQ(mapped.size(), big.size());
    EXPECT_EQ(mapped.substr(3 * kMiB - 10, 20), big.substr(3 * kMiB - 10, 20));
    EXPECT_EQ(std::string_view(mapped.original_data(), 16), big.substr(0, 16));
    // Inside the first block the answers are already exact.
    const auto starts = line_starts(big);
    EXPECT_EQ(mapped.offset_of_line(100), starts[100]);
    EXPECT_EQ(mapped.line_at(starts[100] + 1), 100u);
    EXPECT_TRUE(mapped.verify_invariants());
}

TEST(PieceTableLoad, SmallMappingIsIndexedAtOnce) {
    ScratchDir dir;
    const std::string text = lines_of(2 * kMiB + 5);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(dir.write("f", text), 1));
    EXPECT_TRUE(table.is_mapped());
    EXPECT_FALSE(table.is_progressive());
    EXPECT_EQ(table.line_count(), line_starts(text).size());
    EXPECT_EQ(table.offset_of_line(table.line_count() - 1), line_starts(text).back());
    EXPECT_TRUE(table.verify_invariants());
}

TEST(PieceTableLoad, EmptyFileIsAnEmptyTable) {
    ScratchDir dir;
    const auto path = dir.write("empty", "");
    for (uint64_t threshold : {uint64_t{0}, uint64_t{1}, 4 * kMiB}) {
        PieceTable table(std::string("old"));
        ASSERT_TRUE(table.load_from_file(path, threshold));
        EXPECT_TRUE(table.empty());
        EXPECT_FALSE(table.is_mapped());
        EXPECT_FALSE(table.is_progressive());
        EXPECT_EQ(table.line_count(), 1u);
        EXPECT_EQ(table.offset_of_line(0), 0u);
    }
}

TEST(PieceTableLoad, BadInputFailsClearlyAndKeepsTheContent) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    const auto locked = dir.write("locked", "secret");
    ::chmod(locked.c_str(), 0);
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {dir.path("missing"), "cannot open: No such file or directory"},
        {dir.path(), "not a regular file"},
        {dir.path("fifo"), "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    if (::geteuid() != 0) cases.push_back({locked, "cannot open: Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        PieceTable table(std::string("keep\nme"));
        const auto snap = table.snapshot();
        const uint64_t version = table.version();
        std::string error;
        // Opening a FIFO for reading would wait for a writer: run the load
        // aside so that a hang shows up as a failure, then unblock it.
        auto result = std::async(std::launch::async, [&] { return table.load_from_file(c.path, 4 * kMiB, &error); });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "load blocked";
            const int w = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
            result.wait();
            if (w >= 0) ::close(w);
            continue;
        }
        EXPECT_FALSE(result.get());
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(table.last_error(), c.reason);
        EXPECT_EQ(table.substr(0, 100), "keep\nme");
        EXPECT_EQ(table.version(), version);
        EXPECT_EQ(table.substr(snap, 0, 100), "keep\nme");
    }
}

// Mapping a huge file can fail (address space, file systems without mmap);
// reading it whole instead would exhaust memory, so loading fails cleanly.
[[noreturn]] void load_with_little_address_space(const std::filesystem::path& path) {
    // Leave room for small allocations but not for a 2 GiB mapping.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = room;
    ::setrlimit(RLIMIT_AS, &limit);
    PieceTable table;
    std::string error;
    const bool loaded = table.load_from_file(path, 4 * kMiB, &error);
    std::fprintf(stderr, "result: %d %s\n", loaded ? 1 : 0, error.c_str());
    std::_Exit(!loaded && error.rfind("cannot map this file: ", 0) == 0 ? 0 : 1);
}

TEST(PieceTableLoadDeathTest, HugeFileThatCannotBeMappedIsNotReadIntoMemory) {
    ScratchDir dir;
    const auto path = sparse_file(dir, "huge", 2ull << 30);
    EXPECT_EXIT(load_with_little_address_space(path), ::testing::ExitedWithCode(0), "result: 0 cannot map this file");
}

// --- Progressive tables -----------------------------------------------------------

TEST(PieceTableProgressive, WorkerBlocksCompleteTheIndex) {
    ScratchDir dir;
    const std::string text = lines_of(5 * kMiB + 17);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(dir.write("f", text), 4 * kMiB));
    ASSERT_TRUE(table.is_progressive());
    ASSERT_EQ(table.index_block_count(), 6u);
    const uint64_t version = table.version();

    // A stale version is ignored; so is a block the index already has.
    EXPECT_FALSE(table.ingest_block_from_worker(1, newlines_of_block(text, 1, kMiB), version + 1));
    EXPECT_FALSE(table.line_index().is_block_done(1));
    EXPECT_FALSE(table.ingest_block_from_worker(0, BlockNewlines{{1, 2, 3}}, version));
    EXPECT_EQ(table.line_index().exact_original_newline_count(),
              newlines_of_block(text, 0, kMiB).offsets.size());

    for (uint64_t b : {5, 2, 1, 4}) {
        EXPECT_FALSE(table.ingest_block_from_worker(b, newlines_of_block(text, b, kMiB), version));
        EXPECT_TRUE(table.is_progressive());
    }
    EXPECT_TRUE(table.ingest_block_from_worker(3, newlines_of_block(text, 3, kMiB), version));
    EXPECT_FALSE(table.is_progressive());
    EXPECT_EQ(table.version(), version);
    EXPECT_EQ(table.line_count(), line_starts(text).size());
    EXPECT_TRUE(table.verify_invariants());
    // Once complete, late blocks change nothing.
    EXPECT_FALSE(table.ingest_block_from_worker(3, BlockNewlines{}, version));
}

TEST(PieceTableProgressive, BlocksOfAnEarlierLoadAreIgnored) {
    ScratchDir dir;
    const std::string text = lines_of(5 * kMiB);
    const auto path = dir.write("f", text);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
    const uint64_t old_version = table.version();
    ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
    EXPECT_FALSE(table.ingest_block_from_worker(1, newlines_of_block(text, 1, kMiB), old_version));
    EXPECT_FALSE(table.line_index().is_block_done(1));
}

TEST(PieceTableProgressive, FirstEditMakesTheLineCountExact) {
    ScratchDir dir;
    std::string text = lines_of(6 * kMiB, 3);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(dir.write("f", text), 4 * kMiB));
    ASSERT_TRUE(table.is_progressive());
    table.insert(3 * kMiB, "new\nline\n");
    text.insert(3 * kMiB, "new\nline\n");
    EXPECT_FALSE(table.is_progressive());
    EXPECT_EQ(table.line_count(), line_starts(text).size());
    const auto starts = line_starts(text);
    for (size_t line : {size_t{1}, starts.size() / 2, starts.size() - 1}) {
        EXPECT_EQ(table.offset_of_line(static_cast<uint32_t>(line)), starts[line]);
    }
    EXPECT_TRUE(table.verify_invariants());

    PieceTable erased;  // enough blocks to be scanned on several threads
    erased.seed_progressive(lines_of(1000), 16);
    ASSERT_TRUE(erased.is_progressive());
    erased.erase(10, 5);
    EXPECT_FALSE(erased.is_progressive());
    EXPECT_TRUE(erased.verify_invariants());
}

TEST(PieceTableProgressive, RestoringACompleteIndex) {
    ScratchDir dir;
    const std::string text = lines_of(5 * kMiB);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(dir.write("f", text), 4 * kMiB));
    const uint64_t old_version = table.version();

    editor::BufferLineIndex partial;
    partial.begin_progressive(text.size(), kMiB);
    EXPECT_EQ(table.restore_full_index(std::move(partial)), 0u);  // not complete
    editor::BufferLineIndex wrong_size;
    wrong_size.scan_original(std::string_view(text).substr(1));
    EXPECT_EQ(table.restore_full_index(std::move(wrong_size)), 0u);
    EXPECT_TRUE(table.is_progressive());

    editor::BufferLineIndex full;
    full.scan_original(text);
    const uint64_t version = table.restore_full_index(std::move(full));
    EXPECT_GT(version, old_version);
    EXPECT_EQ(table.version(), version);
    EXPECT_FALSE(table.is_progressive());
    EXPECT_EQ(table.line_count(), line_starts(text).size());
    EXPECT_TRUE(table.verify_invariants());
    EXPECT_FALSE(table.ingest_block_from_worker(1, newlines_of_block(text, 1, kMiB), old_version));

    // After an edit the cached index lacks the inserted LFs: refused.
    table.insert(0, "\n");
    editor::BufferLineIndex again;
    again.scan_original(text);
    EXPECT_EQ(table.restore_full_index(std::move(again)), 0u);
    EXPECT_EQ(table.line_count(), line_starts(text).size() + 1);
}

// While blocks arrive in any order, the estimates never run backwards: line
// starts grow with the line, lines grow with the offset, columns never wrap,
// and inside the indexed prefix every answer is exact.
TEST(PieceTableProgressive, AnswersAreMonotonicForAnyBlockOrder) {
    std::mt19937 rng(99);
    const uint64_t block = 16;
    std::vector<std::string> texts;
    texts.push_back(std::string(64, '\n') + std::string(400, 'x'));            // dense head, empty tail
    texts.push_back(std::string(400, 'x') + std::string(64, '\n'));            // empty head, dense tail
    texts.push_back(std::string(47, 'x') + "\n" + std::string(300, '\n'));     // one line, then many
    texts.push_back(std::string(500, 'y') + "\n");                            // a single LF at the end
    for (int i = 0; i < 6; ++i) {
        std::string t = random_text(rng, 600, i % 2 ? "abcdefgh\n" : "a\n\n\n");
        t += random_text(rng, 200, i % 2 ? "\n" : "a");
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        const auto starts = line_starts(text);
        const uint64_t blocks = (text.size() + block - 1) / block;
        for (int order = 0; order < 6; ++order) {
            std::vector<uint64_t> perm(blocks);
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin() + 1, perm.end(), rng);  // block 0 comes with seeding
            PieceTable table;
            table.seed_progressive(text, block);
            std::vector<bool> done(blocks, false);
            done[0] = true;
            for (size_t step = 1; step <= blocks; ++step) {
                SCOPED_TRACE(::testing::Message() << "text " << (&text - texts.data()) << " order " << order
                                                  << " step " << step);
                uint64_t prefix_blocks = 0;
                while (prefix_blocks < blocks && done[prefix_blocks]) ++prefix_blocks;
                const uint64_t prefix_end = std::min<uint64_t>(text.size(), prefix_blocks * block);

                const uint32_t lines = table.line_count();
                ASSERT_GE(lines, 1u);
                uint64_t prev_start = 0;
                for (uint32_t line = 0; line <= lines + 1; ++line) {
                    const uint64_t start = table.offset_of_line(line);
                    ASSERT_GE(start, prev_start) << "line " << line;
                    ASSERT_LE(start, text.size());
                    if (line < starts.size() && starts[line] <= prefix_end && line <= lines) {
                        ASSERT_EQ(start, starts[line]) << "line " << line;
                    }
                    prev_start = start;
                }
                uint32_t prev_line = 0;
                for (uint64_t offset = 0; offset <= text.size() + 1; ++offset) {
                    const uint32_t line = table.line_at(offset);
                    ASSERT_GE(line, prev_line) << "offset " << offset;
                    ASSERT_LT(line, lines) << "offset " << offset;
                    if (offset <= prefix_end) {
                        const auto exact = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
                        ASSERT_EQ(line, static_cast<uint32_t>(exact)) << "offset " << offset;
                    }
                    ASSERT_LE(table.to_location(offset).column, offset);
                    prev_line = line;
                }
                if (step == blocks) break;
                const uint64_t b = perm[step];
                table.ingest_block_from_worker(b, newlines_of_block(text, b, block), table.version());
                done[b] = true;
            }
            ASSERT_FALSE(table.is_progressive());
            ASSERT_NO_FATAL_FAILURE(expect_matches(table, text));
        }
    }
}

// A 3 GiB file, sparse but for 1 MiB of short lines at its start and 3 MiB
// of Hebrew, CJK and emoji lines with CR LF just before its end: estimated
// from the first block, the lines near the end fall in the zeros (one line
// of gigabytes) or in the end's text, yet each starts where a line really
// does, and the line of each offset is the line starting last before it.
// Once the end's blocks are indexed, its lines are the file's lines one by
// one, still numbered by the estimate.
TEST(PieceTableProgressive, LinesPastTheIndexedPrefixStartAtRealStarts) {
    ScratchDir dir;
    const uint64_t size = 3ull << 30;
    const auto path = sparse_file(dir, "sparse.log", size);
    std::string head;
    for (int n = 0; head.size() < kMiB; ++n) head += "head " + std::to_string(n) + "\n";
    head.resize(kMiB);
    head.back() = '\n';
    std::string tail;
    for (int n = 0; tail.size() < 3 * kMiB; ++n) {
        tail += "שורה " + std::to_string(n) + (n % 3 == 0 ? " 漢字😀" : n % 3 == 1 ? " жук" : "") + "\r\n";
    }
    const uint64_t tail_at = size - tail.size() - 1000;  // not on a block boundary; zeros after it
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(tail_at)), ssize_t(tail.size()));
        ::close(fd);
    }
    // The bytes at an offset, whatever it is.
    const auto byte_at = [&](uint64_t offset) -> char {
        if (offset < head.size()) return head[offset];
        if (offset >= tail_at && offset < tail_at + tail.size()) return tail[offset - tail_at];
        return '\0';
    };
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(path, 4 * kMiB));
    ASSERT_TRUE(table.is_progressive());
    const uint64_t block = table.index_block_size();
    // A start follows an LF, or a block boundary ending a block with none.
    const auto is_start = [&](uint64_t s) {
        if (s == 0 || s == size || byte_at(s - 1) == '\n') return true;
        if (s % block != 0) return false;
        const uint64_t from = s - block;
        const bool in_tail = from + block > tail_at && from < tail_at + tail.size();
        return from >= head.size() && !in_tail;
    };
    const auto expect_consistent_lines = [&](uint32_t from, uint32_t to) {
        for (uint32_t line = from; line < to; ++line) {
            const uint64_t start = table.offset_of_line(line);
            const uint64_t next = table.offset_of_line(line + 1);
            ASSERT_TRUE(is_start(start)) << "line " << line << " at " << start;
            ASSERT_LE(start, next);
            // A line starting where the next does shows nothing and holds no
            // offset; any other holds its own start.
            if (start < next) {
                ASSERT_EQ(table.line_at(start), line) << "line " << line;
                ASSERT_EQ(table.line_at(next - 1), line) << "line " << line;
            }
        }
    };
    const uint32_t lines = table.line_count();
    ASSERT_GT(lines, 1000000u) << "the head's density spread over 3 GiB";
    expect_consistent_lines(lines - 2000, lines);
    expect_consistent_lines(lines / 2, lines / 2 + 50);  // in the zeros: one line of gigabytes

    bool completed = false;
    EXPECT_EQ(table.index_range_now(tail_at, tail_at + tail.size(), 8, completed), 4u);
    EXPECT_FALSE(completed);
    ASSERT_TRUE(table.is_progressive());
    // Every line of the end's text, whole: the line holding its first bytes
    // and those after it follow the text's own line breaks.
    const uint64_t first_full = tail_at + tail.find('\n') + 1;
    uint32_t line = table.line_at(first_full);
    ASSERT_EQ(table.offset_of_line(line), first_full);
    for (uint64_t at = first_full; at < tail_at + tail.size(); ++line) {
        const uint64_t lf = tail_at + tail.find('\n', at - tail_at);
        ASSERT_EQ(table.offset_of_line(line), at) << "line " << line;
        ASSERT_EQ(table.next_line_start(line), lf + 1) << "line " << line;
        ASSERT_EQ(table.line_at(lf), line);
        at = lf + 1;
    }
    expect_consistent_lines(table.line_count() - 2000, table.line_count());
}

TEST(PieceTableProgressive, ReleasingTheMappingToMemory) {
    ScratchDir dir;
    const uint64_t limit = 64 * kMiB;

    const auto path63 = sparse_file(dir, "63", 63 * kMiB);
    {
        const int fd = ::open(path63.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "\n", 1, static_cast<off_t>(40 * kMiB)), 1);
        ::close(fd);
    }
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(path63, 4 * kMiB));
    EXPECT_FALSE(table.release_mmap_to_owned(limit));  // still progressive
    EXPECT_TRUE(table.is_mapped());
    ASSERT_TRUE(table.finalize_lines());
    const auto before = table.snapshot();
    ASSERT_TRUE(table.release_mmap_to_owned(limit));
    EXPECT_FALSE(table.is_mapped());
    EXPECT_EQ(table.line_count(), 2u);
    EXPECT_EQ(table.offset_of_line(1), 40 * kMiB + 1);
    EXPECT_EQ(table.substr(before, 40 * kMiB - 1, 3), std::string("\0\n\0", 3));
    EXPECT_FALSE(table.release_mmap_to_owned(limit));  // nothing mapped any more

    PieceTable at_limit;
    ASSERT_TRUE(at_limit.load_from_file(sparse_file(dir, "64", 64 * kMiB), 4 * kMiB));
    ASSERT_TRUE(at_limit.finalize_lines());
    EXPECT_FALSE(at_limit.release_mmap_to_owned(limit));
    EXPECT_TRUE(at_limit.is_mapped());

    PieceTable owned(std::string("abc"));
    EXPECT_FALSE(owned.release_mmap_to_owned(limit));
}

// --- Files truncated under a mapping ------------------------------------------------

class PieceTableTruncated : public ::testing::Test {
protected:
    // Maps `text` progressively, then cuts the file to `keep` bytes.
    void load_then_truncate(const std::string& text, uint64_t keep, bool finalize_first) {
        path_ = dir_.write("f", text);
        ASSERT_TRUE(table_.load_from_file(path_, 4 * kMiB));
        ASSERT_TRUE(table_.is_progressive());
        if (finalize_first) {
            ASSERT_TRUE(table_.finalize_lines());
        }
        ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(keep)), 0);
    }

    ScratchDir dir_;
    std::filesystem::path path_;
    PieceTable table_;
};

TEST_F(PieceTableTruncated, ReadsOfLostPagesFailWithoutCrashing) {
    const std::string text = lines_of(5 * kMiB);
    load_then_truncate(text, kMiB, /*finalize_first=*/true);
    EXPECT_EQ(table_.substr(10, 20), text.substr(10, 20));  // still there
    EXPECT_FALSE(table_.read_faulted());

    EXPECT_FALSE(table_.try_substr(2 * kMiB, 100));
    EXPECT_TRUE(table_.read_faulted());
    EXPECT_EQ(table_.last_error(), "the file was truncated while open; reload it");
    EXPECT_EQ(table_.at(3 * kMiB), 0);
    // substr gives what it could read before the fault.
    EXPECT_EQ(table_.substr(0, table_.size()), "");
    uint64_t seen = 0;
    EXPECT_FALSE(table_.for_each_chunk(0, UINT64_MAX, [&](std::string_view c) {
        for (char ch : c) seen += ch == '\n';
        return true;
    }));
    // An erase whose bytes cannot be read changes nothing.
    const auto before = table_.snapshot();
    EXPECT_EQ(table_.erase(kMiB, 2 * kMiB), "");
    EXPECT_EQ(table_.snapshot().root, before.root);
    EXPECT_FALSE(table_.release_mmap_to_owned(64 * kMiB));
    EXPECT_TRUE(table_.is_mapped());
    // Edits that need no lost bytes still work.
    EXPECT_EQ(table_.insert(5, "abc"), (std::pair<uint64_t, uint64_t>{5, 8}));
    EXPECT_EQ(table_.substr(0, 10), text.substr(0, 5) + "abc" + text.substr(5, 2));
}

TEST_F(PieceTableTruncated, EditOfAProgressiveTableIsRefusedWhenIndexingFaults) {
    const std::string text = lines_of(5 * kMiB);
    load_then_truncate(text, kMiB, /*finalize_first=*/false);
    EXPECT_FALSE(table_.finalize_lines());
    EXPECT_TRUE(table_.is_progressive());
    EXPECT_TRUE(table_.read_faulted());
    EXPECT_EQ(table_.insert(10, "x"), (std::pair<uint64_t, uint64_t>{10, 10}));
    EXPECT_EQ(table_.erase(10, 1), "");
    EXPECT_EQ(table_.size(), text.size());
    EXPECT_TRUE(table_.is_progressive());
}

TEST_F(PieceTableTruncated, ScanningOnSeveralThreadsSurvivesTheFault) {
    path_ = sparse_file(dir_, "sparse", 40 * kMiB);
    ASSERT_TRUE(table_.load_from_file(path_, 4 * kMiB));
    ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(kMiB)), 0);
    EXPECT_FALSE(table_.finalize_lines());
    EXPECT_TRUE(table_.is_progressive());
    EXPECT_TRUE(table_.read_faulted());
}

// finalize_lines scans only the blocks the index lacks: here the blocks past
// the cut were already delivered by the worker, so completing never touches
// the lost pages.
TEST_F(PieceTableTruncated, FinalizeScansOnlyMissingBlocks) {
    const std::string text = lines_of(6 * kMiB);
    load_then_truncate(text, 3 * kMiB, /*finalize_first=*/false);
    for (uint64_t b : {3, 4, 5}) {
        table_.ingest_block_from_worker(b, newlines_of_block(text, b, kMiB), table_.version());
    }
    ASSERT_TRUE(table_.is_progressive());
    EXPECT_TRUE(table_.finalize_lines());
    EXPECT_FALSE(table_.read_faulted());
    EXPECT_EQ(table_.line_count(), line_starts(text).size());
}

}  // namespace

namespace {

// --- Snapshots across the completion of the index -------------------------------

// How a progressive table's index gets completed.
enum class Completion { Finalize, WorkerBlocks, CachedIndex };

void complete(PieceTable& table, const std::string& text, uint64_t block_size, Completion how) {
    switch (how) {
        case Completion::Finalize: ASSERT_TRUE(table.finalize_lines()); break;
        case Completion::WorkerBlocks:
            for (uint64_t b = 1; b * block_size < text.size(); ++b) {
                table.ingest_block_from_worker(b, newlines_of_block(text, b, block_size), table.version());
            }
            break;
        case Completion::CachedIndex: {
            editor::BufferLineIndex full;
            full.scan_original(text);
            ASSERT_NE(table.restore_full_index(std::move(full)), 0u);
            break;
        }
    }
    ASSERT_FALSE(table.is_progressive());
}

TEST(PieceTableSnapshots, ASnapshotTakenWhileProgressiveAnswersExactlyOnceRestored) {
    // 24 lines of mixed scripts, indexed in blocks of 64 bytes.
    std::string text;
    const char* words[] = {"plain ascii", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                           "\xe6\xbc\xa2\xe5\xad\x97", "\xf0\x9f\x98\x80 emoji"};
    for (int i = 0; i < 23; ++i) text += std::string(words[i % 5]) + " " + std::to_string(i) + "\r\n";
    text += "last line without a break";
    ASSERT_EQ(line_starts(text).size(), 24u);

    for (const Completion how : {Completion::Finalize, Completion::WorkerBlocks, Completion::CachedIndex}) {
        SCOPED_TRACE(static_cast<int>(how));
        PieceTable table;
        table.seed_progressive(text, 64);
        ASSERT_TRUE(table.is_progressive());
        const PieceTable::Snapshot early = table.snapshot();
        ASSERT_NO_FATAL_FAILURE(complete(table, text, 64, how));
        table.insert(0, "edited\n");
        table.restore(early);
        EXPECT_EQ(table.line_count(), 24u);
        ASSERT_NO_FATAL_FAILURE(expect_matches(table, text));
        // The restored text edits like any other.
        table.erase(0, 3);
        ASSERT_NO_FATAL_FAILURE(expect_matches(table, text.substr(3)));
    }
}

TEST(PieceTableSnapshots, ACachedIndexIsRefusedAfterAnyEdit) {
    const std::string text = lines_of(300);
    struct Case {
        const char* name;
        void (*edit)(PieceTable&);
        std::string expected;
    };
    const Case cases[] = {
        {"erase only", [](PieceTable& t) { t.erase(10, 5); }, text.substr(0, 10) + text.substr(15)},
        {"insert only", [](PieceTable& t) { t.insert(0, "abc"); }, "abc" + text},
        {"insert and erase it again", [](PieceTable& t) { t.insert(4, "\n"); t.erase(4, 1); }, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceTable table;
        table.seed_progressive(text, 64);
        c.edit(table);
        ASSERT_FALSE(table.is_progressive());
        editor::BufferLineIndex full;
        full.scan_original(text);
        EXPECT_EQ(table.restore_full_index(std::move(full)), 0u);
        ASSERT_NO_FATAL_FAILURE(expect_matches(table, c.expected));
    }
}

// --- Mapped files changed on disk ---------------------------------------------------

TEST(PieceTableChangedOnDisk, TellsWhenTheMappedFileWasCutGrownOrRewritten) {
    ScratchDir dir;
    const std::string text = lines_of(2 * kMiB);
    struct Case {
        const char* name;
        void (*change)(const std::filesystem::path&);
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [](const std::filesystem::path&) {}, false},
        {"cut inside the last page", [](const std::filesystem::path& p) {
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(2 * kMiB - 300)), 0);
         }, true},
        {"grown", [](const std::filesystem::path& p) {
             std::FILE* f = std::fopen(p.c_str(), "ab");
             ASSERT_NE(f, nullptr);
             std::fputs("more\n", f);
             std::fclose(f);
         }, true},
        {"rewritten in place", [](const std::filesystem::path& p) {
             struct stat st {};
             ASSERT_EQ(::stat(p.c_str(), &st), 0);
             const int fd = ::open(p.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, "ZZZZ", 4, 0), 4);
             // A coarse clock could leave the time as it was: move it on.
             const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
             ASSERT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         }, true},
        {"replaced by rename", [](const std::filesystem::path& p) {
             const std::filesystem::path other = p.string() + ".new";
             std::FILE* f = std::fopen(other.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             std::fputs("another file", f);
             std::fclose(f);
             std::filesystem::rename(other, p);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write("f", text);
        PieceTable table;
        ASSERT_TRUE(table.load_from_file(path, 1));
        ASSERT_TRUE(table.is_mapped());
        ASSERT_FALSE(table.is_progressive());
        c.change(path);
        EXPECT_EQ(table.original_changed_on_disk(), c.changed);
        // Copying the mapping to memory would freeze the changed bytes in as the text.
        EXPECT_EQ(table.release_mmap_to_owned(64 * kMiB), !c.changed);
        EXPECT_EQ(table.is_mapped(), c.changed);
        if (c.changed) {
            EXPECT_EQ(table.last_error(), PieceTable::kChangedOnDiskMessage);
        } else {
            EXPECT_EQ(table.substr(0, table.size()), text);
        }
    }
    PieceTable owned(std::string("abc"));
    EXPECT_FALSE(owned.original_changed_on_disk());
}

TEST(PieceTableLoad, LoadingAnOpenFileReadsThatFileEvenWhenThePathIsReplaced) {
    ScratchDir dir;
    const std::string first = lines_of(5 * kMiB, 1);
    const auto path = dir.write("f", first);
    for (const uint64_t threshold : {uint64_t{1}, 64 * kMiB}) {  // mapped, then read
        SCOPED_TRACE(threshold);
        dir.write("f", first);
        editor::RegularFile file;
        std::string reason;
        ASSERT_TRUE(file.open(path, &reason)) << reason;
        dir.write("g", "a different file\n");
        std::filesystem::rename(dir.path("g"), path);
        PieceTable table;
        ASSERT_TRUE(table.load_from_open_file(std::move(file), path, threshold, &reason)) << reason;
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(table.is_mapped(), threshold == 1);
        EXPECT_EQ(table.size(), first.size());
        EXPECT_EQ(table.substr(0, 200), first.substr(0, 200));
    }
    PieceTable table;
    std::string reason;
    EXPECT_FALSE(table.load_from_open_file(editor::RegularFile(), path, 1, &reason));
    EXPECT_FALSE(reason.empty());
}

// --- Root identity -----------------------------------------------------------------

// Treap priorities are random, so each row runs over many fresh tables.
TEST(PieceTableSnapshots, AnEditAndItsReversalLeaveARootNoSnapshotHolds) {
    const std::string text = "first line\n\xd0\xb2\xd1\x82\xd0\xbe\xd1\x80\xd0\xb0\xd1\x8f\n\xe4\xb8\x89\n";
    for (const uint64_t at : {uint64_t{0}, uint64_t{5}, uint64_t{text.size()}}) {
        SCOPED_TRACE(at);
        for (int round = 0; round < 64; ++round) {
            PieceTable table(text);
            const PieceTable::Snapshot saved = table.snapshot();
            table.insert(at, "\xf0\x9f\x98\x80");
            EXPECT_EQ(table.erase(at, 4), "\xf0\x9f\x98\x80");
            EXPECT_NE(table.snapshot().root, saved.root) << "round " << round;
            ASSERT_NO_FATAL_FAILURE(expect_matches(table, text));
        }
    }
}

// --- Read faults on several threads -----------------------------------------------

TEST_F(PieceTableTruncated, ReadFaultsOnSeveralThreadsAtOnceAreRecordedOnce) {
    const std::string text = lines_of(5 * kMiB);
    load_then_truncate(text, kMiB, /*finalize_first=*/true);
    std::vector<std::future<bool>> readers;
    for (int t = 0; t < 4; ++t) {
        readers.push_back(std::async(std::launch::async, [this, t] {
            bool all_failed = true;
            for (int i = 0; i < 50; ++i) {
                all_failed = all_failed && !table_.try_substr((2 + t % 3) * kMiB + i, 64);
                if (table_.read_faulted() && table_.last_error().empty()) return false;
            }
            return all_failed;
        }));
    }
    for (auto& r : readers) EXPECT_TRUE(r.get());
    EXPECT_TRUE(table_.read_faulted());
    EXPECT_EQ(table_.last_error(), "the file was truncated while open; reload it");
}

}  // namespace
