// The find-in-files worker over generated trees: what it reports per file
// and per run, its batches, its totals, when a run refines the last one,
// what the content index takes part in, superseded runs, the result cap, and
// the runs that must not look complete (a FIFO, a vanished root, files that
// cannot be read, per-file cuts, rich documents too large or kept out).
// Runs call `start` on the test thread unless a test needs the worker's own.
#include "app/search_panel/worker/find_in_files_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/search_panel/extract/extraction_journal.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/file_search_types.h"
#include "editor/workspace/search/query_filter.h"
#include "qt_printers.h"
#include "tests/support/index_tree.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::ExtractionJournal;
using zun_app::FindInFilesWorker;
using zun_app::MatchedFile;
using zun_app::MatchSpan;
using Root = FindInFilesWorker::Root;

constexpr int kLongWaitMs = 60'000;

QString qpath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

struct Progress {
    qint64 done = 0;
    qint64 total = 0;
    qint64 matches = 0;
};

struct Finish {
    qint64 elapsed_ms = 0;
    int files = 0;
    qint64 matches = 0;
    bool stopped = false;
    QString note;
};

// Everything one run reported, in order.
struct Reports {
    std::vector<QList<MatchedFile>> batches;
    std::vector<Progress> progress;
    std::vector<Finish> finishes;
    std::vector<quint64> epochs;  // of every report

    std::vector<MatchedFile> files() const {
        std::vector<MatchedFile> all;
        for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
    // File names in report order.
    QStringList names() const {
        QStringList n;
        for (const MatchedFile& f : files()) n << f.file.path.mid(f.file.path.lastIndexOf('/') + 1);
        return n;
    }
    const Finish& finish() const { return finishes.at(0); }
    qint64 total() const { return progress.at(0).total; }
};

// Records a worker's reports while it lives.
class Recorder : public QObject {
public:
    explicit Recorder(FindInFilesWorker& worker, Qt::ConnectionType type = Qt::DirectConnection) {
        connect(
            &worker, &FindInFilesWorker::filesMatched, this,
            [this](quint64 epoch, const QList<MatchedFile>& files) {
                reports.epochs.push_back(epoch);
                reports.batches.push_back(files);
            },
            type);
        connect(
            &worker, &FindInFilesWorker::scanProgress, this,
            [this](quint64 epoch, qint64 done, qint64 total, qint64 matches) {
                reports.epochs.push_back(epoch);
                reports.progress.push_back({done, total, matches});
            },
            type);
        connect(
            &worker, &FindInFilesWorker::scanFinished, this,
            [this](quint64 epoch, qint64 elapsed, int files, qint64 matches, bool stopped, const QString& note) {
                reports.epochs.push_back(epoch);
                reports.finishes.push_back({elapsed, files, matches, stopped, note});
            },
            type);
    }
    Reports reports;
};

std::shared_ptr<const editor::FileTable> scan(const fs::path& root, const editor::RootRules& rules) {
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult r = editor::scan_tree(root, rules, nullptr, 2, progress, cancel);
    if (!r.table) throw std::runtime_error("scan failed: " + r.error);
    return std::make_shared<const editor::FileTable>(std::move(*r.table));
}

class FindWorkerTest : public ::testing::Test {
protected:
    FindWorkerTest() : journal_(qpath(journal_dir_.path())), worker_(plugins_, journal_) {}

    fs::path root() const { return tree_.root(); }
    void write(const std::string& rel, const std::string& bytes) { tree_.write(rel, bytes); }

    // The root searched through a fresh table of it, with rules that leave
    // nothing out.
    Root table_root(const fs::path& dir) const {
        Root r;
        r.path = qpath(dir);
        r.rules = everything_;
        r.snapshot.table = scan(dir, *everything_);
        return r;
    }
    Root table_root() const { return table_root(root()); }
    // The root walked on the spot.
    Root walked_root(const fs::path& dir) const {
        Root r;
        r.path = qpath(dir);
        r.rules = everything_;
        return r;
    }

    Reports run(const QList<Root>& roots, const QString& query, bool match_case = false, bool whole_word = false,
                bool regex = false) {
        Recorder recorder(worker_);
        const quint64 epoch = ++epoch_;
        worker_.start(roots, query, match_case, whole_word, regex, epoch);
        for (const quint64 e : recorder.reports.epochs) EXPECT_EQ(e, epoch);
        EXPECT_EQ(recorder.reports.finishes.size(), 1u);
        return std::move(recorder.reports);
    }

    void load_rich_reader() {
        ASSERT_NE(plugins_.load_one(stage_plugin(plugin_dir_.path(), ZUN_FIXTURE_RICH_READER_PLUGIN)), nullptr);
    }

    IndexTree tree_;
    ScratchDir journal_dir_;
    ScratchDir plugin_dir_;
    editor::PluginManager plugins_;
    ExtractionJournal journal_;
    FindInFilesWorker worker_;
    quint64 epoch_ = 0;
    std::shared_ptr<const editor::RootRules> everything_ = std::make_shared<const editor::RootRules>();
};

// One file as the worker turns it into a matched file: lines with runs of
// matches, counts, byte spans within the lines, size and time as on disk,
// the folder shown under its root.
TEST_F(FindWorkerTest, ReportsEachFileWithItsLinesCountsAndSpans) {
    // Lines 3, 3 and 7 (zero-based) hold the matches; CR LF line breaks.
    write("src/модуль/a.txt", "0\r\n1\r\n2\r\nпривет needle, needle\r\n4\r\n5\r\n6\r\n\t日本 needle 🙂\r\n");
    write("b.txt", "nothing\n");
    const Reports r = run({table_root()}, "needle");
    ASSERT_EQ(r.files().size(), 1u);
    const MatchedFile f = r.files()[0];
    const fs::path a = root() / "src/модуль/a.txt";
    EXPECT_EQ(f.file.path, qpath(a));
    EXPECT_EQ(f.file.display_dir, "src/модуль");
    struct ::stat st{};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(f.file.size, st.st_size);
    EXPECT_EQ(f.file.modified_ms, (int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000);
    EXPECT_FALSE(f.file.has_texts);
    EXPECT_EQ(f.lines, (QList<int>{3, 7}));
    EXPECT_EQ(f.counts, (QList<int>{2, 1}));
    // "привет " is 13 bytes; "\t日本 " is 8.
    EXPECT_EQ(f.spans, (QList<MatchSpan>{{13, 6}, {21, 6}, {8, 6}}));
    EXPECT_TRUE(f.texts.isEmpty());
    EXPECT_EQ(r.finish().files, 1);
    EXPECT_EQ(r.finish().matches, 3);
    EXPECT_FALSE(r.finish().stopped);
    EXPECT_TRUE(r.finish().note.isEmpty());
    EXPECT_GE(r.finish().elapsed_ms, 0);
}

// report_file on results the engine hands over: spans cut at their
// preview's end, and 64-bit values that saturate instead of wrapping.
TEST_F(FindWorkerTest, TurnsResultsIntoSaturatedSpans) {
    struct Case {
        const char* name;
        editor::FileSearchMatch match;
        int line;
        MatchSpan span;
    };
    constexpr uint64_t k31 = uint64_t{1} << 31;
    constexpr uint64_t k32 = uint64_t{1} << 32;
    const Case cases[] = {
        {"inside the preview", {2, 4, 3, "abcdefgh", 0}, 2, {4, 3}},
        {"longer than its preview", {2, 6, 9, "abcdefgh", 0}, 2, {6, 2}},
        {"beyond its preview", {2, 12, 3, "abcdefgh", 0}, 2, {8, 0}},
        {"in a window of a long line", {0, 5000, 6, std::string(2048, 'x'), 4000}, 0, {5000, 6}},
        {"line 2^31 - 1", {uint32_t(k31 - 1), 1, 1, "xx", 0}, INT_MAX, {1, 1}},
        {"line 2^31", {uint32_t(k31), 1, 1, "xx", 0}, INT_MAX, {1, 1}},
        {"column 2^31 - 1", {0, k31 - 1, 4, "abcd", k31 - 1}, 0, {uint32_t(k31 - 1), 4}},
        {"column 2^31", {0, k31, 4, "abcd", k31}, 0, {uint32_t(k31), 4}},
        {"column 2^32", {0, k32, 4, "abcd", k32}, 0, {UINT32_MAX, 4}},
        {"length 2^32", {0, 0, k32, std::string(16, 'y'), 0}, 0, {0, 16}},
    };
    QSignalSpy sent(&worker_, &FindInFilesWorker::filesMatched);
    for (const Case& c : cases) {
        editor::FileSearchResult result;
        result.path = "/r/f.txt";
        result.size = uint64_t{1} << 63;
        result.matches = {c.match};
        worker_.report_file(result, {"/r"}, false, 1);
        worker_.flush_files(1);
        ASSERT_EQ(sent.size(), 1) << c.name;
        const MatchedFile f = sent.takeFirst()[1].value<QList<MatchedFile>>().at(0);
        EXPECT_EQ(f.lines, QList<int>{c.line}) << c.name;
        EXPECT_EQ(f.spans, QList<MatchSpan>{c.span}) << c.name;
        EXPECT_EQ(f.file.size, INT64_MAX) << c.name;
    }
    // A rich file carries the preview of each line's first match.
    editor::FileSearchResult rich;
    rich.path = "/r/книга.rtf";
    rich.matches = {{3, 0, 5, "глава один", 0}, {3, 11, 4, "глава один", 0}, {5, 2, 1, "xyz", 0}};
    worker_.report_file(rich, {"/r"}, true, 1);
    worker_.flush_files(1);
    const MatchedFile f = sent.takeFirst()[1].value<QList<MatchedFile>>().at(0);
    EXPECT_TRUE(f.file.has_texts);
    EXPECT_EQ(f.lines, (QList<int>{3, 5}));
    EXPECT_EQ(f.counts, (QList<int>{2, 1}));
    EXPECT_EQ(f.texts, (QList<QString>{"глава один", "xyz"}));
}

TEST_F(FindWorkerTest, SendsTheBatchAt256FilesNotBefore) {
    QSignalSpy sent(&worker_, &FindInFilesWorker::filesMatched);
    editor::FileSearchResult result;
    result.matches = {{0, 0, 1, "x", 0}};
    for (int i = 0; i < 255; ++i) {
        result.path = "/r/f" + std::to_string(i);
        worker_.report_file(result, {"/r"}, false, 4);
    }
    EXPECT_EQ(sent.size(), 0);
    result.path = "/r/last";
    worker_.report_file(result, {"/r"}, false, 4);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toULongLong(), 4u);
    EXPECT_EQ(sent[0][1].value<QList<MatchedFile>>().size(), 256);
    worker_.flush_files(4);
    EXPECT_EQ(sent.size(), 1);  // nothing left to send
}

// The first matched file leaves at once; the rest in batches of at most 256,
// every one before the finish; progress starts at zero and counts up to the
// total.
TEST_F(FindWorkerTest, SendsTheFirstHitAtOnceAndTheRestInBatches) {
    for (int i = 0; i < 700; ++i) write("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt", "a needle\n");
    write("other.txt", "nothing\n");
    const Reports r = run({table_root()}, "needle");
    ASSERT_GE(r.batches.size(), 3u);
    EXPECT_EQ(r.batches[0].size(), 1);
    for (const auto& batch : r.batches) EXPECT_LE(batch.size(), 256);
    EXPECT_EQ(r.files().size(), 700u);
    EXPECT_EQ(r.finish().files, 700);
    EXPECT_EQ(r.finish().matches, 700);
    ASSERT_GE(r.progress.size(), 2u);
    EXPECT_EQ(r.progress[0].done, 0);
    EXPECT_EQ(r.progress[0].matches, 0);
    EXPECT_EQ(r.total(), 701);
    for (size_t i = 1; i < r.progress.size(); ++i) {
        EXPECT_GE(r.progress[i].done, r.progress[i - 1].done);
        EXPECT_EQ(r.progress[i].total, 701);
    }
    EXPECT_EQ(r.progress.back().done, 701);
    EXPECT_EQ(r.progress.back().matches, 700);
}

// Totals: a table counts its files (with an overlay: the files it shows),
// several roots add up, and one root without a table leaves the run without
// a total throughout.
TEST_F(FindWorkerTest, GivesTheTotalOnlyWhenEveryRootHasATable) {
    const fs::path other = tree_.scratch().path() / "other";
    fs::create_directories(other / "sub");
    for (int i = 0; i < 5; ++i) write("f" + std::to_string(i) + ".txt", "needle\n");
    ScratchDir::write_to(other / "sub/x.txt", "needle\n");
    ScratchDir::write_to(other / "y.txt", "none\n");
    EXPECT_EQ(run({table_root(), table_root(other)}, "needle").total(), 7);

    const Reports mixed = run({table_root(), walked_root(other)}, "needle");
    EXPECT_EQ(mixed.finish().files, 6);
    for (const Progress& p : mixed.progress) EXPECT_EQ(p.total, -1);

    // An overlay: sub/ gains a file, y.txt goes.
    Root overlaid = table_root(other);
    ScratchDir::write_to(other / "sub/z.txt", "needle\n");
    fs::remove(other / "y.txt");
    const std::atomic<bool> cancel{false};
    const editor::ApplyResult applied =
        editor::apply_changes(overlaid.snapshot, *everything_, {"sub/z.txt", "y.txt"}, {"sub/z.txt"}, cancel);
    ASSERT_EQ(applied.status, editor::ApplyStatus::Applied);
    overlaid.snapshot.overlay = applied.overlay;
    const Reports o = run({overlaid}, "needle");
    EXPECT_EQ(o.total(), 2);
    EXPECT_EQ(o.finish().files, 2);
    EXPECT_EQ(run({}, "needle").total(), 0);
}

// When a run re-reads only the files the last complete run matched: its
// total is their number, and it finds only among them.
TEST_F(FindWorkerTest, RefinesOnlyAStricterRepeatOfTheSameSearch) {
    write("a.txt", "Needle here\n");
    write("b.txt", "a needle here\n");
    write("c.txt", "needles everywhere\n");
    write("d.txt", "NEEDLE\n");
    for (int i = 0; i < 6; ++i) write("none" + std::to_string(i) + ".txt", "nothing\n");
    const Root base = table_root();
    struct Flags {
        bool match_case = false, whole_word = false, regex = false;
    };
    struct Case {
        const char* name;
        Flags first;
        Flags second;
        std::function<void(QList<Root>&)> change;  // applied to the roots before the second run
        bool refined;
    };
    const auto same = [](QList<Root>&) {};
    const Case cases[] = {
        {"case on after off", {}, {true}, same, true},
        {"whole word on after off", {}, {false, true}, same, true},
        {"both on after case on", {true}, {true, true}, same, true},
        {"the same flags", {}, {}, same, false},
        {"case off after on", {true}, {}, same, false},
        {"the regular expression flag", {}, {true, false, true}, same, false},
        {"another root",
         {},
         {true},
         [&](QList<Root>& roots) { roots.append(walked_root(tree_.scratch().path() / "x")); },
         false},
        {"other rules",
         {},
         {true},
         [](QList<Root>& roots) {
             editor::RulesConfig config;
             config.excludes = {"none0.txt"};
             roots[0].rules = std::make_shared<const editor::RootRules>(config);
         },
         false},
        {"a filter",
         {},
         {true},
         [](QList<Root>& roots) {
             roots[0].filter = std::make_shared<const editor::QueryFilter>(std::vector<std::string>{"*.txt"},
                                                                           std::vector<std::string>{}, true);
         },
         false},
        {"a new table", {}, {true}, [&](QList<Root>& roots) { roots[0] = table_root(); }, false},
        {"changes waiting", {}, {true}, [](QList<Root>& roots) { roots[0].pending_changes = {"a.txt"}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Root> roots{base};
        const Reports first = run(roots, "needle", c.first.match_case, c.first.whole_word, c.first.regex);
        c.change(roots);
        const Reports second = run(roots, "needle", c.second.match_case, c.second.whole_word, c.second.regex);
        if (c.refined) {
            EXPECT_EQ(second.total(), first.finish().files);
            for (const QString& name : second.names()) EXPECT_TRUE(first.names().contains(name)) << name.toStdString();
        } else {
            EXPECT_NE(second.total(), first.finish().files);
        }
    }
    // Case on finds only among the files matched before, in their order.
    EXPECT_EQ(run({base}, "needle").names(), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    const Reports strict = run({base}, "needle", true);
    EXPECT_EQ(strict.total(), 4);
    EXPECT_EQ(strict.names(), (QStringList{"b.txt", "c.txt"}));
    // A run that was stopped leaves nothing to refine.
    {
        Recorder stopper(worker_);
        QObject::connect(&worker_, &FindInFilesWorker::scanProgress, &stopper,
                         [this](quint64, qint64, qint64, qint64) { worker_.cancel.store(true); });
        worker_.start({base}, "needle", false, false, false, ++epoch_);
        ASSERT_EQ(stopper.reports.finishes.size(), 1u);
        EXPECT_TRUE(stopper.reports.finish().stopped);
    }
    EXPECT_EQ(run({base}, "needle", true).total(), 10);
}

// A file that changes between a run and its stricter repeat is found: the
// watched change makes a new snapshot, which is searched in full.
TEST_F(FindWorkerTest, FindsAFileEditedBetweenARunAndItsRepeat) {
    write("a.txt", "needle\n");
    write("b.txt", "nothing yet\n");
    Root watched = table_root();
    EXPECT_EQ(run({watched}, "needle").names(), QStringList{"a.txt"});
    write("b.txt", "a needle now\n");
    const std::atomic<bool> cancel{false};
    const editor::ApplyResult applied = editor::apply_changes(watched.snapshot, *everything_, {"b.txt"}, cancel);
    ASSERT_EQ(applied.status, editor::ApplyStatus::Applied);
    watched.snapshot.overlay = applied.overlay;
    EXPECT_EQ(run({watched}, "needle", true).names(), (QStringList{"a.txt", "b.txt"}));
    // A walked root has no snapshot to vouch for it: never refined either.
    const Root walked = walked_root(root());
    EXPECT_EQ(run({walked}, "needle").finish().files, 2);
    write("c.txt", "needle too\n");
    EXPECT_EQ(run({walked}, "needle", true).finish().files, 3);
}

// The content index narrows literal runs to the rows that can hold the
// literal; a regular expression never asks it. Shown with an index that
// vouches for text a file no longer holds (rewritten with its old size and
// time): the literal run trusts it, the regular expression reads the file.
TEST_F(FindWorkerTest, NarrowsLiteralRunsWithTheIndexAndNeverRegexRuns) {
    write("a.txt", "nothing at all\n");
    write("b.txt", "a needle here\n");
    for (int i = 0; i < 8; ++i) write("n" + std::to_string(i) + ".txt", "plain words\n");
    ASSERT_EQ(tree_.build(tree_.scan()).outcome, editor::cidx::BuildOutcome::Finished);
    const fs::path a = root() / "a.txt";
    struct ::stat before{};
    ASSERT_EQ(::stat(a.c_str(), &before), 0);
    ScratchDir::write_to(a, "needle  at all\n");  // the same 15 bytes
    const struct ::timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);

    Root indexed = table_root();
    indexed.index = std::make_shared<const editor::cidx::SearchIndex>(
        editor::cidx::OpenIndex::open(tree_.index_dir(), tree_.options().binding));
    ASSERT_TRUE(indexed.index->index().bound());
    const Reports literal = run({indexed}, "needle");
    EXPECT_EQ(literal.names(), QStringList{"b.txt"});
    EXPECT_EQ(literal.total(), 1);
    const Reports regex = run({indexed}, "needle", false, false, true);
    EXPECT_EQ(regex.names(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(regex.total(), 10);
    // Without the index the literal run reads every file.
    indexed.index.reset();
    EXPECT_EQ(run({indexed}, "needle").names(), (QStringList{"a.txt", "b.txt"}));
}

// A newer epoch stops the running search at once, and a start of an older
// epoch that is still queued does nothing.
TEST_F(FindWorkerTest, SupersededRunsStopAndOlderStartsDoNothing) {
    for (int i = 0; i < 50; ++i) write("f" + std::to_string(i) + ".txt", "needle\n");
    const Root root = table_root();
    {
        Recorder recorder(worker_);
        // Wanted while the run reports its start: the engine stops before a file.
        QObject::connect(&worker_, &FindInFilesWorker::scanProgress, &recorder,
                         [this](quint64 epoch, qint64, qint64, qint64) { worker_.want(epoch + 1); });
        worker_.start({root}, "needle", false, false, false, 10);
        ASSERT_EQ(recorder.reports.finishes.size(), 1u);
        EXPECT_TRUE(recorder.reports.finish().stopped);
        EXPECT_LT(recorder.reports.finish().files, 50);
    }
    {
        Recorder recorder(worker_);
        worker_.start({root}, "needle", false, false, false, 10);
        EXPECT_TRUE(recorder.reports.epochs.empty());
        worker_.want(5);  // never lowers the wanted epoch
        worker_.start({root}, "needle", false, false, false, 10);
        EXPECT_TRUE(recorder.reports.epochs.empty());
        worker_.start({root}, "needle", false, false, false, 11);
        ASSERT_EQ(recorder.reports.finishes.size(), 1u);
        EXPECT_EQ(recorder.reports.finish().files, 50);
        EXPECT_FALSE(recorder.reports.finish().stopped);
    }
}

// On the worker's own thread: of starts queued for epochs 1 and 2 after the
// panel wanted 2, only the second runs.
TEST_F(FindWorkerTest, OnItsThreadOnlyTheWantedStartRuns) {
    for (int i = 0; i < 20; ++i) write("f" + std::to_string(i) + ".txt", "needle\n");
    const QList<Root> roots{table_root()};
    FindInFilesWorker worker(plugins_, journal_);
    QThread thread;
    worker.moveToThread(&thread);
    thread.start();
    Recorder recorder(worker, Qt::QueuedConnection);
    worker.want(2);
    for (const quint64 epoch : {quint64{1}, quint64{2}}) {
        QMetaObject::invokeMethod(&worker, [&worker, roots, epoch] {
            worker.start(roots, "needle", false, false, false, epoch);
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.reports.finishes.empty(); }, kLongWaitMs));
    thread.quit();
    thread.wait();
    QCoreApplication::processEvents();  // whatever the worker still sent
    ASSERT_EQ(recorder.reports.finishes.size(), 1u);
    for (const quint64 e : recorder.reports.epochs) EXPECT_EQ(e, 2u);
    EXPECT_EQ(recorder.reports.finish().files, 20);
}

// A run stops when its results would pass the cap: the file that reaches it
// is cut, the count is exact, the note says so, and the cut run is not one
// to refine.
TEST_F(FindWorkerTest, StopsAtTheResultCapAndSaysSo) {
    for (int i = 0; i < 6; ++i) write("f" + std::to_string(i) + ".txt", "needle needle\nneedle\nneedle\n");
    const Root root = table_root();
    worker_.set_result_cap(10);
    const Reports r = run({root}, "needle");
    EXPECT_EQ(r.finish().matches, 10);
    EXPECT_EQ(r.finish().files, 3);
    EXPECT_FALSE(r.finish().stopped);
    EXPECT_TRUE(r.finish().note.contains("Results cut at 10 matches")) << r.finish().note.toStdString();
    ASSERT_EQ(r.files().size(), 3u);
    EXPECT_EQ(r.files()[2].spans.size(), 2);
    EXPECT_EQ(r.files()[2].lines, QList<int>{0});
    EXPECT_EQ(run({root}, "needle", true).total(), 6);  // a full run
}

// Runs that must not look complete: the note names what was missed, and
// such a run is not one a stricter repeat may refine.
TEST_F(FindWorkerTest, SaysWhatLeftARunIncomplete) {
    write("a.txt", "needle\n");
    const fs::path fifo = root() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // UTF-16 with a stray byte: cannot be decoded.
    write("broken.txt", std::string("\xFF\xFE" "n\0e\0e\0d\0l\0e\0", 14) + "x");
    std::string many;
    for (int i = 0; i < 10'001; ++i) many += "needle\n";
    write("many.txt", many);

    const fs::path gone = tree_.scratch().path() / "gone";
    fs::create_directories(gone);
    ScratchDir::write_to(gone / "x.txt", "needle\n");
    const Root vanished_table = table_root(gone);
    const Root vanished_walk = walked_root(gone);
    fs::remove_all(gone);

    for (const Root& searched : {table_root(), walked_root(root())}) {
        const Reports r = run({searched, vanished_table, vanished_walk}, "needle");
        EXPECT_EQ(r.names().size(), 2);  // a.txt and many.txt; the FIFO hangs nothing
        const QString note = r.finish().note;
        EXPECT_EQ(note.count(qpath(gone) + " no longer exists"), 2) << note.toStdString();
        EXPECT_TRUE(note.contains("could not be read")) << note.toStdString();
        EXPECT_TRUE(note.contains("may have more matches than shown")) << note.toStdString();
        EXPECT_EQ(note.split('\n').size(), 4) << note.toStdString();
        // Files that could not be read leave nothing a stricter repeat may refine.
        EXPECT_EQ(run({searched}, "needle").names().size(), 2);
        EXPECT_NE(run({searched}, "needle", true).total(), 2);
    }
}

// Rich documents travel with the preview of each line; one over 64 MiB is
// not read and the note counts it.
TEST_F(FindWorkerTest, SearchesRichDocumentsWithinTheirCap) {
    load_rich_reader();
    write("book.rtf", "chapter one\nthe needle in the book\n");
    write("notes.txt", "a needle\n");
    const fs::path huge = root() / "huge.rtf";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, (off_t{64} << 20) + 1), 0);
        ::close(fd);
    }
    const Reports r = run({table_root()}, "needle");
    ASSERT_EQ(r.names(), (QStringList{"book.rtf", "notes.txt"}));
    const MatchedFile book = r.files()[0];
    EXPECT_TRUE(book.file.has_texts);
    EXPECT_EQ(book.lines, QList<int>{1});
    EXPECT_EQ(book.texts, QList<QString>{"the needle in the book"});
    EXPECT_FALSE(r.files()[1].file.has_texts);
    EXPECT_TRUE(r.finish().note.contains("over 64 MiB")) << r.finish().note.toStdString();
}

// A document being read when an earlier process died is kept out until it
// changes, and the run says how many it kept out.
TEST_F(FindWorkerTest, CountsDocumentsTheJournalKeepsOut) {
    load_rich_reader();
    write("crashed.rtf", "needle inside\n");
    write("fine.rtf", "needle too\n");
    ScratchDir journal_dir;
    const fs::path doc = root() / "crashed.rtf";
    EXPECT_EXIT(
        {
            ExtractionJournal child(qpath(journal_dir.path()));
            const ExtractionJournal::Entry listed = child.begin(*ExtractionJournal::identity_of(doc.string()));
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ExtractionJournal journal(qpath(journal_dir.path()));
    ASSERT_EQ(journal.quarantine().size(), 1u);
    FindInFilesWorker worker(plugins_, journal);
    Recorder recorder(worker);
    worker.start({table_root()}, "needle", false, false, false, 1);
    EXPECT_EQ(recorder.reports.names(), QStringList{"fine.rtf"});
    EXPECT_TRUE(recorder.reports.finish().note.contains("made their reader crash"))
        << recorder.reports.finish().note.toStdString();
}

// A query the engine cannot use finishes with nothing found, and says so.
TEST_F(FindWorkerTest, AnUnusableQueryFinishesEmptyWithANote) {
    write("a.txt", "needle\n");
    const Reports r = run({table_root(), walked_root(root())}, "(unclosed", false, false, true);
    EXPECT_EQ(r.finish().files, 0);
    EXPECT_EQ(r.finish().matches, 0);
    EXPECT_EQ(r.finish().note, "The regular expression cannot be searched");
}

}  // namespace
