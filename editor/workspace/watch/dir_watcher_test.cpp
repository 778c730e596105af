#include "editor/workspace/watch/dir_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/watch/local_volume.h"
#include "tests/support/deep_tree.h"
#include "tests/support/inotify_watches.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: the machine may be loaded.
constexpr auto kWait = 20s;

// Every batch a watcher delivered, with waits on what they hold.
class Collector {
public:
    DirWatcher::Callback callback() {
        return [this](DirWatcher::Batch batch) {
            std::lock_guard<std::mutex> lock(mutex_);
            batches_.push_back(std::move(batch));
            changed_.notify_all();
        };
    }
    // Waits until `done` holds over the batches so far; false on timeout.
    bool wait(const std::function<bool(const std::vector<DirWatcher::Batch>&)>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kWait, [&] { return done(batches_); });
    }
    bool wait_path(const std::string& path) {
        return wait([&](const auto& batches) { return contains(batches, path); });
    }
    bool wait_rescan() {
        return wait([](const auto& batches) {
            return std::any_of(batches.begin(), batches.end(), [](const auto& b) { return b.must_rescan; });
        });
    }
    std::vector<DirWatcher::Batch> batches() {
        std::lock_guard<std::mutex> lock(mutex_);
        return batches_;
    }
    std::set<std::string> paths() {
        std::set<std::string> out;
        for (const auto& b : batches()) out.insert(b.paths.begin(), b.paths.end());
        return out;
    }
    std::set<std::string> created() {
        std::set<std::string> out;
        for (const auto& b : batches()) out.insert(b.created.begin(), b.created.end());
        return out;
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return batches_.size();
    }
    static bool contains(const std::vector<DirWatcher::Batch>& batches, const std::string& path) {
        for (const auto& b : batches) {
            if (std::find(b.paths.begin(), b.paths.end(), path) != b.paths.end()) return true;
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DirWatcher::Batch> batches_;
};

void touch(const fs::path& p, const std::string& bytes = "x") {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << bytes;
}

class DirWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root()); }
    fs::path root() const { return scratch_.path() / "root"; }
    fs::path at(const std::string& rel) const { return root() / rel; }

    std::unique_ptr<DirWatcher> start(std::shared_ptr<const RootRules> rules = std::make_shared<RootRules>(),
                                      const detail::WatchSeams& seams = {}) {
        std::string error;
        auto w = detail::start_dir_watcher(root(), std::move(rules), collector_.callback(), &error, seams);
        EXPECT_TRUE(w) << error;
        return w;
    }

    // Writes a new marker file and waits for it: every event made before it
    // has then been delivered.
    void sync() {
        const std::string name = "sync-" + std::to_string(++syncs_);
        touch(at(name));
        ASSERT_TRUE(collector_.wait_path(name)) << name;
    }

    ScratchDir scratch_;
    Collector collector_;
    int syncs_ = 0;
};

TEST(DirWatcherStart, RefusesWhatItCannotWatch) {
    std::string error;
    EXPECT_FALSE(DirWatcher::start("/nonexistent/zun-folder", nullptr, [](DirWatcher::Batch) {}, &error));
    EXPECT_EQ(error, "realpath failed");

    ScratchDir scratch;
    scratch.write("file", "x");
    EXPECT_FALSE(DirWatcher::start(scratch.path("file"), nullptr, [](DirWatcher::Batch) {}, &error));
    EXPECT_EQ(error.rfind("inotify_add_watch failed: ", 0), 0u) << error;
}

TEST(DirWatcherStart, NetworkVolumesAreNotLocal) {
    struct Case {
        const char* name;
        int64_t type;
        bool network;
    };
    const Case cases[] = {
        {"NFS", 0x6969, true},       {"SMB", 0x517B, true},        {"SMB2", 0xFE534D42, true},
        {"CIFS", 0xFF534D42, true},  {"AFS", 0x5346414F, true},    {"Coda", 0x73757245, true},
        {"9P", 0x01021997, true},    {"Ceph", 0x00C36400, true},   {"FUSE", 0x65735546, false},
        {"ext4", 0xEF53, false},     {"tmpfs", 0x01021994, false}, {"btrfs", 0x9123683E, false},
        {"xfs", 0x58465342, false},  {"overlayfs", 0x794C7630, false},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::is_network_file_system(c.type), c.network) << c.name;
    ScratchDir scratch;
    EXPECT_TRUE(detail::is_local_volume(scratch.path()));
}

TEST_F(DirWatcherTest, ChangesArriveAsRelativePaths) {
    fs::create_directories(at("src/ünï"));
    touch(at("src/modified.txt"));
    touch(at("src/ünï/gone файл.txt"));
    touch(at("old 名前.txt"));
    auto w = start();

    touch(at("src/new 😀.txt"));
    touch(at("src/modified.txt"), "more");
    fs::remove(at("src/ünï/gone файл.txt"));
    fs::rename(at("old 名前.txt"), at("new שלום.txt"));
    sync();

    const std::set<std::string> paths = collector_.paths();
    const std::set<std::string> created = collector_.created();
    struct Expect {
        const char* path;
        bool created;
    };
    for (const Expect& e : {Expect{"src/new 😀.txt", true}, Expect{"src/modified.txt", false},
                            Expect{"src/ünï/gone файл.txt", false}, Expect{"old 名前.txt", true},
                            Expect{"new שלום.txt", true}}) {
        EXPECT_EQ(paths.count(e.path), 1u) << e.path;
        EXPECT_EQ(created.count(e.path), e.created ? 1u : 0u) << e.path;
    }
    for (const auto& b : collector_.batches()) {
        for (const std::string& p : b.created) {
            EXPECT_NE(std::find(b.paths.begin(), b.paths.end(), p), b.paths.end()) << p;
        }
        EXPECT_FALSE(b.must_rescan);
        EXPECT_FALSE(b.stopped);
    }
}

TEST_F(DirWatcherTest, ARootGivenThroughALinkIsWatchedWhereItLeads) {
    fs::create_directory_symlink(root(), scratch_.path() / "link");
    std::string error;
    auto w = DirWatcher::start(scratch_.path() / "link/.", nullptr, collector_.callback(), &error);
    ASSERT_TRUE(w) << error;
    touch(at("through.txt"));
    EXPECT_TRUE(collector_.wait_path("through.txt"));
}

TEST_F(DirWatcherTest, RootEventsOwnFilesAndExcludedFoldersNeverArrive) {
    fs::create_directories(at("node_modules/pkg"));
    fs::create_directories(at("idx.zuncidx"));
    fs::create_directories(at(".zun/recovery"));
    auto w = start(std::shared_ptr<const RootRules>(&default_root_rules(), [](const RootRules*) {}));
    ::chmod(root().c_str(), 0755);
    ::chmod(root().c_str(), 0700);
    touch(at("node_modules/pkg/index.js"));
    touch(at("idx.zuncidx/1.seg"));
    touch(at("root.zunftab"));
    touch(at(".zun/.zunsession"));
    touch(at(".zun/recovery/r.zunrec"));
    fs::create_directories(at(".zun/recovery/more"));
    touch(at(".zun/recovery/more/s.zunrec"));
    fs::create_directories(at("build/out"));  // the new folder is reported, nothing below it
    touch(at("build/out/a.o"));
    sync();

    const std::set<std::string> paths = collector_.paths();
    EXPECT_EQ(paths.count("build"), 1u);
    for (const std::string& p : paths) {
        EXPECT_FALSE(p.empty());
        EXPECT_EQ(p.find("node_modules/"), std::string::npos) << p;
        EXPECT_EQ(p.find(".zuncidx"), std::string::npos) << p;
        EXPECT_EQ(p.find(".zunftab"), std::string::npos) << p;
        EXPECT_EQ(p.find(".zun/"), std::string::npos) << p;
        EXPECT_EQ(p.find("build/"), std::string::npos) << p;
    }
    for (const auto& b : collector_.batches()) EXPECT_FALSE(b.paths.empty() && !b.must_rescan);
}

TEST_F(DirWatcherTest, NewFolderIsWatchedAtOnce) {
    auto w = start();
    ASSERT_EQ(std::system(("mkdir -p '" + at("a/b").string() + "' && touch '" + at("a/b/x").string() + "'").c_str()),
              0);
    ASSERT_TRUE(collector_.wait_path("a"));
    EXPECT_EQ(collector_.created().count("a"), 1u);
    touch(at("a/b/y"));
    EXPECT_TRUE(collector_.wait_path("a/b/y"));
}

TEST_F(DirWatcherTest, FoldersGoneBeforeTheirWatchDoNotEndTheWatch) {
    auto w = start();
    for (int k = 0; k < 200; ++k) {
        const fs::path p = at("brief-" + std::to_string(k) + "/inner");
        fs::create_directories(p);
        if (k % 2) {
            fs::remove_all(at("brief-" + std::to_string(k)));
        } else {
            fs::rename(at("brief-" + std::to_string(k)), scratch_.path() / ("away-" + std::to_string(k)));
        }
    }
    sync();
    for (const auto& b : collector_.batches()) EXPECT_FALSE(b.stopped || b.must_rescan);
    EXPECT_EQ(inotify_watches_held(), 1u);
}

TEST_F(DirWatcherTest, FoldersFollowRenamesAndMovesAcrossTheRoot) {
    fs::create_directories(at("before/inner"));
    fs::create_directories(scratch_.path() / "outside/arriving/deep");
    auto w = start();
    const size_t initial = inotify_watches_held();
    ASSERT_EQ(initial, 3u);

    fs::rename(at("before"), at("after"));
    sync();
    touch(at("after/inner/f"));
    ASSERT_TRUE(collector_.wait_path("after/inner/f"));
    EXPECT_EQ(collector_.paths().count("before/inner/f"), 0u);
    const std::set<std::string> created = collector_.created();
    EXPECT_EQ(created.count("before"), 1u);
    EXPECT_EQ(created.count("after"), 1u);
    EXPECT_EQ(inotify_watches_held(), initial);

    fs::rename(at("after"), scratch_.path() / "outside/left");
    sync();
    touch(scratch_.path() / "outside/left/inner/g");
    sync();
    for (const std::string& p : collector_.paths()) EXPECT_EQ(p.find("/g"), std::string::npos) << p;
    EXPECT_EQ(inotify_watches_held(), 1u);

    fs::rename(scratch_.path() / "outside/arriving", at("arrived"));
    ASSERT_TRUE(collector_.wait_path("arrived"));
    EXPECT_EQ(collector_.created().count("arrived"), 1u);
    touch(at("arrived/deep/h"));
    EXPECT_TRUE(collector_.wait_path("arrived/deep/h"));
    EXPECT_EQ(inotify_watches_held(), 3u);
}

TEST_F(DirWatcherTest, OverflowAsksForARescanAndWatchesWhatItMissed) {
    unsigned long long queue_limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
    auto pause = std::make_shared<std::atomic<bool>>(false);
    detail::WatchSeams seams;
    seams.pause_reading = pause;
    fs::create_directories(at("flood"));
    auto w = start(std::make_shared<RootRules>(), seams);
    sync();

    pause->store(true);
    // Each rewrite of one file queues a modify event; same-kind events in a
    // row merge in the kernel, so two files take turns.
    const int fa = ::open(at("flood/a").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int fb = ::open(at("flood/b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    for (unsigned long long k = 0; k < 2 * queue_limit + 1000; ++k) {
        ASSERT_EQ(::write(k % 2 ? fa : fb, "x", 1), 1);
    }
    ::close(fa);
    ::close(fb);
    fs::create_directories(at("late/inner"));  // its events are lost to the overflow
    pause->store(false);

    ASSERT_TRUE(collector_.wait_rescan());
    touch(at("late/inner/z"));
    EXPECT_TRUE(collector_.wait_path("late/inner/z"));
    for (const auto& b : collector_.batches()) EXPECT_FALSE(b.stopped);
}

TEST_F(DirWatcherTest, WatchLimitAtStartFails) {
    fs::create_directories(at("a/b"));
    detail::WatchSeams seams;
    seams.watch_budget = 2;
    std::string error;
    EXPECT_FALSE(detail::start_dir_watcher(root(), nullptr, collector_.callback(), &error, seams));
    EXPECT_EQ(error.rfind("the inotify watch limit is reached (fs.inotify.max_user_watches = ", 0), 0u) << error;
    EXPECT_EQ(error.back(), ')');
    EXPECT_EQ(inotify_watches_held(), 0u);
}

TEST_F(DirWatcherTest, WatchLimitWhileDescendingEndsTheWatch) {
    fs::create_directories(at("a"));
    detail::WatchSeams seams;
    seams.watch_budget = 3;
    auto w = start(std::make_shared<RootRules>(), seams);
    fs::create_directories(at("n/m/o"));
    ASSERT_TRUE(collector_.wait([](const auto& batches) { return !batches.empty() && batches.back().stopped; }));
    EXPECT_TRUE(collector_.batches().back().must_rescan);
    const size_t delivered = collector_.count();
    touch(at("n/after"));
    touch(at("after"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(collector_.count(), delivered);
}

TEST_F(DirWatcherTest, NoInotifyInstanceLeftGivesTheSystemReason) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    std::string error;
    std::unique_ptr<DirWatcher> w;
    {
        struct rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        w = DirWatcher::start(root(), nullptr, collector_.callback(), &error);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    EXPECT_FALSE(w);
    EXPECT_EQ(error, "inotify_init1 failed: " + std::string(std::strerror(EMFILE)));
}

TEST_F(DirWatcherTest, RootDeletedOrMovedEndsTheWatch) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "deleted");
        fs::create_directories(at("sub"));
        Collector collector;
        std::string error;
        auto w = DirWatcher::start(root(), nullptr, collector.callback(), &error);
        ASSERT_TRUE(w) << error;
        if (move) {
            fs::rename(root(), scratch_.path() / "moved");
        } else {
            fs::remove_all(root());
        }
        ASSERT_TRUE(collector.wait([](const auto& batches) { return !batches.empty() && batches.back().stopped; }));
        EXPECT_TRUE(collector.batches().back().must_rescan);
        const size_t delivered = collector.count();
        if (move) touch(scratch_.path() / "moved/later");
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(collector.count(), delivered);
        w.reset();
        fs::remove_all(scratch_.path() / "moved");
        fs::create_directories(root());
    }
}

TEST_F(DirWatcherTest, DestructorWaitsForARunningCallbackAndNoneRunsLater) {
    std::atomic<int> entered{0};
    std::atomic<bool> returned{false};
    std::atomic<int> calls{0};
    std::string error;
    auto w = DirWatcher::start(
        root(), nullptr,
        [&](DirWatcher::Batch) {
            calls.fetch_add(1);
            entered.store(1);
            std::this_thread::sleep_for(500ms);
            returned.store(true);
        },
        &error);
    ASSERT_TRUE(w) << error;
    touch(at("first"));
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (entered.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(entered.load(), 1);
    touch(at("second"));  // queued while the callback sleeps
    w.reset();
    EXPECT_TRUE(returned.load());
    const int after = calls.load();
    touch(at("third"));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(calls.load(), after);
}

TEST_F(DirWatcherTest, DestroyingFromItsOwnCallbackDoesNotWaitForItself) {
    std::unique_ptr<DirWatcher> w;
    std::mutex mutex;
    std::atomic<int> calls{0};
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mutex);
        w = DirWatcher::start(
            root(), nullptr,
            [&](DirWatcher::Batch) {
                calls.fetch_add(1);
                std::lock_guard<std::mutex> inner(mutex);
                w.reset();
            },
            &error);
    }
    ASSERT_TRUE(w) << error;
    touch(at("first"));
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!w) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(5ms);
    }
    touch(at("second"));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(calls.load(), 1);
}

// Watches are added through descriptors opened one name at a time: a chain
// deeper than PATH_MAX is watched to its end, and its changes arrive.
TEST_F(DirWatcherTest, AChainDeeperThanPathMaxIsWatchedToItsEnd) {
    const std::string leaf = make_deep_chain(root(), 5000);
    const size_t before = inotify_watches_held();
    auto w = start();
    EXPECT_EQ(inotify_watches_held(), before + 5001);
    const int deepest = open_deep_folder(root(), 5000);
    ASSERT_GE(deepest, 0);
    const int file = ::openat(deepest, "new.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(deepest);
    const std::string made = leaf.substr(0, leaf.rfind('/') + 1) + "new.txt";
    EXPECT_TRUE(collector_.wait_path(made));
    w.reset();
    remove_deep_chain(root());
}

TEST_F(DirWatcherTest, AFileWrittenManyTimesIsOnePathPerBatch) {
    auto w = start();
    const int fd = ::open(at("log.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    for (int k = 0; k < 10000; ++k) ASSERT_EQ(::write(fd, "line\n", 5), 5);
    ::close(fd);
    sync();
    size_t occurrences = 0;
    const auto batches = collector_.batches();
    for (const auto& b : batches) {
        const std::set<std::string> unique(b.paths.begin(), b.paths.end());
        EXPECT_EQ(unique.size(), b.paths.size());
        occurrences += static_cast<size_t>(std::count(b.paths.begin(), b.paths.end(), "log.txt"));
    }
    EXPECT_GE(occurrences, 1u);
    EXPECT_LE(occurrences, batches.size());
}

TEST_F(DirWatcherTest, RunsOnAThreadOfItsOwnName) {
    auto count_threads = [] {
        size_t n = 0;
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream in(task.path() / "comm");
            std::string name;
            std::getline(in, name);
            n += name == "zun-dirwatcher" ? 1 : 0;
        }
        return n;
    };
    const size_t before = count_threads();
    auto w = start();
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (count_threads() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(count_threads(), before + 1);
    w.reset();
    EXPECT_EQ(count_threads(), before);
}

}  // namespace
}  // namespace editor
