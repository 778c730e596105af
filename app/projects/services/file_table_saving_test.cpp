// When tables are written back: the save timer's debounce on a clock the
// test moves, failed writes, verdicts carried between snapshots and learned
// by index builds, and what shutdown still writes.
#include "app/projects/services/file_table_service.h"

#include <QThread>

#include <atomic>
#include <thread>

#include "app/projects/services/file_table_test_fixture.h"
#include "app/projects/services/native_path.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/table/file_table_file.h"
#include "gate.h"

namespace {

using namespace zun_test;
using namespace std::chrono_literals;
using zun_app::FileTableService;
using zun_app::FileTableServiceProbe;
using zun_app::native_path;
using editor::FileVerdict;

class FileTableSavingTest : public FileTableFixture {
protected:
    void SetUp() override { use_manual_clock_ = true; }

    editor::FileTableSnapshot scan(const std::string& rel) {
        editor::ScanProgress progress;
        std::atomic<bool> cancel{false};
        editor::ScanResult result = editor::scan_tree(at(rel), editor::default_root_rules(), nullptr, 0, progress, cancel);
        EXPECT_EQ(result.status, editor::kScanDone) << result.error;
        return {std::make_shared<const editor::FileTable>(std::move(*result.table)), nullptr};
    }
    // `snapshot` with the changes of `paths` applied as an overlay.
    editor::FileTableSnapshot changed(const editor::FileTableSnapshot& snapshot, std::vector<std::string> paths) {
        std::atomic<bool> cancel{false};
        const editor::ApplyResult result = editor::apply_changes(snapshot, editor::default_root_rules(), paths, cancel);
        EXPECT_EQ(result.status, editor::ApplyStatus::Applied);
        return {snapshot.table, result.overlay};
    }
    // The verdict a snapshot shows for `rel` (overlay first); None when absent.
    static FileVerdict verdict_of(const editor::FileTableSnapshot& s, const std::string& rel) {
        const size_t slash = rel.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash);
        const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (s.overlay) {
            for (size_t k = 0; k < s.overlay->dirs.size(); ++k) {
                if (s.overlay->dirs[k].path != dir) continue;
                const auto& files = s.overlay->dirs[k].files;
                for (size_t j = 0; j < files.size(); ++j)
                    if (files[j].name == name) return s.overlay->verdict(s.overlay->file_start[k] + j);
                return FileVerdict::None;
            }
        }
        const editor::FileTable& t = *s.table;
        for (size_t d = 0; d < t.dir_count(); ++d) {
            if (t.dir_paths[d] != dir) continue;
            for (uint64_t f = t.dir_first_file[d]; f < t.dir_first_file[d + 1]; ++f)
                if (t.file_name(f) == name) return t.verdict(f);
        }
        return FileVerdict::None;
    }
    static void learn(const editor::FileTableSnapshot& s, const std::string& rel, FileVerdict v) {
        const editor::FileTable& t = *s.table;
        for (size_t f = 0; f < t.file_count(); ++f) {
            if (t.file_path(f).lexically_relative(t.root).generic_string() == rel) t.set_verdict(f, v);
        }
    }
};

TEST_F(FileTableSavingTest, VerdictsAreCarriedOnlyToTheSameUnlearnedFile) {
    file("t/same.txt", "aaa");
    file("t/grown.txt", "aaa");
    file("t/touched.txt", "aaa");
    file("t/known.txt", "aaa");
    file("t/sub/deep.txt", "aaa");
    file("t/gone.txt", "aaa");
    const editor::FileTableSnapshot before = scan("t");
    for (const char* rel : {"same.txt", "grown.txt", "touched.txt", "sub/deep.txt", "gone.txt"})
        learn(before, rel, FileVerdict::Binary);
    learn(before, "known.txt", FileVerdict::Binary);

    file("t/grown.txt", "aaaa");
    const struct timespec later[2] = {{1'700'000'000, 1}, {1'700'000'000, 1}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("t/touched.txt").c_str(), later, 0), 0);
    fs::remove(at("t/gone.txt"));
    file("t/new.txt", "aaa");
    const editor::FileTableSnapshot after = scan("t");
    learn(after, "known.txt", FileVerdict::Text);  // already learned: never replaced

    EXPECT_EQ(FileTableService::carry_verdicts(before, after), 2u);
    struct Case {
        const char* rel;
        FileVerdict expected;
    };
    const Case cases[] = {
        {"same.txt", FileVerdict::Binary}, {"sub/deep.txt", FileVerdict::Binary}, {"grown.txt", FileVerdict::None},
        {"touched.txt", FileVerdict::None}, {"known.txt", FileVerdict::Text},     {"new.txt", FileVerdict::None},
    };
    for (const Case& c : cases) EXPECT_EQ(verdict_of(after, c.rel), c.expected) << c.rel;

    // Through overlays on both sides: the folder the overlay replaces is read
    // from the overlay.
    file("t/sub/added.txt", "b");
    const editor::FileTableSnapshot source = changed(before, {"sub/added.txt"});
    ASSERT_TRUE(source.overlay);
    source.overlay->set_verdict(0, FileVerdict::Text);  // sub/added.txt
    const editor::FileTableSnapshot target = changed(scan("t"), {"sub/added.txt"});
    // added.txt and deep.txt from the overlay, same.txt and known.txt (not
    // learned in the new scan) from the table.
    EXPECT_EQ(FileTableService::carry_verdicts(source, target), 4u);
    EXPECT_EQ(verdict_of(target, "sub/added.txt"), FileVerdict::Text);
    EXPECT_EQ(verdict_of(target, "sub/deep.txt"), FileVerdict::Binary);
    EXPECT_EQ(FileTableService::carry_verdicts(source, target), 0u);
}

TEST_F(FileTableSavingTest, AFinishedSearchArmsTheTimerOnceAndOnlyWhenATableOwesASave) {
    file("tree/a.txt");
    auto service = make_service();
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    service->note_search_finished();
    EXPECT_FALSE(FileTableServiceProbe::save_timer_active(*service));

    service->snapshot(folder).table->set_verdict(0, FileVerdict::Text);
    service->note_search_finished();
    EXPECT_TRUE(FileTableServiceProbe::save_timer_active(*service));
    EXPECT_EQ(FileTableServiceProbe::save_timer_interval(*service), 30'000);
    const int64_t armed = FileTableServiceProbe::save_first_armed(*service);
    clock_.advance(10s);
    service->note_search_finished();  // a running timer is left alone
    EXPECT_EQ(FileTableServiceProbe::save_first_armed(*service), armed);
    EXPECT_TRUE(FileTableServiceProbe::save_timer_active(*service));
}

// Applied changes every 20 s keep re-arming the timer for 30 s of quiet, but
// the save comes 300 s after the first of them.
TEST_F(FileTableSavingTest, AppliedChangesDebounceTheSaveForFiveMinutesAtMost) {
    file("tree/a.txt");
    FileTableService::Seams seams;
    seams.watch.watch_budget = 0;
    StderrCapture quiet;
    auto service = make_service(std::move(seams));
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});

    std::vector<int> intervals;
    for (int change = 0; change < 16; ++change) {
        if (change > 0) clock_.advance(20s - 325ms);  // applied every 20 s, once quiet
        const std::string name = "c" + std::to_string(change) + ".txt";
        file("tree/" + name);
        editor::DirWatcher::Batch batch;
        batch.paths = {name};
        FileTableServiceProbe::deliver(*service, folder, batch);
        clock_.advance(325ms);
        ASSERT_TRUE(FileTableServiceProbe::settle(*service));
        QCoreApplication::processEvents();  // the re-arm the apply posted
        ASSERT_TRUE(FileTableServiceProbe::save_timer_active(*service) || change == 15);
        intervals.push_back(FileTableServiceProbe::save_timer_interval(*service));
    }
    // The change 280 s after the first has 20 s left, the one at 300 s none.
    EXPECT_EQ(intervals.front(), 30'000);
    EXPECT_EQ(intervals[13], 30'000);
    EXPECT_EQ(intervals[14], 20'000);
    EXPECT_EQ(intervals[15], 0);
}

TEST_F(FileTableSavingTest, AFailedWriteIsReportedOncePerRootAndStillOwed) {
    file("tree/a.txt");
    std::atomic<bool> fail{false};
    FileTableService::Seams seams;
    seams.save_table = [&](const Root& r, const editor::FileTable& t, uint64_t stamp) {
        return !fail.load() && FileTableService::write_table(r, t, stamp);
    };
    auto service = make_service(std::move(seams));
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    QSignalSpy failed(service.get(), &FileTableService::saveFailed);
    fail = true;
    for (const FileVerdict v : {FileVerdict::Text, FileVerdict::Binary}) {
        service->snapshot(folder).table->set_verdict(0, v);
        FileTableServiceProbe::time_out_save_timer(*service);
        ASSERT_TRUE(FileTableServiceProbe::settle(*service));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), folder);
    EXPECT_TRUE(FileTableServiceProbe::owes_save(*service, folder));
    fail = false;
    FileTableServiceProbe::time_out_save_timer(*service);
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_FALSE(FileTableServiceProbe::owes_save(*service, folder));
}

TEST_F(FileTableSavingTest, VerdictsAnIndexBuildLearned) {
    file("p/src/kept.txt", "kept");
    file("p/src/edited.txt", "before");
    const QString project_file = project("p");
    const QString folder = q("p/src");
    const Root r = root(folder, project_file);
    auto service = make_service();
    register_and_wait(*service, &window_a_, {r});
    const editor::FileTableSnapshot read = service->snapshot(folder);  // what the build read

    // Meanwhile the root was checked again and one file changed.
    file("p/src/edited.txt", "after!");
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    editor::DirWatcher::Batch rescan;
    rescan.must_rescan = true;
    FileTableServiceProbe::deliver(*service, folder, rescan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    const editor::FileTableSnapshot current = service->snapshot(folder);
    ASSERT_NE(current.table, read.table);

    learn(read, "kept.txt", FileVerdict::Text);
    learn(read, "edited.txt", FileVerdict::Binary);
    service->adopt_build_verdicts(r, read);
    EXPECT_EQ(verdict_of(current, "kept.txt"), FileVerdict::Text);
    EXPECT_EQ(verdict_of(current, "edited.txt"), FileVerdict::None);
    // …and written at once, not after the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FileTableServiceProbe::owes_save(*service, folder); }, kWaitMs));

    // A build that ends after its root was released merges its verdicts into
    // the stored file.
    service->release(&window_a_);
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    const editor::FileTableSnapshot late = scan("p/src");
    learn(late, "edited.txt", FileVerdict::Binary);
    service->adopt_build_verdicts(r, late);
    const QString table_file = FileTableService::table_file_for(r);
    const auto verdict_stored = [&] {
        const auto t = editor::load_file_table(native_path(table_file), FileTableService::table_key_for(r).toStdString(),
                                               editor::default_root_rules().fingerprint, native_path(folder));
        return t && t->verdict(0) == FileVerdict::Binary;  // edited.txt sorts first
    };
    EXPECT_TRUE(QTest::qWaitFor(verdict_stored, kWaitMs));
}

// Ten owed writes of one second each: shutdown writes those that start within
// its 3 s and still removes what was to be removed.
TEST_F(FileTableSavingTest, ShutdownWritesWhatFitsInThreeSecondsAndAlwaysRemoves) {
    const QString project_file = project("p");
    QList<Root> roots;
    for (int i = 0; i < 10; ++i) {
        file("p/r" + std::to_string(i) + "/a.txt");
        roots.append(root(q("p/r" + std::to_string(i)), project_file));
    }
    file("p/forgotten/a.txt");
    const Root forgotten = root(q("p/forgotten"), project_file);
    std::atomic<int> writes{0};
    std::atomic<bool> slow{false};
    std::atomic<bool> first{true};
    Gate busy;
    Gate release_busy;
    FileTableService::Seams seams;
    seams.save_table = [&](const Root& r, const editor::FileTable& t, uint64_t stamp) {
        if (!slow.load()) return FileTableService::write_table(r, t, stamp);
        if (first.exchange(false)) {  // the worker's write, held until shutdown began
            busy.open();
            release_busy.wait();
        }
        ++writes;
        clock_.advance(1s);
        return true;
    };
    auto service = make_service(std::move(seams));
    register_and_wait(*service, &window_a_, roots);
    ScratchDir::write_to(native_path(FileTableService::table_file_for(forgotten)), "table");
    for (const Root& r : roots) service->snapshot(r.folder).table->set_verdict(0, FileVerdict::Text);

    slow = true;
    FileTableServiceProbe::time_out_save_timer(*service);  // the worker blocks in the first write
    busy.wait();
    service->forget_project_folder(project_file, forgotten.folder);
    std::thread opener([&] {
        while (!FileTableServiceProbe::stopping(*service)) std::this_thread::yield();
        release_busy.open();
    });
    service->shutdown();
    opener.join();
    // The blocked write finished (1 s), then three more fit in the 3 s.
    EXPECT_EQ(writes.load(), 4);
    EXPECT_FALSE(QFileInfo::exists(FileTableService::table_file_for(forgotten)));
}

TEST_F(FileTableSavingTest, WithoutAnApplicationShutdownOnlyRemoves) {
    file("p/src/a.txt");
    file("p/old/a.txt");
    const QString project_file = project("p");
    const Root r = root(q("p/src"), project_file);
    std::atomic<int> writes{0};
    std::atomic<bool> alive{true};
    FileTableService::Seams seams;
    seams.has_application = [&] { return alive.load(); };
    seams.save_table = [&](const Root& root, const editor::FileTable& t, uint64_t stamp) {
        ++writes;
        return FileTableService::write_table(root, t, stamp);
    };
    auto service = make_service(std::move(seams));
    register_and_wait(*service, &window_a_, {r});
    const int before = writes.load();
    service->snapshot(r.folder).table->set_verdict(0, FileVerdict::Text);
    const QString old_table = FileTableService::table_file_for(root(q("p/old"), project_file));
    ScratchDir::write_to(native_path(old_table), "table");
    alive = false;
    service->shutdown();
    service->forget_project_folder(project_file, q("p/old"));  // stopped: removed at once
    service.reset();  // the destructor's second run writes nothing either
    EXPECT_EQ(writes.load(), before);
    EXPECT_FALSE(QFileInfo::exists(old_table));
}

}  // namespace
