// The file table service's registry and upkeep over real folders and the
// real inotify watcher; the timing rules run on a clock the test moves.
#include "app/projects/services/file_table_service.h"

#include <sys/stat.h>

#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "app/projects/services/file_table_test_fixture.h"
#include "app/projects/services/native_path.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/table/file_table_file.h"
#include "gate.h"

namespace {

using namespace zun_test;
using zun_app::FileTableService;
using zun_app::FileTableServiceProbe;
using zun_app::native_path;
using JobKind = FileTableService::JobKind;

std::shared_ptr<const editor::RootRules> rules_excluding(const std::string& line) {
    editor::RulesConfig config;
    config.excludes = {line};
    return std::make_shared<const editor::RootRules>(std::move(config));
}

// The names of the jobs the worker ran, by kind, for one root.
class JobLog {
public:
    std::function<void(JobKind, const QString&)> seam() {
        return [this](JobKind kind, const QString& root) {
            std::lock_guard lock(mutex_);
            ++counts_[{kind, root}];
        };
    }
    int count(JobKind kind, const QString& root) {
        std::lock_guard lock(mutex_);
        return counts_[{kind, root}];
    }

private:
    std::mutex mutex_;
    std::map<std::pair<JobKind, QString>, int> counts_;
};

QStringList signalled(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) out.append(args.at(0).toString());
    return out;
}

class FileTableServiceTest : public FileTableFixture {
protected:
    // A service whose worker's jobs go to `jobs`. An unwatched one gives its
    // roots no watcher, so the test is the only source of change batches
    // (the warning that says so is kept off the test's output).
    std::unique_ptr<FileTableService> make_logged_service(JobLog& jobs, bool unwatched) {
        FileTableService::Seams seams;
        seams.job_done = jobs.seam();
        if (unwatched) {
            seams.watch.watch_budget = 0;
            quiet_.emplace();
        }
        return make_service(std::move(seams));
    }

    std::optional<StderrCapture> quiet_;
};

TEST_F(FileTableServiceTest, OwnersShareOneRootThatGoesWithTheLast) {
    file("tree/a.txt");
    auto service = make_service();
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    service->set_roots(&window_b_, {root(folder)});
    QSignalSpy released(service.get(), &FileTableService::rootReleased);

    service->release(&window_a_);
    EXPECT_TRUE(released.isEmpty());
    EXPECT_TRUE(service->snapshot(folder).table);
    service->set_roots(&window_b_, {});  // an empty list releases the owner's roots
    EXPECT_EQ(signalled(released), QStringList{folder});
    EXPECT_FALSE(service->snapshot(folder).table);
    EXPECT_TRUE(service->root_of(folder).folder.isEmpty());
    EXPECT_FALSE(service->rules(folder));
}

// A folder free in one window and in projects in others has one registration
// derived from all of them; sending the same registrations again and again
// changes nothing.
TEST_F(FileTableServiceTest, ASharedFolderKeepsOneDerivedRegistration) {
    file("tree/a.txt");
    const QString folder = q("tree");
    const QString first = project("p1");
    const QString second = project("p2");
    auto service = make_service();
    QObject window_c;
    register_and_wait(*service, &window_a_, {root(folder)});
    QSignalSpy released(service.get(), &FileTableService::rootReleased);
    QSignalSpy reassigned(service.get(), &FileTableService::rootReassigned);

    service->set_roots(&window_b_, {root(folder, second)});
    EXPECT_EQ(service->root_of(folder).project_file, second);
    service->set_roots(&window_c, {root(folder, first)});
    EXPECT_EQ(service->root_of(folder).project_file, first);
    EXPECT_EQ(signalled(released), (QStringList{folder, folder}));
    EXPECT_EQ(signalled(reassigned), (QStringList{folder, folder}));
    for (int sync = 0; sync < 3; ++sync) {
        service->set_roots(&window_a_, {root(folder)});
        service->set_roots(&window_b_, {root(folder, second)});
        service->set_roots(&window_c, {root(folder, first)});
    }
    EXPECT_EQ(released.size(), 2);
    EXPECT_EQ(service->root_of(folder).project_file, first);

    const auto table = service->snapshot(folder).table;
    service->release(&window_c);  // now the second project's
    EXPECT_EQ(service->root_of(folder).project_file, second);
    service->release(&window_b_);  // free again
    EXPECT_TRUE(service->root_of(folder).project_file.isEmpty());
    EXPECT_EQ(signalled(reassigned), (QStringList{folder, folder, folder, folder}));
    EXPECT_EQ(service->snapshot(folder).table, table);  // never reloaded
}

TEST_F(FileTableServiceTest, ProjectFileAloneReKeysAndRulesRebuild) {
    file("p/src/main.cpp", "int main() {}\n");
    file("p/src/out/gen.o");
    const QString project_file = project("p");
    const QString other = project("q");
    const QString folder = q("p/src");
    auto service = make_service();
    register_and_wait(*service, &window_a_, {root(folder, project_file)});
    const auto table = service->snapshot(folder).table;
    ASSERT_TRUE(table);
    QSignalSpy released(service.get(), &FileTableService::rootReleased);
    QSignalSpy reassigned(service.get(), &FileTableService::rootReassigned);

    service->set_roots(&window_a_, {root(folder, other)});
    EXPECT_EQ(signalled(released), QStringList{folder});
    EXPECT_EQ(signalled(reassigned), QStringList{folder});
    EXPECT_EQ(service->snapshot(folder).table, table);
    EXPECT_FALSE(service->is_rebuilding(folder));

    released.clear();
    reassigned.clear();
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    service->set_roots(&window_a_, {root(folder, other, rules_excluding("out/"))});
    EXPECT_EQ(signalled(released), QStringList{folder});
    EXPECT_TRUE(reassigned.isEmpty());
    EXPECT_TRUE(service->is_rebuilding(folder));
    EXPECT_TRUE(service->is_reconciling(folder));
    EXPECT_FALSE(service->snapshot(folder).table);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(service->is_rebuilding(folder));
    EXPECT_EQ(shown_paths(service->snapshot(folder)), (std::vector<std::string>{"main.cpp"}));
}

TEST_F(FileTableServiceTest, TheFolderStringIsTheIdentity) {
    file("tree/a.txt");
    auto service = make_service();
    register_and_wait(*service, &window_a_, {root(q("tree")), root(q("tree") + '/')});
    EXPECT_TRUE(service->snapshot(q("tree")).table);
    EXPECT_TRUE(service->snapshot(q("tree") + '/').table);
    EXPECT_NE(service->snapshot(q("tree")).table, service->snapshot(q("tree") + '/').table);
}

// Real text in names, a real watcher: a file created below the root shows in
// the overlay once the changes have been quiet.
TEST_F(FileTableServiceTest, ACreatedFileShowsInTheOverlay) {
    file("tree/документ.txt");
    file("tree/שלום/עולם.md");
    auto service = make_service();
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    ASSERT_TRUE(service->is_watched(folder));
    EXPECT_EQ(shown_paths(service->snapshot(folder)),
              (std::vector<std::string>{"документ.txt", "שלום/עולם.md"}));

    // The folder and the file's writes may come in several batches: the file
    // shows once they have all been applied.
    file("tree/新しい/😀 emoji.txt", std::string(100'000, 'x'));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto snapshot = service->snapshot(folder);
            const auto paths = shown_paths(snapshot);
            return snapshot.overlay && std::find(paths.begin(), paths.end(), "新しい/😀 emoji.txt") != paths.end() &&
                   service->pending_changes(folder).empty();
        },
        kWaitMs));
    EXPECT_EQ(shown_paths(service->snapshot(folder)),
              (std::vector<std::string>{"документ.txt", "שלום/עולם.md", "新しい/😀 emoji.txt"}));
}

TEST_F(FileTableServiceTest, AWatcherThatCannotStartWarnsOnceAndLeavesTheRootToSearches) {
    use_manual_clock_ = true;
    file("tree/a/one.txt");
    file("tree/b/two.txt");
    FileTableService::Seams seams;
    seams.watch.watch_budget = 1;  // the root only: its subfolders hit the limit
    auto service = make_service(std::move(seams));
    const QString folder = q("tree");
    StderrCapture errors;
    register_and_wait(*service, &window_a_, {root(folder)});
    errors.restore();
    EXPECT_FALSE(service->is_watched(folder));
    EXPECT_TRUE(service->snapshot(folder).table);
    std::vector<std::string> warnings;
    for (const std::string& line : errors.lines()) {
        if (line.rfind("[WARN]", 0) == 0) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(folder.toStdString()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("watch limit"), std::string::npos) << warnings[0];

    // An unwatched root is checked again by a search only after 10 minutes.
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    clock_.advance(std::chrono::seconds(599));
    service->request_reconcile({folder});
    EXPECT_FALSE(service->is_reconciling(folder));
    clock_.advance(std::chrono::seconds(1));
    service->request_reconcile({folder, q("never-registered")});
    EXPECT_TRUE(service->is_reconciling(folder));
    EXPECT_EQ(service->progress().queued, QStringList{folder});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    service->request_reconcile({folder});
    EXPECT_FALSE(service->is_reconciling(folder));
}

TEST_F(FileTableServiceTest, AWatchedHealthyRootNeedsNoReconcile) {
    use_manual_clock_ = true;
    file("tree/a.txt");
    JobLog jobs;
    auto service = make_logged_service(jobs, false);
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    clock_.advance(std::chrono::hours(1));
    service->request_reconcile({folder});
    EXPECT_FALSE(service->is_reconciling(folder));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_EQ(jobs.count(JobKind::Reconcile, folder), 1);
}

// Roots that cannot be listed fail their check without looping: no table, and
// a watcher's rescan request for a folder known to be gone changes nothing.
TEST_F(FileTableServiceTest, RootsThatCannotBeListed) {
    use_manual_clock_ = true;
    file("plain-file", "not a folder");
    file("gone/a.txt");
    auto service = make_service();
    const QString plain = q("plain-file");
    const QString gone = q("gone");
    register_and_wait(*service, &window_a_, {root(plain), root(gone), root(q("never-there"))});
    for (const QString& folder : {plain, q("never-there")}) {
        EXPECT_TRUE(service->is_check_failed(folder)) << folder;
        EXPECT_TRUE(service->is_folder_missing(folder)) << folder;
        EXPECT_FALSE(service->snapshot(folder).table) << folder;
        EXPECT_FALSE(service->is_watched(folder)) << folder;
    }
    ASSERT_TRUE(service->snapshot(gone).table);
    fs::remove_all(at("gone"));
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->is_folder_missing(gone) && !finished.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(service->snapshot(gone).table);  // the last table stays
    // The watcher may have reported the loss more than once meanwhile.
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    QCoreApplication::processEvents();
    const int checks = finished.size();
    editor::DirWatcher::Batch batch;
    batch.must_rescan = true;
    FileTableServiceProbe::deliver(*service, gone, batch);
    EXPECT_FALSE(service->has_lost_changes(gone));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), checks);

    // Changes to a root without a table are dropped when they fall due: the
    // next check covers them.
    batch = {};
    batch.paths = {"later.txt"};
    FileTableServiceProbe::deliver(*service, plain, batch);
    EXPECT_EQ(service->pending_changes(plain).size(), 1u);
    clock_.advance(std::chrono::milliseconds(325));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_TRUE(service->pending_changes(plain).empty());
    EXPECT_FALSE(service->has_lost_changes(plain));
}

// Batches every 100 ms for 10 s: applied every 2 s while they keep coming,
// then once 300 ms (and the 25 ms that tell quiet from a watcher's next
// batch) after the last.
TEST_F(FileTableServiceTest, ChangesAreAppliedAfterAQuietSpellOrTwoSecondsAtMost) {
    use_manual_clock_ = true;
    file("tree/seed.txt");
    JobLog jobs;
    auto service = make_logged_service(jobs, true);
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});

    std::vector<int64_t> applied_at;
    for (int tick = 0; tick <= 100; ++tick) {
        if (tick > 0) clock_.advance(std::chrono::milliseconds(100));
        const std::string name = "f" + std::to_string(tick) + ".txt";
        file("tree/" + name);
        editor::DirWatcher::Batch batch;
        batch.paths = {name};
        batch.created = {name};
        FileTableServiceProbe::deliver(*service, folder, batch);
        ASSERT_TRUE(FileTableServiceProbe::settle(*service));
        if (jobs.count(JobKind::Apply, folder) > static_cast<int>(applied_at.size())) applied_at.push_back(tick * 100);
    }
    EXPECT_EQ(applied_at, (std::vector<int64_t>{2000, 4100, 6200, 8300}));
    EXPECT_FALSE(service->pending_changes(folder).empty());
    clock_.advance(std::chrono::milliseconds(324));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_EQ(jobs.count(JobKind::Apply, folder), 4);
    clock_.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_EQ(jobs.count(JobKind::Apply, folder), 5);
    EXPECT_TRUE(service->pending_changes(folder).empty());
    const auto paths = shown_paths(service->snapshot(folder));
    EXPECT_EQ(paths.size(), 102u);  // seed.txt and f0 … f100
}

TEST_F(FileTableServiceTest, PendingChangesBeyondFiftyThousandAreLostAndRescannedOnce) {
    use_manual_clock_ = true;
    file("tree/a.txt");
    JobLog jobs;
    auto service = make_logged_service(jobs, true);
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});

    editor::DirWatcher::Batch batch;
    for (int i = 0; i < 50'000; ++i) batch.paths.push_back("missing/" + std::to_string(i));
    FileTableServiceProbe::deliver(*service, folder, batch);
    EXPECT_FALSE(service->has_lost_changes(folder));
    EXPECT_EQ(service->pending_changes(folder).size(), 50'000u);
    // One path more: they are dropped at once and the worker, woken, checks
    // the whole root instead (it may already be doing so).
    batch.paths = {"one-more"};
    FileTableServiceProbe::deliver(*service, folder, batch);
    EXPECT_TRUE(service->pending_changes(folder).empty());
    EXPECT_TRUE(service->has_lost_changes(folder) || service->is_reconciling(folder) ||
                jobs.count(JobKind::Reconcile, folder) == 2);
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_EQ(jobs.count(JobKind::Reconcile, folder), 2);  // the first check and one more
    EXPECT_EQ(jobs.count(JobKind::Apply, folder), 0);
    EXPECT_FALSE(service->has_lost_changes(folder));
}

TEST_F(FileTableServiceTest, ABatchDuringTheFirstCheckIsAppliedToItsTable) {
    use_manual_clock_ = true;
    file("tree/a.txt");
    zun_test::Gate gate;
    static zun_test::Gate* scan_gate = nullptr;
    scan_gate = &gate;
    const auto previous = editor::detail::set_folder_probe([](const std::string& rel) {
        if (rel.empty() && scan_gate != nullptr) scan_gate->wait();
    });
    JobLog jobs;
    auto service = make_logged_service(jobs, true);
    const QString folder = q("tree");
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    service->set_roots(&window_a_, {root(folder)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->progress().current == folder && jobs.count(JobKind::Load, folder) == 1; },
                                kWaitMs));
    editor::DirWatcher::Batch batch;
    batch.paths = {"early.txt"};
    FileTableServiceProbe::deliver(*service, folder, batch);
    EXPECT_EQ(service->pending_changes(folder), std::vector<std::string>{"early.txt"});
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    editor::detail::set_folder_probe(previous);
    scan_gate = nullptr;
    // The check that was running saw the tree; the batch stays for an apply
    // on the new table.
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(FileTableServiceProbe::settle(*service));
    EXPECT_EQ(jobs.count(JobKind::Apply, folder), 1);
}

TEST_F(FileTableServiceTest, ARootDroppedDuringItsCheckDiscardsTheResult) {
    file("tree/a.txt");
    zun_test::Gate entered;
    zun_test::Gate resume;
    static zun_test::Gate* entered_gate = nullptr;
    static zun_test::Gate* resume_gate = nullptr;
    entered_gate = &entered;
    resume_gate = &resume;
    const auto previous = editor::detail::set_folder_probe([](const std::string& rel) {
        if (!rel.empty() || resume_gate == nullptr) return;
        entered_gate->open();
        resume_gate->wait();
    });
    auto service = make_service();
    const QString folder = q("tree");
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    service->set_roots(&window_a_, {root(folder)});
    entered.wait();
    service->release(&window_a_);
    resume.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    editor::detail::set_folder_probe(previous);
    entered_gate = resume_gate = nullptr;
    EXPECT_FALSE(service->snapshot(folder).table);
    EXPECT_FALSE(QFileInfo::exists(FileTableService::table_file_for(root(folder))));
}

TEST_F(FileTableServiceTest, ProjectFilesChangingBelowARootAreAnnounced) {
    use_manual_clock_ = true;
    file("tree/a.txt");
    auto service = make_service();
    const QString folder = q("tree");
    register_and_wait(*service, &window_a_, {root(folder)});
    QSignalSpy announced(service.get(), &FileTableService::projectFileChanged);
    editor::DirWatcher::Batch batch;
    batch.paths = {"sub/.zun/search.json", ".zun/.zunproject", "x/.zun/.zunproject", "x/.zun/search.json",
                   "notes.zun/search.json", "sub/.ZUN/search.json", "search.json"};
    FileTableServiceProbe::deliver(*service, folder, batch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, kWaitMs));
    EXPECT_EQ(signalled(announced), (QStringList{folder + "/sub/.zun/.zunproject", folder + "/.zun/.zunproject",
                                                 folder + "/x/.zun/.zunproject"}));

    // Through the real watcher as well.
    use_manual_clock_ = false;
    fs::create_directories(at("tree/проект/.zun"));
    auto watched = make_service();
    register_and_wait(*watched, &window_a_, {root(folder)});
    QSignalSpy real(watched.get(), &FileTableService::projectFileChanged);
    file("tree/проект/.zun/.zunproject", "{}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !real.isEmpty(); }, kWaitMs));
    EXPECT_EQ(real.at(0).at(0).toString(), folder + "/проект/.zun/.zunproject");
}

// What a stored table file may be: the one written under these rules loads
// (its verdicts with it); any other is ignored, rebuilt and replaced, and a
// link standing at its name is replaced as a link.
TEST_F(FileTableServiceTest, StoredTablesLoadOnlyWhenTheyAreTheirs) {
    file("p/src/a.txt", "text\n");
    file("p/src/b.bin", std::string("\0\1\2", 3));
    file("victim.txt", "mine\n");
    const QString project_file = project("p");
    const QString folder = q("p/src");
    const Root r = root(folder, project_file);
    const QString table_file = FileTableService::table_file_for(r);
    {
        auto service = make_service();
        register_and_wait(*service, &window_a_, {r});
        const auto table = service->snapshot(folder).table;
        ASSERT_TRUE(table);
        ASSERT_TRUE(QFileInfo(table_file).isFile());
        table->set_verdict(0, editor::FileVerdict::Text);
    }  // the learned verdict is written at shutdown
    int writes = 0;
    const auto counting = [&](const Root& root, const editor::FileTable& table, uint64_t stamp) {
        ++writes;
        return FileTableService::write_table(root, table, stamp);
    };
    const auto first_verdict = [&](const QList<Root>& roots) {
        FileTableService::Seams seams;
        seams.save_table = counting;
        auto service = make_service(std::move(seams));
        register_and_wait(*service, &window_a_, roots);
        return service->snapshot(roots.front().folder).table->verdict(0);
    };

    EXPECT_EQ(first_verdict({r}), editor::FileVerdict::Text);
    EXPECT_EQ(writes, 0);  // a warm start with nothing changed writes nothing

    struct Case {
        const char* name;
        std::function<void()> plant;
        bool replaced;  // else the write is refused and the planted file stays
    };
    const Case cases[] = {
        {"other rules", [] {}, true},
        {"damaged", [&] { ScratchDir::write_to(native_path(table_file), std::string("ZUNFTAB\0garbage", 15)); }, true},
        {"a link to a user file",
         [&] {
             fs::remove(native_path(table_file));
             fs::create_symlink(at("victim.txt"), native_path(table_file));
         },
         true},
        // Neither read (which would block) nor replaced.
        {"a FIFO",
         [&] {
             fs::remove(native_path(table_file));
             ASSERT_EQ(::mkfifo(QFile::encodeName(table_file).constData(), 0600), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        c.plant();
        writes = 0;
        const bool other_rules = std::string(c.name) == "other rules";
        const QList<Root> roots = {other_rules ? root(folder, project_file, rules_excluding("*.tmp")) : r};
        EXPECT_EQ(first_verdict(roots), editor::FileVerdict::None) << c.name;
        EXPECT_EQ(writes, 1) << c.name;
        EXPECT_FALSE(QFileInfo(table_file).isSymLink()) << c.name;
        EXPECT_EQ(QFileInfo(table_file).isFile(), c.replaced) << c.name;
        if (!c.replaced) continue;
        EXPECT_TRUE(editor::load_file_table(native_path(table_file), FileTableService::table_key_for(r).toStdString(),
                                            FileTableService::rules_of(roots.front())->fingerprint, native_path(folder)))
            << c.name;
    }
    EXPECT_EQ(ScratchDir::read(at("victim.txt")), "mine\n");
}

TEST_F(FileTableServiceTest, ProgressWhileAScanRuns) {
    for (int i = 0; i < 20; ++i) file("tree/d" + std::to_string(i) + "/f.txt");
    zun_test::Gate entered;
    zun_test::Gate resume;
    static zun_test::Gate* entered_gate = nullptr;
    static zun_test::Gate* resume_gate = nullptr;
    entered_gate = &entered;
    resume_gate = &resume;
    const auto previous = editor::detail::set_folder_probe([](const std::string& rel) {
        if (rel != "d7" || resume_gate == nullptr) return;
        entered_gate->open();
        resume_gate->wait();
    });
    auto service = make_service();
    const QString folder = q("tree");
    QSignalSpy progress(service.get(), &FileTableService::progressChanged);
    QSignalSpy finished(service.get(), &FileTableService::reconcileFinished);
    service->set_roots(&window_a_, {root(folder)});
    EXPECT_EQ(progress.size(), 1);
    entered.wait();
    const FileTableService::Progress during = service->progress();
    EXPECT_TRUE(during.checking);
    EXPECT_EQ(during.current, folder);
    EXPECT_EQ(during.queued, QStringList{folder});
    EXPECT_EQ(during.files_expected, 0u);
    // The poll timer reports while the check runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.size() >= 3; }, kWaitMs));
    resume.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    editor::detail::set_folder_probe(previous);
    entered_gate = resume_gate = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service->progress().checking && service->progress().current.isEmpty(); },
                                kWaitMs));
}

}  // namespace
