// Where a fresh listing's new entries go among a folder's loaded children,
// and which children go: one table of before/after listings, the changes
// checked by applying the plan to the old names.
#include "app/projects/panels/listing_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scripted_folder_source.h"

namespace zun_app {
namespace {

struct PlanCase {
    const char* name;
    std::initializer_list<const char*> old_children;  // in row order; '/' marks a folder
    std::initializer_list<const char*> fresh;         // any order
    std::initializer_list<const char*> result;        // the children afterwards
    int removed;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

class ListingPlanTest : public ::testing::TestWithParam<PlanCase> {};

// The old names with the plan applied: removals from the back, then the
// insertions in order, as the model applies them.
QStringList apply(const std::vector<ListedEntry>& old_children, ListingPlan& plan) {
    QStringList names;
    for (const ListedEntry& e : old_children) names.append(e.name + (e.is_dir ? "/" : ""));
    for (auto it = plan.removed.rbegin(); it != plan.removed.rend(); ++it) names.removeAt(*it);
    for (ListingPlan::Insertion& insertion : plan.insertions) {
        for (size_t k = 0; k < insertion.nodes.size(); ++k) {
            const FolderNode& node = *insertion.nodes[k];
            EXPECT_EQ(node.row_hint, insertion.row + k);
            EXPECT_EQ(node.fetched, !node.is_dir);
            names.insert(static_cast<qsizetype>(insertion.row + k), node.name + (node.is_dir ? "/" : ""));
        }
    }
    return names;
}

TEST_P(ListingPlanTest, GivesTheChildrenInTheirPlaces) {
    const PlanCase& c = GetParam();
    const std::vector<ListedEntry> old_children = zun_test::listing_of(c.old_children).entries;
    FolderNode parent;
    ListingPlan plan = plan_listing(old_children, zun_test::listing_of(c.fresh).entries, &parent);
    QStringList expected;
    for (const char* name : c.result) expected.append(QString::fromUtf8(name));
    EXPECT_EQ(apply(old_children, plan), expected);
    EXPECT_EQ(static_cast<int>(plan.removed.size()), c.removed);
    for (size_t i = 1; i < plan.insertions.size(); ++i) {
        const auto& before = plan.insertions[i - 1];
        EXPECT_LT(before.row + before.nodes.size(), plan.insertions[i].row) << "touching insertions not joined";
    }
    for (const auto& insertion : plan.insertions) {
        uint32_t folders = 0;
        for (size_t k = 0; k < insertion.nodes.size(); ++k) {
            EXPECT_EQ(insertion.nodes[k]->parent, &parent);
            if (insertion.nodes[k]->is_dir) {
                EXPECT_EQ(folders, k) << "a folder after a file in one insertion";
                ++folders;
            }
        }
        EXPECT_EQ(insertion.folders, folders);
    }
}

const PlanCase kPlanCases[] = {
    {"FirstListingSortsFoldersFirst", {}, {"b.txt", "Zed/", "a.md", "A/"}, {"A/", "Zed/", "a.md", "b.txt"}, 0},
    {"CaseInsensitiveNotNatural", {}, {"file2", "File10", ".git/", "file1"}, {".git/", "file1", "File10", "file2"}, 0},
    {"CjkEmojiAndRightToLeftNamesSortByCodeUnits", {}, {"中文.txt", "😀.md", "שלום.txt", "zeta"},
     {"zeta", "שלום.txt", "中文.txt", "😀.md"}, 0},
    {"RenameRemovesOneAndInsertsAtItsPlace", {"keep/", "a.txt", "c.txt", "e.txt"}, {"keep/", "a.txt", "b.txt", "c.txt"},
     {"keep/", "a.txt", "b.txt", "c.txt"}, 1},
    {"NewFolderGoesBeforeEveryFile", {"b/", "a.txt"}, {"b/", "a.txt", "z/"}, {"b/", "z/", "a.txt"}, 0},
    {"NewFileGoesAfterEveryFolder", {"z/", "b.txt"}, {"z/", "b.txt", "a.txt"}, {"z/", "a.txt", "b.txt"}, 0},
    {"NameEqualIgnoringCaseGoesAfterTheOldOne", {"a.md"}, {"a.md", "A.md"}, {"a.md", "A.md"}, 0},
    {"FileReplacedByFolderKeepsItsOldRow", {"x", "y"}, {"x/", "y"}, {"x", "y"}, 0},
    {"EverythingGone", {"a/", "b", "c"}, {}, {}, 3},
    {"RunsOfRemovalsAndInsertions", {"a", "b", "c", "d", "e", "f"}, {"a", "ab", "ac", "d", "f", "g"},
     {"a", "ab", "ac", "d", "f", "g"}, 3},
};

INSTANTIATE_TEST_SUITE_P(Placement, ListingPlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zun_app
