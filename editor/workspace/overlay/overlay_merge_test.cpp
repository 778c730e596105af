#include "editor/workspace/overlay/overlay_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/scan/build_table.h"
#include "tests/support/snapshot_view.h"

namespace editor {
namespace {

using testing_support::rows;

struct Folder {
    std::string path;
    std::vector<std::string> files;
};

// A table of these folders, each file of size 1 and time 7, verdicts set
// in order 1, 2, 1, 2, ...
std::shared_ptr<const FileTable> table_of(const std::vector<Folder>& folders) {
    std::vector<detail::Listing> listings;
    for (const Folder& f : folders) {
        detail::Listing& l = listings.emplace_back();
        l.rel = f.path;
        for (const std::string& name : f.files) detail::push_file(l, name, 1, 7);
    }
    detail::Built built = detail::build_table(std::move(listings), nullptr);
    EXPECT_TRUE(built.data) << built.error;
    auto table = std::make_shared<const FileTable>("/root", std::move(*built.data));
    for (size_t i = 0; i < table->file_count(); ++i) {
        table->set_verdict(i, i % 2 ? FileVerdict::Binary : FileVerdict::Text);
    }
    return table;
}

uint32_t row_of(const FileTable& t, const std::string& path) {
    for (size_t d = 0; d < t.dir_count(); ++d) {
        if (t.dir_paths[d] == path) return static_cast<uint32_t>(d);
    }
    ADD_FAILURE() << "no folder " << path;
    return 0;
}

TEST(OverlayMerge, GivesWhatTheSnapshotShows) {
    const auto base = table_of({{"", {"top"}}, {"a", {"x", "y"}}, {"a/b", {"z"}}, {"a/b/c", {"w"}}, {"d", {"q"}}});
    struct Case {
        const char* name;
        std::vector<std::string> hidden;
        std::vector<OverlayDir> dirs;
        std::vector<uint8_t> verdicts;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"an empty overlay", {}, {}, {},
         {"/", "top 1 7 v1", "a/", "a/x 1 7 v2", "a/y 1 7 v1", "a/b/", "a/b/z 1 7 v2", "a/b/c/", "a/b/c/w 1 7 v1",
          "d/", "d/q 1 7 v2"}},
        {"a deleted folder and everything hidden below it", {"a/b", "a/b/c"}, {}, {},
         {"/", "top 1 7 v1", "a/", "a/x 1 7 v2", "a/y 1 7 v1", "d/", "d/q 1 7 v2"}},
        {"a folder in both is listed once, with the overlay's files", {"a"},
         {{"a", {{"x", 9, 9}, {"новый", 3, 4}}}}, {2, 0},
         {"/", "top 1 7 v1", "a/", "a/x 9 9 v2", "a/новый 3 4 v0", "a/b/", "a/b/z 1 7 v2", "a/b/c/",
          "a/b/c/w 1 7 v1", "d/", "d/q 1 7 v2"}},
        {"new folders land in path order", {},
         {{"a-b", {{"m", 5, 6}}}, {"a/b/c/e", {}}, {"b", {{"n", 1, 1}}}}, {1, 2},
         {"/", "top 1 7 v1", "a/", "a/x 1 7 v2", "a/y 1 7 v1", "a-b/", "a-b/m 5 6 v1", "a/b/", "a/b/z 1 7 v2",
          "a/b/c/", "a/b/c/w 1 7 v1", "a/b/c/e/", "b/", "b/n 1 1 v2", "d/", "d/q 1 7 v2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> hidden;
        for (const std::string& p : c.hidden) hidden.push_back(row_of(*base, p));
        FileTableSnapshot snapshot;
        snapshot.table = base;
        if (!c.hidden.empty() || !c.dirs.empty()) {
            snapshot.overlay = std::make_shared<const FileTableOverlay>(hidden, c.dirs, c.verdicts);
        }
        const std::optional<FileTable> merged = merge(snapshot);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->root, base->root);
        EXPECT_EQ(rows(*merged), rows(snapshot));
        std::vector<std::string> expected = c.expected;
        EXPECT_EQ(rows(*merged), expected);
        EXPECT_EQ(merged->verdicts_learned(), 0u);
        // Folders in path order, each folder's files by name.
        EXPECT_TRUE(std::is_sorted(merged->dir_paths.begin(), merged->dir_paths.end()));
    }
}

TEST(OverlayMerge, RefusesWhatItCannotBuild) {
    EXPECT_FALSE(merge(FileTableSnapshot{}));
    // An overlay folder whose parent the overlay removed.
    FileTableSnapshot snapshot;
    snapshot.table = table_of({{"", {}}, {"a", {"x"}}});
    snapshot.overlay = std::make_shared<const FileTableOverlay>(std::vector<uint32_t>{1},
                                                                std::vector<OverlayDir>{{"a/b", {}}},
                                                                std::vector<uint8_t>{});
    EXPECT_FALSE(merge(snapshot));
}

}  // namespace
}  // namespace editor
