#include "editor/workspace/table/file_table.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "editor/workspace/table/file_table_data.h"

namespace editor {
namespace {

// Folders '', 'a', 'a/b' and files 'r.txt' (root), 'x' (a/b), 'y' (a/b).
FileTableData small_data() {
    FileTableData d;
    d.names = "ab" "r.txt" "xy";
    d.dir_parent = {0, 0, 1};
    d.dir_name_offset = {0, 0, 1};
    d.dir_name_length = {0, 1, 1};
    d.file_dir = {0, 2, 2};
    d.file_name_offset = {2, 7, 8};
    d.file_name_length = {5, 1, 1};
    d.file_size = {10, 20, 30};
    d.file_mtime = {-5, 0, 1'700'000'000'123'456'789};
    d.file_verdict = {0, 1, 2};
    return d;
}

TEST(FileTableData, ValidityTable) {
    ASSERT_TRUE(is_valid(small_data()));
    struct Case {
        const char* what;
        void (*spoil)(FileTableData&);
    };
    const Case cases[] = {
        {"no folder",
         [](FileTableData& d) {
             d.dir_parent.clear();
             d.dir_name_offset.clear();
             d.dir_name_length.clear();
             d.file_dir.assign(3, 0);
         }},
        {"root with a parent", [](FileTableData& d) { d.dir_parent[0] = 1; }},
        {"root with a name", [](FileTableData& d) { d.dir_name_length[0] = 1; }},
        {"parent equal to itself", [](FileTableData& d) { d.dir_parent[2] = 2; }},
        {"parent after itself", [](FileTableData& d) { d.dir_parent[1] = 2; }},
        {"files out of folder order", [](FileTableData& d) { d.file_dir = {0, 2, 1}; }},
        {"file folder out of range", [](FileTableData& d) { d.file_dir[2] = 3; }},
        {"verdict of 3", [](FileTableData& d) { d.file_verdict[1] = 3; }},
        {"name past the blob", [](FileTableData& d) { d.file_name_length[2] = 2; }},
        {"offset past the blob", [](FileTableData& d) { d.file_name_offset[2] = 100; }},
        {"name holding a slash", [](FileTableData& d) { d.names[3] = '/'; }},
        {"name holding NUL", [](FileTableData& d) { d.names[7] = '\0'; }},
        {"name not UTF-8", [](FileTableData& d) { d.names[8] = '\xFF'; }},
        {"folder name empty", [](FileTableData& d) { d.dir_name_length[1] = 0; }},
        {"short array", [](FileTableData& d) { d.file_size.pop_back(); }},
        {"short verdicts", [](FileTableData& d) { d.file_verdict.pop_back(); }},
        {"short folder names", [](FileTableData& d) { d.dir_name_offset.pop_back(); }},
        {"a folder's files out of order", [](FileTableData& d) { d.file_name_offset = {2, 8, 7}; }},
        {"a file listed twice", [](FileTableData& d) { d.file_name_offset[2] = 7; }},
        {"folders out of order",  // 'b' before 'a'
         [](FileTableData& d) {
             d.dir_name_offset = {0, 1, 0};
             d.dir_parent[2] = 0;
         }},
        {"a folder listed twice",  // 'a' and 'a'
         [](FileTableData& d) {
             d.dir_parent[2] = 0;
             d.dir_name_offset[2] = 0;
         }},
        {"a child sorted before its sibling",  // 'a/b' before 'a-b'
         [](FileTableData& d) {
             d.names += "a-b";
             d.dir_parent = {0, 0, 1, 0};
             d.dir_name_offset = {0, 0, 1, 9};
             d.dir_name_length = {0, 1, 1, 3};
         }},
    };
    for (const Case& c : cases) {
        FileTableData d = small_data();
        c.spoil(d);
        EXPECT_FALSE(is_valid(d)) << c.what;
    }
    FileTableData folders_only = small_data();
    folders_only.file_dir.clear();
    folders_only.file_name_offset.clear();
    folders_only.file_name_length.clear();
    folders_only.file_size.clear();
    folders_only.file_mtime.clear();
    folders_only.file_verdict.clear();
    EXPECT_TRUE(is_valid(folders_only));
    const FileTable table("/r", std::move(folders_only));
    EXPECT_EQ(table.dir_first_file, (std::vector<uint64_t>{0, 0, 0, 0}));
}

TEST(FileTable, DerivedPathsAndRanges) {
    const FileTable table("/root", small_data());
    EXPECT_EQ(table.dir_paths, (std::vector<std::string>{"", "a", "a/b"}));
    EXPECT_EQ(table.dir_first_file, (std::vector<uint64_t>{0, 1, 1, 3}));
    EXPECT_EQ(table.file_name(0), "r.txt");
    EXPECT_EQ(table.file_path(0), std::filesystem::path("/root/r.txt"));
    EXPECT_EQ(table.file_path(1), std::filesystem::path("/root/a/b/x"));
    EXPECT_TRUE(table.data.file_verdict.empty());
    EXPECT_EQ(table.verdict(0), FileVerdict::None);
    EXPECT_EQ(table.verdict(1), FileVerdict::Text);
    EXPECT_EQ(table.verdict(2), FileVerdict::Binary);
    EXPECT_EQ(table.verdicts_learned(), 0u);
}

TEST(FileTable, LearnedVerdictsCountOnlyChangesFromNone) {
    const FileTable table("/root", small_data());
    table.set_verdict(0, FileVerdict::Text);
    EXPECT_EQ(table.verdicts_learned(), 1u);
    table.set_verdict(0, FileVerdict::Binary);
    EXPECT_EQ(table.verdicts_learned(), 1u);
    EXPECT_EQ(table.verdict(0), FileVerdict::Binary);
    table.set_verdict(0, FileVerdict::None);
    EXPECT_EQ(table.verdict(0), FileVerdict::None);
    EXPECT_EQ(table.verdicts_learned(), 1u);
    table.set_verdict(1, FileVerdict::Binary);  // was Text
    EXPECT_EQ(table.verdicts_learned(), 1u);

    // A moved table keeps its counter and bytes where they were.
    FileTable moved("/root", small_data());
    moved.set_verdict(0, FileVerdict::Text);
    FileTable target = std::move(moved);
    EXPECT_EQ(target.verdicts_learned(), 1u);
    EXPECT_EQ(target.verdict(0), FileVerdict::Text);
}

TEST(FileTable, RacingSettersFromNoneCountOnce) {
    for (int round = 0; round < 50; ++round) {
        const FileTable table("/root", small_data());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&table, t] { table.set_verdict(0, t % 2 ? FileVerdict::Text : FileVerdict::Binary); });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(table.verdicts_learned(), 1u);
        EXPECT_NE(table.verdict(0), FileVerdict::None);
    }
}

}  // namespace
}  // namespace editor
