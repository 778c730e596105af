#include "editor/workspace/scan/scan_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/build_table.h"
#include "editor/workspace/scan/list_directory.h"
#include "tests/support/deep_tree.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// "folder/" rows and "path size" rows in table order.
std::vector<std::string> rows(const FileTable& t) {
    std::vector<std::string> out;
    for (size_t d = 0; d < t.dir_count(); ++d) {
        out.push_back(t.dir_paths[d] + "/");
        for (uint64_t f = t.dir_first_file[d]; f < t.dir_first_file[d + 1]; ++f) {
            const std::string folder = t.dir_paths[d].empty() ? "" : t.dir_paths[d] + "/";
            out.push_back(folder + std::string(t.file_name(f)) + " " + std::to_string(t.data.file_size[f]));
        }
    }
    return out;
}

// Removes a comb (see below) one level at a time from the bottom: its paths
// are long, but within what remove_all can reach level by level.
void remove_comb(const fs::path& top, const std::string& spine, const std::string& side) {
    std::vector<fs::path> levels{top};
    for (fs::path p = top / spine; fs::exists(p); p /= spine) levels.push_back(p);
    for (size_t i = levels.size(); i-- > 0;) {
        fs::remove_all(levels[i] / side);
        if (i > 0) fs::remove(levels[i]);
    }
}

class ScanTree : public ::testing::Test {
protected:
    void file(const std::string& rel, const std::string& bytes = "x") {
        fs::create_directories((dir_.path() / rel).parent_path());
        dir_.write(rel, bytes);
    }
    void folder(const std::string& rel) { fs::create_directories(dir_.path() / rel); }
    ScanResult scan(const RootRules& rules, const FileTable* previous = nullptr, uint32_t workers = 4) {
        return scan_tree(dir_.path(), rules, previous, workers, progress_, cancel_);
    }
    ScanResult scan(const FileTable* previous = nullptr, uint32_t workers = 4) {
        return scan(RootRules(), previous, workers);
    }

    ScratchDir dir_;
    ScanProgress progress_;
    std::atomic<bool> cancel_{false};
};

TEST_F(ScanTree, EmptyRootIsOneFolder) {
    const ScanResult r = scan();
    ASSERT_EQ(r.status, kScanDone) << r.error;
    ASSERT_TRUE(r.table);
    EXPECT_EQ(r.table->dir_count(), 1u);
    EXPECT_EQ(r.table->file_count(), 0u);
    EXPECT_EQ(r.table->data.dir_parent[0], 0u);
    EXPECT_EQ(r.table->data.dir_name_length[0], 0u);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.issues.empty());
}

TEST_F(ScanTree, CanonicalByteOrderForEveryWorkerCount) {
    for (const char* f : {"b/z", "a/c/q", "a-b/r", "a/B.txt", "a/a.txt", "a/\xC3\xA9.txt", "a/\xE6\x96\x87.md",
                          "a/\xF0\x9F\x98\x80", "a/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", "top"}) {
        file(f, f);
    }
    folder("empty");
    const std::vector<std::string> expected = {
        "/", "top 3", "a/", "a/B.txt 7", "a/a.txt 7", "a/\xC3\xA9.txt 8", "a/\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt 14",
        "a/\xE6\x96\x87.md 8", "a/\xF0\x9F\x98\x80 6", "a-b/", "a-b/r 5", "a/c/", "a/c/q 5", "b/", "b/z 3", "empty/"};
    for (const uint32_t workers : {1u, 4u, 12u, 0u}) {
        const ScanResult r = scan(nullptr, workers);
        ASSERT_EQ(r.status, kScanDone) << r.error;
        EXPECT_EQ(rows(*r.table), expected) << workers << " workers";
        EXPECT_EQ(progress_.files.load(), 10u);
        // Parents come before children and names follow their folders.
        const FileTable& t = *r.table;
        for (size_t d = 1; d < t.dir_count(); ++d) EXPECT_LT(t.data.dir_parent[d], d);
    }
}

TEST_F(ScanTree, LinksFifosAndTimes) {
    file("real.txt", "12345");
    file("sub/inner.txt", "1");
    ASSERT_EQ(::symlink("real.txt", (dir_.path() / "link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir_.path() / "dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir_.path() / "broken").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir_.path() / "pipe").c_str(), 0600), 0);
    const struct timespec times[2] = {{1'600'000'000, 123'456'789}, {1'600'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_.path() / "real.txt").c_str(), times, 0), 0);
    const ScanResult r = scan();
    ASSERT_EQ(r.status, kScanDone) << r.error;
    EXPECT_EQ(rows(*r.table), (std::vector<std::string>{"/", "link.txt 5", "real.txt 5", "sub/", "sub/inner.txt 1"}));
    const int64_t expected_ns = 1'600'000'000LL * 1'000'000'000 + 123'456'789;
    EXPECT_EQ(r.table->data.file_mtime[0], expected_ns);  // the link takes the target's time
    EXPECT_EQ(r.table->data.file_mtime[1], expected_ns);
    struct ::stat st {};
    ASSERT_EQ(::stat((dir_.path() / "sub/inner.txt").c_str(), &st), 0);
    EXPECT_EQ(r.table->data.file_mtime[2], static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

TEST_F(ScanTree, OwnFilesAndRulesLeaveEntriesOut) {
    file("x.zuncidx/seg");
    file("deep/y.zuncidx/manifest");
    file(".zun/index-report.txt");
    file(".zun/.index-report.txt.4f2a.tmp");
    file(".zun/search.json");
    file(".zun/.zunsession");
    file(".zun/..zunsession.51.tmp");
    file(".zun/recovery/a.zunrec");
    file(".zun/recovery/deep/b.zunrec");
    file("a.zunftab");
    file(".a.zunftab.7f.tmp");
    file("b.zunftab/inside.txt");  // a folder of that name is not a table file
    file("index-report.txt");
    file("node_modules/m.js");
    file("src/node_modules/n.js");
    file("src/main.cpp");
    const ScanResult all = scan();
    ASSERT_EQ(all.status, kScanDone);
    EXPECT_EQ(rows(*all.table),
              (std::vector<std::string>{"/", "index-report.txt 1", ".zun/", ".zun/search.json 1", "b.zunftab/",
                                        "b.zunftab/inside.txt 1", "deep/", "node_modules/", "node_modules/m.js 1",
                                        "src/", "src/main.cpp 1", "src/node_modules/", "src/node_modules/n.js 1"}));
    const ScanResult defaults = scan(default_root_rules());
    EXPECT_EQ(rows(*defaults.table),
              (std::vector<std::string>{"/", "index-report.txt 1", ".zun/", ".zun/search.json 1", "b.zunftab/",
                                        "b.zunftab/inside.txt 1", "deep/", "src/", "src/main.cpp 1"}));
    RulesConfig only_cpp;
    only_cpp.name_globs = {"*.CPP"};
    EXPECT_EQ(rows(*scan(RootRules(only_cpp)).table).size(), 8u);  // seven folders stay, one file passes
}

TEST_F(ScanTree, RescanKeepsVerdictsOfUnchangedFiles) {
    file("a/one.txt", "1");
    file("a/two.txt", "22");
    file("b/three.txt", "333");
    ScanResult first = scan();
    ASSERT_EQ(first.status, kScanDone);
    const FileTable& t1 = *first.table;
    for (size_t i = 0; i < t1.file_count(); ++i) t1.set_verdict(i, i == 1 ? FileVerdict::Binary : FileVerdict::Text);

    for (const uint32_t workers : {1u, 4u, 12u}) {
        const ScanResult again = scan(&t1, workers);
        ASSERT_EQ(again.status, kScanDone);
        EXPECT_FALSE(again.changed) << workers;
        for (size_t i = 0; i < t1.file_count(); ++i) EXPECT_EQ(again.table->verdict(i), t1.verdict(i)) << i;
        EXPECT_EQ(again.table->verdicts_learned(), 0u);
    }

    const struct timespec times[2] = {{1'500'000'000, 0}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_.path() / "a/two.txt").c_str(), times, 0), 0);
    const ScanResult touched = scan(&t1);
    EXPECT_TRUE(touched.changed);
    EXPECT_EQ(touched.table->verdict(0), FileVerdict::Text);
    EXPECT_EQ(touched.table->verdict(1), FileVerdict::None);
    EXPECT_EQ(touched.table->verdict(2), FileVerdict::Text);

    // Same counts, one file renamed: still a change.
    fs::rename(dir_.path() / "b/three.txt", dir_.path() / "b/four.txt");
    EXPECT_TRUE(scan(touched.table ? &*touched.table : nullptr).changed);
    // A new empty folder changes the folder count.
    const ScanResult before_folder = scan();
    folder("c");
    EXPECT_TRUE(scan(&*before_folder.table).changed);
}

TEST_F(ScanTree, ARootGivenAsALinkIsFollowed) {
    file("real/a.txt");
    ScratchDir other;
    const fs::path link = other.path("root_link");
    ASSERT_EQ(::symlink((dir_.path() / "real").c_str(), link.c_str()), 0);
    const ScanResult r = scan_tree(link, RootRules(), nullptr, 2, progress_, cancel_);
    ASSERT_EQ(r.status, kScanDone) << r.error;
    EXPECT_EQ(rows(*r.table), (std::vector<std::string>{"/", "a.txt 1"}));
}

TEST_F(ScanTree, FailuresAndCancel) {
    ScanProgress progress;
    std::atomic<bool> cancel{false};
    const ScanResult missing = scan_tree(dir_.path() / "nope", RootRules(), nullptr, 4, progress, cancel);
    EXPECT_EQ(missing.status, kScanFailed);
    EXPECT_EQ(missing.error, "the folder cannot be listed");
    EXPECT_FALSE(missing.table);

    file("f.txt");
    const ScanResult on_file = scan_tree(dir_.path() / "f.txt", RootRules(), nullptr, 4, progress, cancel);
    EXPECT_EQ(on_file.status, kScanFailed);

    cancel = true;
    const ScanResult cancelled = scan_tree(dir_.path(), RootRules(), nullptr, 4, progress, cancel);
    EXPECT_EQ(cancelled.status, kScanCancelled);
    EXPECT_TRUE(cancelled.error.empty());
    EXPECT_FALSE(cancelled.table);
}

TEST_F(ScanTree, AFailingFolderIsReportedWithItsOwnText) {
    file("a/x.txt");
    file("b/y.txt");
    file("b/c/z.txt");
    const detail::FolderProbe before = detail::set_folder_probe([](const std::string& rel) {
        if (rel == "b") throw std::runtime_error("out of descriptors");
    });
    const ScanResult r = scan();
    detail::set_folder_probe(before);
    EXPECT_EQ(r.status, kScanFailed);
    EXPECT_EQ(r.error, "a folder could not be listed: out of descriptors");
    EXPECT_FALSE(r.table);
    EXPECT_EQ(scan().status, kScanDone);
}

TEST_F(ScanTree, CountsWhatATableLacks) {
    file("ok.txt");
    file(std::string("bad\xFF.txt"));
    file(std::string("bad\xC0\x80/inside.txt"));
    const ScanResult r = scan();
    ASSERT_EQ(r.status, kScanDone);
    EXPECT_EQ(rows(*r.table), (std::vector<std::string>{"/", "ok.txt 1"}));
    EXPECT_EQ(r.issues.unstorable_names, 2u);
    EXPECT_FALSE(r.issues.first_reason.empty());

}

// A folder below the root that refuses reading is present and empty; a root
// that refuses reading is not an empty root: the scan fails and no table
// can be saved over a good one. Run as an unprivileged user, since root
// reads every folder.
TEST_F(ScanTree, UnreadableFoldersAndAnUnreadableRoot) {
    file("ok.txt");
    folder("locked");
    file("locked/secret.txt");
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir_.path() / "locked").c_str(), 0), 0);
    const int below = run_unprivileged([&] {
        ScanProgress progress;
        std::atomic<bool> cancel{false};
        const ScanResult r = scan_tree(dir_.path(), RootRules(), nullptr, 2, progress, cancel);
        if (r.status != kScanDone) return 1;
        if (rows(*r.table) != std::vector<std::string>{"/", "ok.txt 1", "locked/"}) return 2;
        return r.issues.unlistable_folders == 1 ? 0 : 3;
    });
    EXPECT_EQ(below, 0);

    ASSERT_EQ(::chmod((dir_.path() / "locked").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0311), 0);  // may be entered, not read
    const int root = run_unprivileged([&] {
        ScanProgress progress;
        std::atomic<bool> cancel{false};
        const ScanResult r = scan_tree(dir_.path(), RootRules(), nullptr, 2, progress, cancel);
        if (r.status != kScanFailed || r.table) return 1;
        return r.error == "the folder cannot be read: Permission denied" ? 0 : 2;
    });
    ::chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(root, 0);
}

// Folders are opened by name in their parent: a chain deeper than PATH_MAX
// is listed whole, and a folder on the way swapped for a link while the walk
// runs never leads it elsewhere.
TEST_F(ScanTree, DeepChainsAndFoldersSwappedForLinks) {
    const std::string leaf = make_deep_chain(dir_.path(), 5000);
    ASSERT_GT(leaf.size(), 4096u);
    const ScanResult deep = scan();
    ASSERT_EQ(deep.status, kScanDone) << deep.error;
    EXPECT_TRUE(deep.issues.empty()) << deep.issues.first_reason;
    EXPECT_EQ(deep.table->dir_count(), 5001u);
    ASSERT_EQ(deep.table->file_count(), 1u);
    EXPECT_EQ(deep.table->dir_paths[deep.table->data.file_dir[0]] + "/" + std::string(deep.table->file_name(0)), leaf);
    remove_deep_chain(dir_.path());

    file("a/b/inner.txt");
    file("outside/b/secret.txt");
    static fs::path root;
    root = dir_.path();
    const detail::FolderProbe before = detail::set_folder_probe([](const std::string& rel) {
        if (rel != "a/b") return;
        // "a" is open already; its name now leads outside.
        fs::rename(root / "a", root / "moved");
        fs::create_directory_symlink(root / "outside", root / "a");
    });
    RulesConfig config;
    config.excludes = {"outside/"};
    const ScanResult r = scan(RootRules(config), nullptr, 1);
    detail::set_folder_probe(before);
    ASSERT_EQ(r.status, kScanDone) << r.error;
    EXPECT_EQ(rows(*r.table), (std::vector<std::string>{"/", "a/", "a/b/", "a/b/inner.txt 1"}));
}

TEST_F(ScanTree, IgnoreFilesDecideWhatIsEntered) {
    file(".gitignore", "*.log\nout/\n");
    file("a/.gitignore", "!keep.log\n");
    file("a/keep.log");
    file("a/x.log");
    file("out/big.bin");
    file("top.log");
    RulesConfig config;
    config.use_ignore_files = true;
    const ScanResult r = scan(RootRules(config));
    ASSERT_EQ(r.status, kScanDone);
    EXPECT_EQ(rows(*r.table),
              (std::vector<std::string>{"/", ".gitignore 11", "a/", "a/.gitignore 10", "a/keep.log 1"}));
}

// A comb: a spine of folders, each with a leaf folder beside the next one.
// Leaves waiting for their turn keep their parents open until too many are;
// later ones are then opened by walking down from the root again. Either
// way every leaf is listed.
TEST_F(ScanTree, FoldersWaitingWhileManyAreOpenAreStillListed) {
    constexpr int kDepth = 700;  // more leaves than folders a walk keeps open
    const auto make_comb = [&](const char* spine, const char* side) {
        int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < kDepth && fd >= 0; ++i) {
            ::mkdirat(fd, side, 0755);
            const int side_dir = ::openat(fd, side, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(::openat(side_dir, "x.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ::close(side_dir);
            ::mkdirat(fd, spine, 0755);
            const int next = ::openat(fd, spine, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        ::close(fd);
    };
    // Both ways round: the order in which a folder lists the two names
    // decides which one waits.
    for (const auto& [spine, side] : {std::pair{"l", "s"}, std::pair{"s", "l"}}) {
        make_comb(spine, side);
        for (uint32_t workers : {1u, 3u}) {
            const ScanResult r = scan(nullptr, workers);
            ASSERT_EQ(r.status, kScanDone) << r.error;
            EXPECT_TRUE(r.issues.empty()) << r.issues.first_reason;
            EXPECT_EQ(r.table->file_count(), static_cast<size_t>(kDepth)) << spine << workers;
            EXPECT_EQ(r.table->dir_count(), static_cast<size_t>(2 * kDepth + 1)) << spine << workers;
        }
        remove_comb(dir_.path(), spine, side);
    }
}

TEST(Scan, DefaultWorkerThreads) {
    const uint32_t n = default_worker_threads();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 12u);
    const uint32_t c = std::thread::hardware_concurrency();
    if (c >= 15) EXPECT_EQ(n, 12u);
    if (c == 8) EXPECT_EQ(n, 6u);
}

TEST(Scan, PushFileAndBuildErrors) {
    detail::Listing l;
    EXPECT_TRUE(detail::push_file(l, "a", 1, 2));
    EXPECT_EQ(l.file_count(), 1u);

    // A listing whose parent has no listing, and verdicts that do not fit.
    detail::Listing root;
    detail::Listing orphan;
    orphan.rel = "a/b";
    std::vector<detail::Listing> listings;
    listings.push_back(root);
    listings.push_back(orphan);
    EXPECT_EQ(detail::build_table(listings, nullptr).error, "a directory's parent is missing");

    detail::Listing with_verdicts;
    detail::push_file(with_verdicts, "x", 1, 1);
    with_verdicts.verdicts = {1, 2};
    EXPECT_EQ(detail::build_table({with_verdicts}, nullptr).error, "a listing's verdicts do not match its files");
    with_verdicts.verdicts = {2};
    const detail::Built built = detail::build_table({with_verdicts}, nullptr);
    ASSERT_TRUE(built.data);
    EXPECT_EQ(built.data->file_verdict, (std::vector<uint8_t>{2}));

    EXPECT_FALSE(detail::build_table({}, nullptr).data);  // no root
    EXPECT_TRUE(detail::is_pseudo_file_system(0x9fa0));
    EXPECT_FALSE(detail::is_pseudo_file_system(0xEF53));  // ext4
}

}  // namespace
}  // namespace editor
