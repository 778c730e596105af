// Find in files over a table with its overlay of changes: what it finds must
// equal a fresh scan of the changed tree searched as a table, however the
// overlay adds, rewrites, hides or removes files and folders.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/search/text_extractor.h"
#include "editor/workspace/table/file_table.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

struct Hit {
    std::string path;
    uint32_t line;
    uint64_t column, length;
    std::string preview;
    auto operator<=>(const Hit&) const = default;
};

struct Found {
    std::set<Hit> hits;
    std::vector<std::string> order;  // result paths as delivered
    FileSearchOutcome outcome;
};

const std::vector<std::string> kWords = {
    "needle", "Needle", "hay", "stack", "\xD0\xB8\xD0\xB3\xD0\xBB\xD0\xB0",  // игла
    "\xE9\x87\x9D",                                                          // 針
    "\xD7\x9E\xD7\x97\xD7\x98",                                              // מחט
    "\xF0\x9F\xAA\xA1", "ndl", "needles"};

class OverlaySearch : public ::testing::Test {
protected:
    OverlaySearch() : rng_(4021) {
        rich_.is_rich = [](const fs::path& p) { return p.extension() == ".rich"; };
        rich_.extract = [](const fs::path&, std::string_view bytes, const std::function<bool()>&) {
            return std::optional<std::string>("doc " + std::string(bytes));
        };
    }

    std::string text(size_t words) {
        std::string out;
        const char* eol = rng_() % 3 == 0 ? "\r\n" : "\n";
        for (size_t i = 0; i < words; ++i) {
            out += kWords[rng_() % kWords.size()];
            out += rng_() % 6 == 0 ? eol : " ";
        }
        return out;
    }
    void write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir_.path() / rel).parent_path());
        dir_.write(rel, bytes);
    }

    std::shared_ptr<const FileTable> scan() {
        ScanProgress progress;
        ScanResult r = scan_tree(dir_.path(), rules_, nullptr, 2, progress, cancel_);
        EXPECT_EQ(r.status, kScanDone) << r.error;
        return std::make_shared<const FileTable>(std::move(*r.table));
    }

    // Applies the reported paths to the snapshot, as the service does.
    void apply(const std::vector<std::string>& changed, const std::vector<std::string>& created = {}) {
        ApplyResult r = apply_changes(snapshot_, rules_, changed, created, cancel_);
        ASSERT_EQ(r.status, ApplyStatus::Applied);
        snapshot_.overlay = r.overlay;
    }

    template <typename Source>
    Found search(const Source& source, std::string_view query, FileSearchOptions options = {}) {
        Found f;
        if (options.threads == 0) options.threads = 3;
        f.outcome = file_search(
            source, query, options,
            [&](FileSearchResult r) {
                for (const FileSearchMatch& m : r.matches) f.hits.insert({r.path, m.line, m.column, m.length, m.preview});
                f.order.push_back(r.path);
            },
            {}, &rich_);
        EXPECT_TRUE(f.outcome.complete()) << f.outcome.reason;
        return f;
    }

    ScratchDir dir_;
    RootRules rules_;
    std::atomic<bool> cancel_{false};
    std::mt19937 rng_;
    TextExtractor rich_;
    FileTableSnapshot snapshot_;
};

TEST_F(OverlaySearch, ChangedTreeFindsWhatAFreshScanFinds) {
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        const std::string rel = "d" + std::to_string(i % 5) + (i % 3 == 0 ? "/sub" : "") + "/f" + std::to_string(i) +
                                (i % 11 == 0 ? ".rich" : ".txt");
        write(rel, text(20 + rng_() % 200));
        files.push_back(rel);
    }
    write("top.txt", text(50));
    write("gone/deep/x.txt", text(30));
    write("d1/was_binary.bin", std::string("needle\0\0\0", 9));
    snapshot_ = {scan(), nullptr};

    // One search first, so that verdicts are learned into the table.
    search(snapshot_, "needle");

    // Round by round: rewrites, additions in old and new folders, removals of
    // files and of a whole subtree, a text file that turns binary and back.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> changed, created;
        for (int k = 0; k < 6; ++k) {
            const std::string& rel = files[rng_() % files.size()];
            if (fs::exists(dir_.path() / rel)) {
                write(rel, text(10 + rng_() % 300));
                changed.push_back(rel);
            }
        }
        const std::string added = (round % 2 ? "d2/" : "new" + std::to_string(round) + "/in/") + "a" +
                                  std::to_string(round) + ".txt";
        write(added, text(40));
        files.push_back(added);
        changed.push_back(added);
        created.push_back(added);
        const std::string& victim = files[rng_() % files.size()];
        if (fs::remove(dir_.path() / victim)) changed.push_back(victim);
        if (round == 0) {
            fs::remove_all(dir_.path() / "gone");
            changed.push_back("gone");
        }
        if (round == 1) {
            write("top.txt", std::string("needle\0binary", 13));
            changed.push_back("top.txt");
        }
        if (round == 2) {
            write("top.txt", "needle again\r\n");
            changed.push_back("top.txt");
        }
        ASSERT_NO_FATAL_FAILURE(apply(changed, created));
        ASSERT_TRUE(snapshot_.overlay);

        const auto fresh = scan();
        for (const char* query : {"needle", "Needle", "\xD0\xB8\xD0\xB3\xD0\xBB\xD0\xB0", "\xE9\x87\x9D ndl",
                                  "absent-word"}) {
            for (const bool case_sensitive : {true, false}) {
                FileSearchOptions options;
                options.search.case_sensitive = case_sensitive;
                const Found over = search(snapshot_, query, options);
                const Found want = search(*fresh, query, options);
                EXPECT_EQ(over.hits, want.hits) << "round " << round << " query " << query;
                // Each file once: a hidden folder's old rows never come back.
                EXPECT_EQ(std::set<std::string>(over.order.begin(), over.order.end()).size(), over.order.size());
            }
        }
    }
}

TEST_F(OverlaySearch, OverlayRowsAreFilteredSplitAndJudged) {
    write("keep/a.txt", "needle one\n");
    write("skip/b.txt", "needle two\n");
    snapshot_ = {scan(), nullptr};

    // A big file split into parts, a filtered folder, a rich document and a
    // binary file, all known only to the overlay.
    std::string big;
    while (big.size() < 400000) big += text(100);
    big += "\xE9\x87\x9D needle at the end";
    write("keep/big.txt", big);
    write("skip/c.txt", "needle three\n");
    write("fresh/doc.rich", "needle inside a document");
    write("fresh/blob.bin", std::string("needle\0", 7));
    ASSERT_NO_FATAL_FAILURE(
        apply({"keep/big.txt", "skip/c.txt", "fresh/doc.rich", "fresh/blob.bin"}, {"fresh"}));
    ASSERT_EQ(snapshot_.overlay->dirs.size(), 3u);

    FileSearchOptions options;
    options.max_file_bytes = 100000;
    options.part_bytes = 65536;
    const auto fresh = scan();
    EXPECT_EQ(search(snapshot_, "needle", options).hits, search(*fresh, "needle", options).hits);

    FileSearchOptions filtered = options;
    filtered.filter = std::make_shared<const QueryFilter>(std::vector<std::string>{}, std::vector<std::string>{"skip/*"},
                                                          false);
    const Found f = search(snapshot_, "needle", filtered);
    EXPECT_EQ(f.hits, search(*fresh, "needle", filtered).hits);
    for (const Hit& h : f.hits) EXPECT_EQ(h.path.find("/skip/"), std::string::npos) << h.path;
    EXPECT_EQ(f.order.back(), (dir_.path() / "keep/big.txt").generic_string());

    // The binary overlay file was judged in the overlay: the next search
    // counts it without opening it.
    const FileTableOverlay& overlay = *snapshot_.overlay;
    bool judged = false;
    for (size_t k = 0; k < overlay.dirs.size(); ++k)
        for (size_t j = 0; j < overlay.dirs[k].files.size(); ++j)
            if (overlay.dirs[k].files[j].name == "blob.bin")
                judged = overlay.verdict(overlay.file_start[k] + j) == FileVerdict::Binary;
    EXPECT_TRUE(judged);
    EXPECT_GT(overlay.verdicts_learned(), 0u);

    // A row mask that clears every table row leaves the overlay's files in.
    FileSearchOptions masked = options;
    masked.row_mask = std::make_shared<const std::vector<bool>>(snapshot_.table->file_count(), false);
    std::set<std::string> paths;
    for (const Hit& h : search(snapshot_, "needle", masked).hits) paths.insert(h.path);
    std::set<std::string> want;
    for (const char* rel : {"keep/a.txt", "keep/big.txt", "skip/b.txt", "skip/c.txt", "fresh/doc.rich"})
        want.insert((dir_.path() / rel).generic_string());
    EXPECT_EQ(paths, want);
}

}  // namespace
}  // namespace editor
