#include "editor/workspace/index/build_content_index.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "editor/workspace/index/index_folder_clean.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/select_files.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/index/trigram_collector.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/search/text_extractor.h"
#include "tests/support/index_tree.h"

namespace editor::cidx {
namespace {

namespace fs = std::filesystem;

class BuildTest : public ::testing::Test {
protected:
    OpenIndex open() const { return OpenIndex::open(tree_.index_dir(), tree_.options().binding); }

    // Rows of `table` the index vouches for holding `literal`.
    std::set<std::string> vouched(const std::shared_ptr<const FileTable>& table, std::string_view literal) const {
        const OpenIndex index = open();
        const TableMatch match = TableMatch::make(index, *table, nullptr);
        const auto s = select_files(index, match, *table, literal, {}, nullptr);
        std::set<std::string> out;
        if (!s) return out;
        std::string rel;
        for (uint64_t i = 0; i < table->file_count(); ++i)
            if (s->vouched[i]) {
                base_rel(*table, i, rel);
                out.insert(rel);
            }
        return out;
    }

    uint64_t row(const std::shared_ptr<const FileTable>& table, const std::string& rel) const {
        return IndexTree::row_of(*table, rel);
    }

    std::set<std::string> folder_names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(tree_.index_dir())) names.insert(e.path().filename().string());
        return names;
    }

    IndexTree tree_;
};

TEST_F(BuildTest, AnEmptyTableFinishesWithAnEmptyManifest) {
    const auto table = tree_.scan();
    const BuildResult r = tree_.build(table);
    EXPECT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(folder_names(), (std::set<std::string>{"manifest", "build-stats.txt"}));
    const auto manifest = load_manifest(tree_.index_dir());
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->segment_ids.empty());
    EXPECT_EQ(load_stats(tree_.index_dir())->outcome, "finished");
    EXPECT_EQ(load_stats(tree_.index_dir())->builder, 4u);
}

TEST_F(BuildTest, IncrementalBuildsReadOnlyWhatTheIndexDoesNotHold) {
    tree_.write("a.txt", "alpha \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C");  // Жизнь
    tree_.write("dir/b.txt", "beta \xF0\x9F\x98\x80 emoji and \xE4\xB8\xAD\xE6\x96\x87");
    tree_.write("dir/c.txt", "gamma \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\nline two\r\n");  // Hebrew, CR LF
    tree_.write("empty.txt", "");
    tree_.write("blob.bin", std::string("bin\0ary", 7));
    const auto table = tree_.scan();
    BuildResult r = tree_.build(table);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished) << r.error;
    EXPECT_EQ(r.stats.indexed, 4u);
    EXPECT_EQ(r.stats.binary_learned, 1u);
    EXPECT_EQ(r.stats.files_left, 0u);
    EXPECT_EQ(table->verdict(row(table, "blob.bin")), FileVerdict::Binary);
    EXPECT_EQ(table->verdict(row(table, "empty.txt")), FileVerdict::Text);
    EXPECT_EQ(vouched(table, "\xD0\xB6\xD0\x98\xD0\x97"), (std::set<std::string>{"a.txt"}));  // жИЗ
    EXPECT_EQ(vouched(table, "\xF0\x9F\x98\x80 e"), (std::set<std::string>{"dir/b.txt"}));
    EXPECT_EQ(vouched(table, "LINE TWO"), (std::set<std::string>{"dir/c.txt"}));
    {
        const OpenIndex index = open();
        ASSERT_EQ(index.views().size(), 1u);
        // The empty file has an entry and no postings.
        const TableMatch match = TableMatch::make(index, *table, nullptr);
        EXPECT_NE(match.at(row(table, "empty.txt")), TableMatch::kNone);
    }

    // Unchanged: nothing to read, no new segment.
    int spaces = 0;
    BuildOptions options = tree_.options();
    options.free_space = [&] {
        ++spaces;
        return uint64_t{1} << 50;
    };
    r = tree_.build(table, options);  // the table that learned blob.bin is binary
    EXPECT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(spaces, 0);  // no candidate: the space is never asked
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1}));

    // A file changed since it was indexed is read again; the later segment wins.
    tree_.write("a.txt", "alpha changed to omega");
    tree_.write("d.txt", "delta");
    const auto next = tree_.scan();
    r = tree_.build(next);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(r.stats.indexed, 5u);  // a.txt counted once
    EXPECT_EQ(vouched(next, "omega"), (std::set<std::string>{"a.txt"}));
    EXPECT_TRUE(vouched(next, "\xD0\xB6\xD0\xB8\xD0\xB7").empty());
    EXPECT_EQ(vouched(next, "delta"), (std::set<std::string>{"d.txt"}));
}

TEST_F(BuildTest, AnOverlayHidesItsFoldersAndItsFilesAreIndexedWithTheirVerdicts) {
    tree_.write("a/old.txt", "stale words");
    tree_.write("b/keep.txt", "kept \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C");
    const auto table = tree_.scan();
    // After the scan: folder a is re-listed, c is new, and one folder name
    // cannot be stored in a segment.
    tree_.remove("a/old.txt");
    tree_.write("a/new.txt", "fresh \xE4\xB8\xAD\xE6\x96\x87 words");
    tree_.write("a/blob.bin", std::string("bin\0ary", 7));
    tree_.write("c/deep.txt", "deep \xF0\x9F\x9A\x80 rocket\r\n");
    const auto stat_of = [&](const std::string& rel) {
        struct stat st {};
        EXPECT_EQ(::stat((tree_.root() / rel).c_str(), &st), 0);
        return OverlayFile{fs::path(rel).filename().string(), static_cast<uint64_t>(st.st_size),
                           int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    };
    std::vector<OverlayDir> dirs;
    dirs.push_back({"a", {stat_of("a/blob.bin"), stat_of("a/new.txt")}});
    dirs.push_back({"bad\xFF", {OverlayFile{"q.txt", 5, 0}}});
    dirs.push_back({"c", {stat_of("c/deep.txt")}});
    uint32_t a_row = 0;
    for (uint32_t d = 0; d < table->dir_count(); ++d)
        if (table->dir_paths[d] == "a") a_row = d;
    ASSERT_NE(a_row, 0u);
    auto overlay = std::make_shared<const FileTableOverlay>(std::vector<uint32_t>{a_row}, std::move(dirs),
                                                            std::vector<uint8_t>{});
    const FileTableSnapshot snapshot{table, overlay};
    const BuildResult r = build_content_index(snapshot, tree_.options());
    ASSERT_EQ(r.outcome, BuildOutcome::Finished) << r.error;
    EXPECT_EQ(r.stats.table_files, 5u);  // b/keep.txt, a's two, the unstorable one, c's one
    EXPECT_EQ(r.stats.unreadable, 1u);
    EXPECT_EQ(r.stats.indexed, 3u);
    EXPECT_EQ(r.stats.binary_learned, 1u);
    EXPECT_EQ(overlay->verdict(0), FileVerdict::Binary);
    EXPECT_EQ(overlay->verdict(1), FileVerdict::Text);
    EXPECT_EQ(overlay->verdict(3), FileVerdict::Text);
    EXPECT_EQ(overlay->verdicts_learned(), 3u);
    std::set<std::string> paths;
    const OpenIndex index = open();
    for (const SegmentView& view : index.views())
        for (uint32_t i = 0; i < view.file_count(); ++i)
            if (auto f = view.file(i)) paths.insert(f->path);
    EXPECT_EQ(paths, (std::set<std::string>{"a/new.txt", "b/keep.txt", "c/deep.txt"}));

    // A second build over the same snapshot has nothing left to read.
    const BuildResult again = build_content_index(snapshot, tree_.options());
    EXPECT_EQ(again.outcome, BuildOutcome::Finished);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids.size(), 1u);
}

TEST_F(BuildTest, AFifoIsUnreadableWithoutHangingAndIsTriedAgainLater) {
    tree_.write("a.txt", "alpha");
    tree_.write("fifo.txt", "soon a pipe");
    const auto table = tree_.scan();
    fs::remove(tree_.root() / "fifo.txt");
    ASSERT_EQ(::mkfifo((tree_.root() / "fifo.txt").c_str(), 0600), 0);
    BuildResult r = tree_.build(table);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(r.stats.unreadable, 1u);
    EXPECT_EQ(r.stats.indexed, 1u);

    fs::remove(tree_.root() / "fifo.txt");
    tree_.write("fifo.txt", "a plain file again");
    const auto next = tree_.scan();
    r = tree_.build(next);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(r.stats.indexed, 2u);
    EXPECT_EQ(vouched(next, "plain file"), (std::set<std::string>{"fifo.txt"}));
}

int64_t real_now_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Recency is judged by the inode's change time, which no one can date ahead:
// a file changed within 2 s of its read is left for a later build, whatever
// its modification time says, and the build says so; its verdict is learned
// all the same.
TEST_F(BuildTest, FilesChangedJustBeforeOrWhileReadingAreLeftAndSaidSo) {
    tree_.write("steady.txt", "steady text");
    tree_.write("moving.txt", "moving text");
    tree_.write("future.txt", "dated ahead", -86400);  // an unpacked archive's date, a day ahead
    tree_.write("blob.bin", std::string("bin\0ary", 7));
    const auto table = tree_.scan();

    // At the real clock every file was changed just now.
    BuildOptions options = tree_.options();
    const int64_t written = real_now_ns();
    options.clock = [written] { return written; };
    BuildResult r = tree_.build(table, options);
    EXPECT_EQ(r.outcome, BuildOutcome::FilesLeft);
    EXPECT_EQ(load_stats(tree_.index_dir())->outcome, "finished: files left");
    EXPECT_EQ(r.stats.indexed, 0u);
    EXPECT_EQ(r.stats.files_left, 3u);
    EXPECT_EQ(r.stats.just_modified, 3u);
    EXPECT_EQ(r.stats.binary_learned, 1u);
    for (const char* name : {"steady.txt", "moving.txt", "future.txt"})
        EXPECT_EQ(table->verdict(row(table, name)), FileVerdict::Text) << name;
    EXPECT_EQ(table->verdict(row(table, "blob.bin")), FileVerdict::Binary);

    // Three seconds on, the file dated a day ahead is indexed too; one
    // changed while it is read is left again.
    options.clock = [written] { return written + 3'000'000'000; };
    options.after_read = [&](const fs::path& p) {
        if (p.filename() == "moving.txt") tree_.write("moving.txt", "moved on meanwhile");
    };
    r = tree_.build(table, options);
    EXPECT_EQ(r.outcome, BuildOutcome::FilesLeft);
    EXPECT_EQ(r.stats.indexed, 2u);
    EXPECT_EQ(r.stats.files_left, 1u);
    EXPECT_EQ(r.stats.just_modified, 0u);
    const OpenIndex index = open();
    const TableMatch match = TableMatch::make(index, *table, nullptr);
    EXPECT_NE(match.at(row(table, "steady.txt")), TableMatch::kNone);
    EXPECT_NE(match.at(row(table, "future.txt")), TableMatch::kNone);
    EXPECT_EQ(match.at(row(table, "moving.txt")), TableMatch::kNone);

    // Nothing left: finished.
    const auto again = tree_.scan();
    options.after_read = nullptr;
    options.clock = tree_.options().clock;
    r = tree_.build(again, options);
    EXPECT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(r.stats.files_left, 0u);
    EXPECT_EQ(r.stats.indexed, 3u);
}

// UTF-16 that cannot be decoded is never vouched for: searches then open it
// and count it, instead of the index ruling it out on undecoded bytes.
TEST_F(BuildTest, UndecodableTextIsUnreadableAndNeverVouchedFor) {
    tree_.write("odd.txt", std::string("\xFF\xFEh\0i\0x", 7));
    tree_.write("fine.txt", std::string("\xFF\xFEh\0i\0", 6));
    const auto table = tree_.scan();
    const BuildResult r = tree_.build(table);
    EXPECT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(r.stats.unreadable, 1u);
    EXPECT_EQ(r.stats.indexed, 1u);
    const OpenIndex index = open();
    const auto s = select_files(index, TableMatch::make(index, *table, nullptr), *table, "zzz", {}, nullptr);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->search[row(table, "odd.txt")]);
    EXPECT_FALSE(s->search[row(table, "fine.txt")]);
}

// Every figure of the statistics is filled, the sizes from the segments as
// they lie on disk.
TEST_F(BuildTest, StatisticsMatchWhatIsOnDisk) {
    tree_.write("a.txt", "alpha \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C");
    tree_.write("b.txt", std::string("\xFF\xFEh\0i\0", 6));
    tree_.write("c.bin", std::string("\0\0\0", 3));
    tree_.write("big.txt", std::string(5u << 20, 'q') + " tail");
    tree_.write("d.txt", "delta");
    const auto table = tree_.scan();
    BuildOptions options = tree_.options();
    options.memory_budget = 16 * 10;  // at most 10 postings a segment: a few segments
    const BuildResult r = tree_.build(table, options);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished) << r.error;

    const OpenIndex index = open();
    const std::vector<uint32_t> ids = load_manifest(tree_.index_dir())->segment_ids;
    ASSERT_GE(ids.size(), 2u);
    uint64_t pairs = 0, disk = 0, files = 0;
    for (const SegmentView& view : index.views()) {
        pairs += view.posting_count();
        files += view.file_count();
    }
    for (const uint32_t id : ids) disk += fs::file_size(segment_path(tree_.index_dir(), id));
    for (const RootStats& s : {r.stats, *load_stats(tree_.index_dir())}) {
        EXPECT_EQ(s.outcome, "finished");
        EXPECT_EQ(s.segments, ids.size());
        EXPECT_EQ(s.pairs, pairs);
        EXPECT_EQ(s.disk_bytes, disk);
        EXPECT_GT(s.dictionary_bytes, 0u);
        EXPECT_GT(s.lists_bytes, 0u);
        EXPECT_GT(s.files_bytes, 0u);
        EXPECT_LE(s.dictionary_bytes + s.lists_bytes + s.files_bytes, s.disk_bytes);
        EXPECT_EQ(s.table_files, 5u);
        EXPECT_EQ(s.indexed, files);
        EXPECT_EQ(s.indexed, 4u);
        EXPECT_EQ(s.utf16_32, 1u);
        EXPECT_EQ(s.binary_learned, 1u);
        EXPECT_EQ(s.binary_known, 0u);
        EXPECT_EQ(s.large_text, 1u);
        EXPECT_EQ(s.large_text_bytes, fs::file_size(tree_.root() / "big.txt"));
        EXPECT_EQ(s.large_text_max, fs::file_size(tree_.root() / "big.txt"));
        EXPECT_EQ(s.files_left, 0u);
        EXPECT_EQ(s.builder, 4u);
    }
}

// A cloned project can plant links under the index's own names and the
// table's: no write ever goes through one to the file it names.
TEST_F(BuildTest, LinksPlantedAtGeneratedNamesNeverLeadAWriteOutside) {
    tree_.write("a.txt", "alpha");
    const auto table = tree_.scan();
    const fs::path victim = tree_.scratch().path() / "victim";
    ScratchDir::write_to(victim, "precious");
    for (const char* name : {"build-stats.txt", "manifest", "1.seg", "2.seg"}) {
        for (const bool bound_before : {false, true}) {
            SCOPED_TRACE(std::string(name) + (bound_before ? " in a built index" : " in a new folder"));
            fs::remove_all(tree_.index_dir());
            if (bound_before) ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
            fs::create_directories(tree_.index_dir());
            fs::remove(tree_.index_dir() / name);
            fs::create_symlink(victim, tree_.index_dir() / name);
            const BuildResult r = tree_.build(table);
            EXPECT_EQ(r.outcome, BuildOutcome::WriteFailed);
            EXPECT_EQ(r.error, "the index folder holds files that are not the index's");
            EXPECT_TRUE(fs::is_symlink(tree_.index_dir() / name));
            EXPECT_EQ(ScratchDir::read(victim), "precious");
        }
    }
    // An index folder that is itself a link is refused before anything is written in it.
    fs::remove_all(tree_.index_dir());
    const fs::path elsewhere = tree_.scratch().path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, tree_.index_dir());
    EXPECT_EQ(tree_.build(table).outcome, BuildOutcome::WriteFailed);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(BuildTest, ReadersReadWholeUpToTheThresholdAndStreamAboveIt) {
    constexpr uint64_t kThreshold = 4194304;
    std::string exact(kThreshold - 6, 'a');
    exact += "EXACT1";
    std::string over(kThreshold + 1 - 6, 'b');
    over += "OVER_1";
    // UTF-16LE with its mark, streamed: the decoded text is indexed.
    std::string wide = "\xFF\xFE";
    const std::string unit = std::string("w\0i\0d\0e\0 \0", 10) + "\x16\x04\x16\x04";  // "wide ЖЖ"
    while (wide.size() < kThreshold + 100) wide += unit;
    std::string small_wide = std::string("\xFF\xFE", 2) + std::string("s\0m\0a\0l\0l\0", 10);
    tree_.write("exact.txt", exact);
    tree_.write("over.txt", over);
    tree_.write("wide.txt", wide);
    tree_.write("small_wide.txt", small_wide);
    const auto table = tree_.scan();
    std::mutex mutex;
    std::set<int> nice;
    BuildOptions options = tree_.options();
    options.after_read = [&](const fs::path&) {
        std::lock_guard lock(mutex);
        nice.insert(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
    };
    const BuildResult r = tree_.build(table, options);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(nice, (std::set<int>{10}));
    EXPECT_EQ(r.stats.indexed, 4u);
    EXPECT_EQ(r.stats.utf16_32, 2u);
    EXPECT_EQ(r.stats.large_text, 2u);  // over.txt and wide.txt; exactly the threshold is not large
    EXPECT_EQ(r.stats.large_text_max, wide.size());
    EXPECT_EQ(vouched(table, "exact1"), (std::set<std::string>{"exact.txt"}));
    EXPECT_EQ(vouched(table, "bOVER_1"), (std::set<std::string>{"over.txt"}));
    EXPECT_EQ(vouched(table, "e \xD0\xB6\xD0\xB6w"), (std::set<std::string>{"wide.txt"}));
    EXPECT_EQ(vouched(table, "small"), (std::set<std::string>{"small_wide.txt"}));
}

TEST_F(BuildTest, RichDocumentsAreExtractedUpToTheirCap) {
    constexpr uint64_t kCap = 64u << 20;
    tree_.write("exact.rich", std::string(kCap, 'r'));
    tree_.write("over.rich", std::string(kCap + 1, 'r'));
    tree_.write("grows.rich", "small");
    tree_.write("plain.txt", "plain text");
    const auto table = tree_.scan();
    tree_.write("grows.rich", std::string(kCap + 1, 'g'));  // grew after the scan
    TextExtractor extractor;
    extractor.is_rich = [](const fs::path& p) { return p.extension() == ".rich"; };
    extractor.extract = [](const fs::path& p, std::string_view bytes, const std::function<bool()>&) {
        return std::optional<std::string>("extracted " + p.stem().string() + " " + std::to_string(bytes.size()));
    };
    BuildOptions options = tree_.options();
    options.extractor = &extractor;
    const BuildResult r = tree_.build(table, options);
    ASSERT_EQ(r.outcome, BuildOutcome::FilesLeft);  // grows.rich waits for a table that knows its size
    EXPECT_EQ(r.stats.rich, 3u);
    EXPECT_EQ(r.stats.indexed, 2u);     // exact.rich and plain.txt
    EXPECT_EQ(r.stats.files_left, 1u);  // grows.rich, dropped without a count
    EXPECT_EQ(r.stats.unreadable, 0u);
    EXPECT_EQ(vouched(table, "extracted exact 67108864"), (std::set<std::string>{"exact.rich"}));
    const OpenIndex index = open();
    const TableMatch match = TableMatch::make(index, *table, nullptr);
    const uint64_t slot = match.at(row(table, "exact.rich"));
    ASSERT_NE(slot, TableMatch::kNone);
    EXPECT_EQ(std::string(*index.views()[TableMatch::segment_of(slot)].text(TableMatch::file_of(slot))),
              "extracted exact 67108864");
}

TEST_F(BuildTest, FreeSpaceIsCheckedBeforeReadingAndBeforeEverySegment) {
    const std::string text = "space check text";
    tree_.write("a.txt", text);
    TrigramCollector collector;
    const uint64_t pairs = collector.collect(text).size();
    struct Case {
        uint64_t at_start, at_flush;
        BuildOutcome outcome;
    };
    const std::vector<Case> cases = {
        {4'999'999'999, 0, BuildOutcome::DiskSpace},
        {5'000'000'000, 5'000'000'000 + 2 * pairs - 1, BuildOutcome::DiskSpace},
        {5'000'000'000, 5'000'000'000 + 2 * pairs, BuildOutcome::Finished},
    };
    for (const Case& c : cases) {
        fs::remove_all(tree_.index_dir());
        const auto table = tree_.scan();
        int calls = 0;
        BuildOptions options = tree_.options();
        options.free_space = [&] { return calls++ == 0 ? c.at_start : c.at_flush; };
        const BuildResult r = tree_.build(table, options);
        EXPECT_EQ(r.outcome, c.outcome) << c.at_start << " " << c.at_flush;
        EXPECT_EQ(r.stats.outcome, outcome_text(c.outcome));
        // Nothing was read when the first check failed.
        EXPECT_EQ(table->verdict(0) == FileVerdict::None, c.at_start < 5'000'000'000);
    }
}

TEST_F(BuildTest, BatchesSplitAtThePairLimitAndMaxSegmentsStopsABuildThatGoesOnLater) {
    // A pair limit of 12: 10 + 5 trigrams do not fit one batch; 20 go alone.
    tree_.write("a10.txt", "abcdefghijkl");      // 10 trigrams
    tree_.write("b05.txt", "mnopqrs");           // 5
    tree_.write("c20.txt", "ABCDEFGHIJKLMNOPQRSTUV");  // 20, as small letters
    const auto table = tree_.scan();
    BuildOptions options = tree_.options();
    options.threads = 1;
    options.memory_budget = 12 * 16;
    options.max_segments = 1;
    uint64_t peak = 0;
    options.peak_memory = &peak;
    BuildResult r = tree_.build(table, options);
    EXPECT_EQ(r.outcome, BuildOutcome::Interrupted);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1}));
    EXPECT_EQ(r.stats.indexed, 1u);
    EXPECT_GT(peak, 0u);

    options.max_segments = 0;
    r = tree_.build(table, options);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(r.stats.indexed, 3u);
    const OpenIndex index = open();
    ASSERT_EQ(index.views().size(), 3u);
    EXPECT_EQ(index.views()[2].posting_count(), 20u);
    EXPECT_EQ(vouched(table, "tuv"), (std::set<std::string>{"c20.txt"}));
}

TEST_F(BuildTest, AFolderBoundElsewhereStartsOverAndStraysAreSwept) {
    tree_.write("a.txt", "alpha");
    tree_.write("b.txt", "beta");
    auto table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    tree_.write("c.txt", "gamma");
    table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1, 2}));

    // Strays: an unlisted segment and writer temporaries.
    for (const char* name : {"7.seg", ".manifest.123.tmp", ".3.seg.99.tmp", ".build-stats.txt.5.tmp"})
        ScratchDir::write_to(tree_.index_dir() / name, "x");
    tree_.write("d.txt", "delta");
    table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    EXPECT_EQ(folder_names(), (std::set<std::string>{"manifest", "build-stats.txt", "1.seg", "2.seg", "3.seg"}));

    // Other rules: the folder starts over at segment 1.
    BuildOptions options = tree_.options();
    options.binding.rules_fingerprint = 0x9999;
    const BuildResult r = tree_.build(table, options);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(folder_names(), (std::set<std::string>{"manifest", "build-stats.txt", "1.seg"}));
    EXPECT_EQ(r.stats.indexed, 4u);
    EXPECT_EQ(load_manifest(tree_.index_dir())->rules_fingerprint, 0x9999u);
}

TEST_F(BuildTest, AFolderHoldingForeignFilesIsNeverEmptied) {
    tree_.write("a.txt", "alpha");
    const auto table = tree_.scan();
    const fs::path full = tree_.scratch().path() / "precious";
    fs::create_directories(full);
    ScratchDir::write_to(full / "keep.txt", "keep me");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
    };
    const std::vector<Case> cases = {
        {"a foreign file", [](const fs::path& d) { ScratchDir::write_to(d / "notes.txt", "mine"); }},
        {"a subfolder", [](const fs::path& d) { fs::create_directories(d / "8.seg"); }},
        {"a link to a full folder", [&](const fs::path& d) { fs::create_directory_symlink(full, d / "link"); }},
    };
    for (const bool bound_before : {false, true}) {
        for (const Case& c : cases) {
            fs::remove_all(tree_.index_dir());
            if (bound_before) ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
            fs::create_directories(tree_.index_dir());
            ScratchDir::write_to(tree_.index_dir() / "9.seg", "stray");
            c.plant(tree_.index_dir());
            const std::set<std::string> before = folder_names();
            const BuildResult r = tree_.build(table);
            EXPECT_EQ(r.outcome, BuildOutcome::WriteFailed) << c.name;
            EXPECT_EQ(r.error, "the index folder holds files that are not the index's") << c.name;
            EXPECT_EQ(folder_names(), before) << c.name;
            EXPECT_EQ(ScratchDir::read(full / "keep.txt"), "keep me");
        }
    }

    // A folder not named as an index folder: nothing deleted in it.
    const fs::path odd = tree_.scratch().path() / "odd";
    fs::create_directories(odd);
    ScratchDir::write_to(odd / "5.seg", "stray");
    BuildOptions options = tree_.options();
    options.dir = odd;
    BuildResult r = tree_.build(table, options);
    EXPECT_EQ(r.outcome, BuildOutcome::WriteFailed);
    EXPECT_TRUE(fs::exists(odd / "5.seg"));

    // Something that is not a folder at the path is left alone.
    ScratchDir::write_to(tree_.scratch().path() / "file.zuncidx", "a file");
    options.dir = tree_.scratch().path() / "file.zuncidx";
    r = tree_.build(table, options);
    EXPECT_EQ(r.outcome, BuildOutcome::WriteFailed);
    EXPECT_EQ(ScratchDir::read(options.dir), "a file");
}

TEST_F(BuildTest, OnlyRefusedSegmentsAreDropped) {
    tree_.write("a.txt", "alpha");
    auto table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    tree_.write("b.txt", "beta");
    table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    tree_.write("c.txt", "gamma");
    table = tree_.scan();

    // Segment 1 cannot be mapped now (unreadable, when not run as root):
    // the build stops and keeps every file.
    const fs::path one = segment_path(tree_.index_dir(), 1);
    ASSERT_EQ(::chmod(one.c_str(), 0), 0);
    if (::access(one.c_str(), R_OK) != 0) {
        const BuildResult r = tree_.build(table);
        EXPECT_EQ(r.outcome, BuildOutcome::WriteFailed);
        EXPECT_EQ(r.error, "a segment of the index could not be mapped");
        EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1, 2}));
    }
    ASSERT_EQ(::chmod(one.c_str(), 0600), 0);

    // A refused segment is dropped from the manifest and deleted; its files
    // are read again into the next segment.
    ScratchDir::write_to(segment_path(tree_.index_dir(), 2), "not a segment");
    const BuildResult r = tree_.build(table);
    ASSERT_EQ(r.outcome, BuildOutcome::Finished);
    EXPECT_EQ(load_manifest(tree_.index_dir())->segment_ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(open().failed_count(), 0u);
    EXPECT_EQ(r.stats.indexed, 3u);
    EXPECT_EQ(vouched(table, "beta"), (std::set<std::string>{"b.txt"}));
}

TEST_F(BuildTest, CancellingDuringClassificationKeepsThePreviousCounters) {
    tree_.write("a.txt", "alpha");
    tree_.write("b.bin", std::string("\0\0\0", 3));
    auto table = tree_.scan();
    ASSERT_EQ(tree_.build(table).outcome, BuildOutcome::Finished);
    const RootStats before = *load_stats(tree_.index_dir());
    std::atomic<bool> cancel{true};
    BuildOptions options = tree_.options();
    options.cancel = &cancel;
    const BuildResult r = tree_.build(tree_.scan(), options);
    EXPECT_EQ(r.outcome, BuildOutcome::Interrupted);
    EXPECT_EQ(r.stats.table_files, before.table_files);
    EXPECT_EQ(r.stats.unreadable, before.unreadable);
    EXPECT_EQ(load_stats(tree_.index_dir())->outcome, "interrupted");
}

TEST(IndexFolderNames, OwnNamesAreRecognisedExactly) {
    for (const char* name : {"manifest", "build-stats.txt", "0.seg", "4294967295.seg", ".manifest.1.tmp",
                             ".12.seg.998877.tmp", ".build-stats.txt.5.tmp"})
        EXPECT_TRUE(is_own_index_name(name)) << name;
    for (const char* name : {"manifest2", "4294967296.seg", "a.seg", ".seg", "-1.seg", ".manifest.tmp",
                             ".manifest.x1.tmp", ".notes.txt.1.tmp", "build-stats.txt~", "1.seg.bak"})
        EXPECT_FALSE(is_own_index_name(name)) << name;
}

}  // namespace
}  // namespace editor::cidx
