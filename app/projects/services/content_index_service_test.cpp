// The content index service over real folders, driven by a real file table
// service of the test's own; the engine builds for real. A gate on the
// engine's after_read hook holds a build at its first file read where a test
// needs something to happen during a build.
#include "app/projects/services/content_index_service.h"

#include <QElapsedTimer>
#include <QProcess>

#include <condition_variable>

#include "app/projects/services/file_table_test_fixture.h"
#include "editor/workspace/index/root_stats.h"

namespace zun_test {
namespace {

using zun_app::ContentIndexService;
namespace cidx = editor::cidx;

// Holds every build at its first file read until opened (or the build is cancelled).
class Gate {
public:
    void install(cidx::BuildOptions& options) {
        const std::atomic<bool>* cancel = options.cancel;
        options.after_read = [this, cancel](const fs::path&) {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            while (closed_ && !(cancel != nullptr && cancel->load())) changed_.wait_for(lock, std::chrono::milliseconds(5));
        };
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        held_ = false;
    }
    void open() {
        std::lock_guard lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    bool wait_held() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return held_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
};

class ContentIndexFixture : public FileTableFixture {
protected:
    static constexpr uint64_t kPlenty = uint64_t{1} << 50;

    struct Seen {
        QString root;
        bool force = false;
        cidx::BuildOptions options;
        bool dir_existed = false;
    };

    void SetUp() override { start(); }
    void TearDown() override {
        gate_.open();
        stop();
    }

    // Plenty of room unless a test says otherwise: the machine's own disk
    // may well hold less than the service asks for.
    void start(uint64_t free_bytes = kPlenty) {
        tables_ = make_service();
        ContentIndexService::Seams seams;
        seams.has_application = [] { return false; };
        seams.free_space = [free_bytes] { return free_bytes; };
        seams.options_seen = [this](cidx::BuildOptions& options) {
            if (gated_) gate_.install(options);
            // Files the test just wrote count as settled, not as changing.
            options.clock = [] { return int64_t{4'000'000'000} * 1'000'000'000; };
            std::lock_guard lock(mutex_);
            Seen seen;
            seen.options = options;
            seen.options.after_read = nullptr;
            seen.dir_existed = fs::exists(fs::symlink_status(options.dir));
            builds_.push_back(std::move(seen));
        };
        seams.job_done = [this](const ContentIndexService::Job& job) {
            std::lock_guard lock(mutex_);
            jobs_.push_back(job.root);
        };
        service_ = std::make_unique<ContentIndexService>(*tables_, std::move(seams));
    }
    void stop() {
        service_.reset();
        tables_.reset();
        std::lock_guard lock(mutex_);
        jobs_.clear();
        builds_.clear();
    }
    void restart(uint64_t free_bytes = kPlenty) {
        stop();
        start(free_bytes);
    }

    QStringList jobs() {
        std::lock_guard lock(mutex_);
        return jobs_;
    }
    std::vector<Seen> builds() {
        std::lock_guard lock(mutex_);
        return builds_;
    }
    // Waits until `count` jobs have ended.
    bool wait_jobs(qsizetype count) {
        return QTest::qWaitFor([&] { return jobs().size() >= count; }, kWaitMs);
    }

    // A project folder "<name>" with some real text, registered and checked.
    QString project_root(const std::string& name) {
        file(name + "/src/naïve.txt", "café au lait — ünïcode\n");
        file(name + "/src/שלום.txt", "שלום עולם\r\nmixed العربية text\r\n");
        file(name + "/docs/東京/readme.md", "東京都 🎉 emoji line\n");
        file(name + "/long.txt", std::string(120'000, 'q') + "needle\n");
        projects_[name] = project(name);
        return q(name);
    }
    void register_project(const std::string& name, const QObject* owner = nullptr) {
        const QString folder = q(name);
        if (!projects_.contains(name)) projects_[name] = project(name);
        register_and_wait(*tables_, owner ? owner : &window_a_, {root(folder, projects_[name])});
    }
    QString index_dir(const std::string& name) const {
        return Service::index_dir_for(root(q(name), projects_.at(name)));
    }
    std::optional<cidx::RootStats> stats(const std::string& name) const {
        return cidx::load_stats(native(index_dir(name)));
    }
    static fs::path native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

    std::unique_ptr<Service> tables_;
    std::unique_ptr<ContentIndexService> service_;
    std::map<std::string, QString> projects_;
    Gate gate_;
    bool gated_ = false;
    std::mutex mutex_;
    QStringList jobs_;
    std::vector<Seen> builds_;
};

// The options the engine gets, the binding the index is written under, and a
// second extractor that does not replace the first.
TEST_F(ContentIndexFixture, BuildGetsTheServiceOptions) {
    service_->set_extractor({[](const fs::path& p) { return p.extension() == ".first"; }, {}});
    service_->set_extractor({[](const fs::path& p) { return p.extension() == ".second"; }, {}});
    const QString folder = project_root("projekt-ü");
    register_project("projekt-ü");
    ASSERT_TRUE(wait_jobs(1));
    const std::vector<Seen> seen = builds();
    ASSERT_EQ(seen.size(), 1u);
    const cidx::BuildOptions& options = seen[0].options;
    EXPECT_EQ(options.dir, native(index_dir("projekt-ü")));
    EXPECT_EQ(options.binding.key, Service::table_key_for(root(folder, projects_["projekt-ü"])).toStdString());
    EXPECT_EQ(options.binding.rules_fingerprint, tables_->rules(folder)->fingerprint);
    EXPECT_EQ(options.binding.large_file_threshold, 4'194'304u);
    EXPECT_EQ(options.max_rich_bytes, 67'108'864u);
    EXPECT_EQ(options.threads, 0u);
    EXPECT_EQ(options.memory_budget, 1'073'741'824u);
    EXPECT_EQ(options.max_stored_bytes, 268'435'456u);
    EXPECT_EQ(options.min_free_bytes, 5'000'000'000u);
    EXPECT_NE(options.cancel, nullptr);
    EXPECT_TRUE(static_cast<bool>(options.progress));
    ASSERT_NE(options.extractor, nullptr);
    EXPECT_TRUE(options.extractor->is_rich("a.first"));
    EXPECT_FALSE(options.extractor->is_rich("a.second"));

    const std::optional<cidx::RootStats> written = stats("projekt-ü");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->outcome, "finished");
    EXPECT_GE(written->indexed, 4u);
    EXPECT_GE(written->segments, 1u);
    // The kept index is lent again; a free folder gets none and is never queued.
    const auto lent = service_->search_index(folder);
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(service_->search_index(folder), lent);
    file("frei/a.txt", "free text");
    register_and_wait(*tables_, &window_b_, {root(q("frei"))});
    EXPECT_EQ(service_->search_index(q("frei")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(jobs(), QStringList{folder});
    EXPECT_FALSE(fs::exists(at("frei/.zun")));
}

// What a restart finds in the folder's statistics decides between reuse,
// rewriting the statistics and a new build.
TEST_F(ContentIndexFixture, RestartReusesWhatIsComplete) {
    project_root("p");
    register_project("p");
    ASSERT_TRUE(wait_jobs(1));

    struct Case {
        const char* name;
        std::function<void(cidx::RootStats&)> edit;
        bool builds;
        bool rewritten;  // the statistics hold the real segment count again
    };
    const std::vector<Case> cases = {
        {"complete", [](cidx::RootStats&) {}, false, false},
        {"written by builder 3", [](cidx::RootStats& s) { s.builder = 3; }, true, false},
        {"another segment count", [](cidx::RootStats& s) { s.segments += 5; }, false, true},
        {"interrupted", [](cidx::RootStats& s) { s.outcome = "interrupted"; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const cidx::RootStats current = *stats("p");
        cidx::RootStats edited = current;
        c.edit(edited);
        ASSERT_TRUE(cidx::save_stats(native(index_dir("p")), edited));
        register_project("p");
        ASSERT_TRUE(wait_jobs(1));
        EXPECT_EQ(builds().size(), c.builds ? 1u : 0u);
        const cidx::RootStats now = *stats("p");
        if (c.rewritten) {
            EXPECT_EQ(now.segments, current.segments);
        }
        if (!c.builds && !c.rewritten) {
            EXPECT_EQ(now, edited);
        }
        if (c.builds) {
            EXPECT_EQ(now.outcome, "finished");
        }
    }
}

// One root's table check ending again, or its reassignment, while it stays
// registered builds nothing more.
TEST_F(ContentIndexFixture, RootIsBuiltOncePerRegistration) {
    const QString a = project_root("a");
    const QString b = project_root("b");
    register_project("a");
    ASSERT_TRUE(wait_jobs(1));
    emit tables_->reconcileFinished(a);
    emit tables_->rootReassigned(a);
    emit tables_->reconcileFinished(a);
    register_project("b", &window_b_);
    ASSERT_TRUE(wait_jobs(2));
    EXPECT_EQ(jobs(), (QStringList{a, b}));
    // Released and registered again: offered again, and the complete index is reused.
    tables_->set_roots(&window_a_, {});
    register_project("a");
    ASSERT_TRUE(wait_jobs(3));
    EXPECT_EQ(builds().size(), 2u);
}

// A forced rebuild during a build of the same root cancels it; the forced job
// follows and starts from a deleted folder. A project whose folders were not
// offered yet gets a forced build at the first offer. The roots are found by
// registration, so a folder the project file records through a link is
// rebuilt as well.
TEST_F(ContentIndexFixture, RebuildProjectForcesEveryRegisteredRoot) {
    project_root("real");
    fs::create_directory_symlink(at("real"), at("link"));
    file("real/.zun/.zunproject", "{\"folders\": [{\"path\": \"" + at("link").string() + "\"}]}\n");
    projects_["real"] = q("real/.zun/.zunproject");
    gated_ = true;
    gate_.close();
    register_project("real");
    ASSERT_TRUE(gate_.wait_held());
    service_->rebuild_project(projects_["real"]);
    gate_.open();
    ASSERT_TRUE(wait_jobs(2));
    std::vector<Seen> seen = builds();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].dir_existed);
    EXPECT_EQ(stats("real")->outcome, "finished");

    // Not offered yet: rebuild_project queues nothing, the first offer is forced.
    gated_ = false;
    restart();
    tables_->set_roots(&window_a_, {root(q("real"), projects_["real"])});
    service_->rebuild_project(projects_["real"]);
    ASSERT_TRUE(wait_jobs(1));
    seen = builds();
    ASSERT_EQ(seen.size(), 1u);  // a complete index, rebuilt all the same
    EXPECT_FALSE(seen[0].dir_existed);
}

// A search during a build of its folder gets the folder's last complete
// index, not kept; the first search after the build opens the new one.
TEST_F(ContentIndexFixture, SearchDuringBuildGetsLastCompleteIndex) {
    const QString folder = project_root("p");
    register_project("p");
    ASSERT_TRUE(wait_jobs(1));
    const auto before = service_->search_index(folder);
    ASSERT_NE(before, nullptr);
    const size_t old_segments = before->index().views().size();

    // An interrupted build is taken up again over what the folder holds.
    tables_->set_roots(&window_a_, {});
    cidx::RootStats interrupted = *stats("p");
    interrupted.outcome = "interrupted";
    ASSERT_TRUE(cidx::save_stats(native(index_dir("p")), interrupted));
    file("p/neu/добавлено.txt", "новый текст, added later\n");
    gated_ = true;
    gate_.close();
    register_project("p");
    ASSERT_TRUE(gate_.wait_held());
    const auto during = service_->search_index(folder);
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(during->index().views().size(), old_segments);
    EXPECT_NE(service_->search_index(folder), during);  // opened for that search alone
    gate_.open();
    ASSERT_TRUE(wait_jobs(2));
    const auto after = service_->search_index(folder);
    ASSERT_NE(after, nullptr);
    EXPECT_GT(after->index().views().size(), old_segments);
    EXPECT_EQ(service_->search_index(folder), after);
    // The index lent before the rebuild still reads.
    EXPECT_EQ(before->index().views().size(), old_segments);
}

// Too little free space stops the build with the disk-space outcome: the
// statistics do not say finished, one warning names the root, and the next
// job builds again.
TEST_F(ContentIndexFixture, LowDiskSpaceStopsAndTheNextJobBuildsAgain) {
    const QString folder = project_root("voll");
    restart(4'999'999'999);
    {
        StderrCapture captured;
        register_project("voll");
        ASSERT_TRUE(wait_jobs(1));
        captured.restore();
        const std::string root_text = folder.toStdString();
        const auto lines = captured.lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.starts_with("[WARN]") && line.find(root_text) != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(lines);
    }
    ASSERT_TRUE(stats("voll"));
    EXPECT_EQ(stats("voll")->outcome, cidx::outcome_text(cidx::BuildOutcome::DiskSpace));
    restart();
    register_project("voll");
    ASSERT_TRUE(wait_jobs(1));
    EXPECT_EQ(builds().size(), 1u);
    EXPECT_EQ(stats("voll")->outcome, "finished");
}

// A planted link at the index folder's name is removed as a link, never
// followed, by a build, a forced rebuild and a forget alike.
TEST_F(ContentIndexFixture, IndexFolderLinkIsNeverFollowed) {
    project_root("p");
    projects_["p"] = q("p/.zun/.zunproject");
    fs::create_directories(at("victim"));
    ScratchDir::write_to(at("victim/manifest"), "precious");
    ScratchDir::write_to(at("victim/build-stats.txt"), "precious too");
    const fs::path dir = native(index_dir("p"));
    const auto plant = [&] {
        fs::remove_all(dir);
        fs::create_directory_symlink(at("victim"), dir);
    };
    const auto victim_intact = [&] {
        EXPECT_EQ(ScratchDir::read(at("victim/manifest")), "precious");
        EXPECT_EQ(ScratchDir::read(at("victim/build-stats.txt")), "precious too");
    };
    plant();
    register_project("p");
    ASSERT_TRUE(wait_jobs(1));
    EXPECT_FALSE(fs::is_symlink(dir));
    EXPECT_EQ(stats("p")->outcome, "finished");
    victim_intact();

    plant();
    service_->rebuild_project(projects_["p"]);
    ASSERT_TRUE(wait_jobs(2));
    EXPECT_FALSE(fs::is_symlink(dir));
    EXPECT_EQ(stats("p")->outcome, "finished");
    victim_intact();

    plant();
    tables_->forget_project_folder(projects_["p"], q("p"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(fs::symlink_status(dir)); }, kWaitMs));
    victim_intact();
}

// The worker is "zun-cidx" at a positive nice value, and so are the readers it starts.
TEST_F(ContentIndexFixture, WorkerAndReadersRunLowered) {
    project_root("p");
    gated_ = true;
    gate_.close();
    register_project("p");
    ASSERT_TRUE(gate_.wait_held());
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-L"), QStringLiteral("-o"), QStringLiteral("nice=,comm="),
                                    QStringLiteral("-p"), QString::number(QCoreApplication::applicationPid())});
    ASSERT_TRUE(ps.waitForFinished(kWaitMs));
    int lowered = 0;
    for (const QString& line : QString::fromLocal8Bit(ps.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[1] != QLatin1String("zun-cidx")) continue;
        EXPECT_GT(fields[0].toInt(), 0) << line.toStdString();
        ++lowered;
    }
    EXPECT_GE(lowered, 2);  // the worker and at least one reader
}

// Quitting never stalls: during a build, and during a forget of the folder
// being built, whichever service is told to stop first.
TEST_F(ContentIndexFixture, QuitDuringBuildOrForgetReturnsAtOnce) {
    struct Case {
        const char* name;
        bool forget;
    };
    for (const Case c : {Case{"build", false}, Case{"forget", true}}) {
        SCOPED_TRACE(c.name);
        restart();
        const QString a = project_root("a");
        project_root("b");
        gated_ = true;
        gate_.close();
        register_project("a");
        ASSERT_TRUE(gate_.wait_held());
        register_project("b", &window_b_);
        if (c.forget) tables_->forget_project_folder(projects_["a"], a);
        QElapsedTimer timer;
        timer.start();
        // The file table service stops the content index service first.
        tables_->shutdown();
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(jobs(), QStringList{a});  // the queued job went with the queue
        if (c.forget) {
            EXPECT_FALSE(fs::exists(native(index_dir("a"))));
        } else {
            EXPECT_NE(stats("a").value_or(cidx::RootStats{}).outcome, "finished");
        }
        emit tables_->reconcileFinished(q("b"));
        QCoreApplication::processEvents();
        EXPECT_EQ(jobs(), QStringList{a});
        gate_.open();
        gated_ = false;
    }
}

}  // namespace
}  // namespace zun_test
