// Random changes to a generated tree, seen by a real watcher, applied as
// overlays and folded by merges, must show what a fresh scan finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/overlay/overlay_merge.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/watch/dir_watcher.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/snapshot_view.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing_support::rows;

const std::vector<std::string> kFolderNames = {"a", "src", "ünï", "日本", "dir with space", "build", "tmp", "😀"};
const std::vector<std::string> kFileNames = {"f.txt", "ملف.log", "x.c", "y.log", "README", "é.md", "z"};

class Batches {
public:
    DirWatcher::Callback callback() {
        return [this](DirWatcher::Batch b) {
            std::lock_guard<std::mutex> lock(mutex_);
            batches_.push_back(std::move(b));
            changed_.notify_all();
        };
    }
    // Every batch up to and including the one that names `marker`.
    bool take_until(const std::string& marker, std::vector<DirWatcher::Batch>& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        size_t found = 0;
        const bool ok = changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            for (size_t k = 0; k < batches_.size(); ++k) {
                if (batches_[k].stopped) {
                    found = k + 1;
                    return true;
                }
                if (std::find(batches_[k].paths.begin(), batches_[k].paths.end(), marker) != batches_[k].paths.end()) {
                    found = k + 1;
                    return true;
                }
            }
            return false;
        });
        if (!ok) return false;
        out.assign(batches_.begin(), batches_.begin() + static_cast<std::ptrdiff_t>(found));
        batches_.erase(batches_.begin(), batches_.begin() + static_cast<std::ptrdiff_t>(found));
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DirWatcher::Batch> batches_;
};

class Tree {
public:
    Tree(fs::path root, fs::path outside, uint32_t seed) : root_(std::move(root)), outside_(std::move(outside)), rng_(seed) {}

    std::vector<fs::path> folders(const fs::path& under, bool with_root) const {
        std::vector<fs::path> out;
        if (with_root) out.push_back(under);
        for (auto it = fs::recursive_directory_iterator(under); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && !it->is_symlink()) out.push_back(it->path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_regular_file()) out.push_back(it->path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    void write(const fs::path& p, size_t bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::app);
        out << std::string(bytes, 'q') << '\n';
    }
    fs::path fresh_name(const fs::path& dir, const std::vector<std::string>& names) {
        return dir / (pick(names) + std::to_string(++counter_));
    }

    // One random change below the root.
    void change(bool ignore_files) {
        const std::vector<fs::path> dirs = folders(root_, true);
        const std::vector<fs::path> present = files();
        switch (roll(10)) {
        case 0:
        case 1:
            write(dir_for_file(dirs) / pick(kFileNames), 1 + roll(300));
            break;
        case 2:
            if (!present.empty()) write(pick(present), 1 + roll(50));
            break;
        case 3:
            if (!present.empty()) fs::remove(pick(present));
            break;
        case 4: {
            fs::path deep = fresh_name(pick(dirs), kFolderNames);
            for (int k = roll(3); k > 0; --k) deep /= pick(kFolderNames);
            fs::create_directories(deep);
            for (int k = roll(4); k > 0; --k) write(deep / pick(kFileNames), 1 + roll(100));
            break;
        }
        case 5:
            if (dirs.size() > 1) fs::remove_all(dirs[1 + static_cast<size_t>(roll(static_cast<int>(dirs.size() - 1)))]);
            break;
        case 6:
            if (!present.empty()) {
                const fs::path from = pick(present);
                fs::rename(from, fresh_name(pick(folders(root_, true)), kFileNames));
            }
            break;
        case 7:
            if (dirs.size() > 1) {
                const fs::path from = dirs[1 + static_cast<size_t>(roll(static_cast<int>(dirs.size() - 1)))];
                std::vector<fs::path> targets;
                for (const fs::path& d : dirs) {
                    const std::string s = d.string(), f = from.string();
                    if (s != f && s.rfind(f + "/", 0) != 0) targets.push_back(d);
                }
                fs::rename(from, fresh_name(pick(targets), kFolderNames));
            }
            break;
        case 8:
            if (dirs.size() > 1 && roll(2) == 0) {
                fs::rename(dirs[1 + static_cast<size_t>(roll(static_cast<int>(dirs.size() - 1)))],
                           fresh_name(outside_, kFolderNames));
            } else {
                const std::vector<fs::path> away = folders(outside_, false);
                if (!away.empty()) fs::rename(pick(away), fresh_name(pick(dirs), kFolderNames));
            }
            break;
        case 9:
            if (ignore_files && dirs.size() > 1) {
                const fs::path d = dirs[1 + static_cast<size_t>(roll(static_cast<int>(dirs.size() - 1)))];
                std::ofstream(d / ".gitignore", std::ios::trunc) << pick(std::vector<std::string>{"*.log\n", "tmp/\n", "!y.log\n*.c\n", ""});
            }
            break;
        }
    }

private:
    fs::path dir_for_file(const std::vector<fs::path>& dirs) { return pick(dirs); }

    fs::path root_;
    fs::path outside_;
    std::mt19937 rng_;
    int counter_ = 0;
};

void run(uint32_t seed, const RootRules& rules_value) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScratchDir scratch;
    const fs::path root = scratch.path() / "root";
    const fs::path outside = scratch.path() / "outside";
    fs::create_directories(root);
    fs::create_directories(outside / "parked/inner");
    std::ofstream(outside / "parked/inner/kept.txt") << "kept";
    Tree tree(root, outside, seed);
    for (int k = 0; k < 25; ++k) tree.change(rules_value.use_ignore_files);

    auto rules = std::make_shared<const RootRules>(rules_value);
    Batches batches;
    std::string error;
    auto watcher = DirWatcher::start(root, rules, batches.callback(), &error);
    ASSERT_TRUE(watcher) << error;

    std::atomic<bool> cancel{false};
    ScanProgress progress;
    const auto fresh_rows = [&] {
        ScanResult r = scan_tree(root, *rules, nullptr, 2, progress, cancel);
        EXPECT_EQ(r.status, kScanDone) << r.error;
        return rows(*r.table, false);
    };
    ScanResult first = scan_tree(root, *rules, nullptr, 2, progress, cancel);
    ASSERT_EQ(first.status, kScanDone) << first.error;
    FileTableSnapshot snapshot;
    snapshot.table = std::make_shared<const FileTable>(std::move(*first.table));

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int k = 2 + tree.roll(10); k > 0; --k) tree.change(rules_value.use_ignore_files);
        const std::string marker = "marker-" + std::to_string(round);
        std::ofstream(root / marker) << round;

        std::vector<DirWatcher::Batch> delivered;
        ASSERT_TRUE(batches.take_until(marker, delivered));
        std::vector<std::string> changed, created;
        for (const DirWatcher::Batch& b : delivered) {
            ASSERT_FALSE(b.must_rescan);
            ASSERT_FALSE(b.stopped);
            changed.insert(changed.end(), b.paths.begin(), b.paths.end());
            created.insert(created.end(), b.created.begin(), b.created.end());
        }
        const ApplyResult applied = apply_changes(snapshot, *rules, changed, created, cancel);
        ASSERT_EQ(applied.status, ApplyStatus::Applied);
        snapshot.overlay = applied.overlay;
        ASSERT_EQ(rows(snapshot, false), fresh_rows());

        if (round % 3 == 2) {
            std::optional<FileTable> merged = merge(snapshot);
            ASSERT_TRUE(merged);
            snapshot.table = std::make_shared<const FileTable>(std::move(*merged));
            snapshot.overlay.reset();
            ASSERT_EQ(rows(snapshot, false), fresh_rows());
        }
    }
}

TEST(WatchedChanges, OverlayAndMergeMatchAFreshScan) {
    for (const uint32_t seed : {1u, 2u, 3u}) run(seed, RootRules());
}

TEST(WatchedChanges, WithExcludesAndIgnoreFiles) {
    RulesConfig config;
    config.excludes = {"build/"};
    config.use_ignore_files = true;
    for (const uint32_t seed : {11u, 12u, 13u}) run(seed, RootRules(config));
}

}  // namespace
}  // namespace editor
