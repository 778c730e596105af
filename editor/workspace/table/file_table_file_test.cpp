#include "editor/workspace/table/file_table_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/io/little_endian.h"
#include "tests/support/allocation_tracker.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// 2 folders ('' and 'd\xC3\xA9'), 3 files, a 20-byte names blob.
FileTableData example() {
    FileTableData d;
    d.names = std::string("d\xC3\xA9") + "a.txt" + "\xE6\x96\x87.md" + "zz.bin";
    EXPECT_EQ(d.names.size(), 20u);
    d.dir_parent = {0, 0};
    d.dir_name_offset = {0, 0};
    d.dir_name_length = {0, 3};
    d.file_dir = {0, 1, 1};
    d.file_name_offset = {3, 14, 8};  // "zz.bin" before the CJK name, in byte order
    d.file_name_length = {5, 6, 6};
    d.file_size = {1, 2, 1ull << 40};
    d.file_mtime = {-1, 0, 1'700'000'000'000'000'001};
    d.file_verdict = {1, 2, 0};
    return d;
}

void expect_same(const FileTable& a, const FileTable& b) {
    EXPECT_EQ(a.data.dir_parent, b.data.dir_parent);
    EXPECT_EQ(a.data.dir_name_offset, b.data.dir_name_offset);
    EXPECT_EQ(a.data.dir_name_length, b.data.dir_name_length);
    EXPECT_EQ(a.data.file_dir, b.data.file_dir);
    EXPECT_EQ(a.data.file_name_offset, b.data.file_name_offset);
    EXPECT_EQ(a.data.file_name_length, b.data.file_name_length);
    EXPECT_EQ(a.data.file_size, b.data.file_size);
    EXPECT_EQ(a.data.file_mtime, b.data.file_mtime);
    EXPECT_EQ(a.data.names, b.data.names);
    ASSERT_EQ(a.file_count(), b.file_count());
    for (size_t i = 0; i < a.file_count(); ++i) EXPECT_EQ(a.verdict(i), b.verdict(i)) << i;
}

class FileTableFile : public ::testing::Test {
protected:
    const std::string key_ = "0123456789";
    const uint64_t stamp_ = 0xc81420be5d6e9492ull;
    ScratchDir dir_;
};

TEST_F(FileTableFile, ExactSizesAndRoundTrip) {
    const FileTable table("/src", example());
    table.set_verdict(2, FileVerdict::Text);  // learned verdicts are saved too
    const fs::path path = dir_.path("t.zunftab");
    ASSERT_TRUE(save_file_table(table, key_, stamp_, path));
    EXPECT_EQ(fs::file_size(path), 179u);
    const std::string bytes = ScratchDir::read(path);
    EXPECT_EQ(bytes.substr(0, 8), std::string("ZUNFTAB\0", 8));
    EXPECT_EQ(load_le<uint32_t>(bytes.data() + 8), 2u);

    const std::optional<FileTable> loaded = load_file_table(path, key_, stamp_, "/elsewhere");
    ASSERT_TRUE(loaded.has_value());
    expect_same(table, *loaded);
    EXPECT_EQ(loaded->root, fs::path("/elsewhere"));
    EXPECT_EQ(loaded->verdicts_learned(), 0u);
    EXPECT_EQ(loaded->verdict(2), FileVerdict::Text);
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(e.path().filename(), "t.zunftab");  // no temporary left
    }

    FileTableData root_only;
    root_only.dir_parent = {0};
    root_only.dir_name_offset = {0};
    root_only.dir_name_length = {0};
    const FileTable empty("/src", std::move(root_only));
    const fs::path empty_path = dir_.path("e.zunftab");
    ASSERT_TRUE(save_file_table(empty, "k", 1, empty_path));
    EXPECT_EQ(fs::file_size(empty_path), 48u + 1 + 10);
    const std::optional<FileTable> back = load_file_table(empty_path, "k", 1, "/src");
    ASSERT_TRUE(back.has_value());
    expect_same(empty, *back);
}

TEST_F(FileTableFile, RefusalsTable) {
    const FileTable table("/src", example());
    const fs::path good = dir_.path("good.zunftab");
    ASSERT_TRUE(save_file_table(table, key_, stamp_, good));
    const std::string bytes = ScratchDir::read(good);
    ASSERT_EQ(bytes.size(), 179u);

    const auto with_u64 = [&](size_t offset, uint64_t value) {
        std::string b = bytes;
        std::string le;
        append_le<uint64_t>(le, value);
        b.replace(offset, 8, le);
        return b;
    };
    const uint64_t verdicts_at = 48 + 10 + 20 + 3 * (4 + 4 + 2 + 8 + 8);
    std::string bad_verdict = bytes;
    bad_verdict[verdicts_at + 1] = 3;
    std::string bad_magic = bytes;
    bad_magic[0] = 'X';
    std::string bad_version = bytes;
    bad_version[8] = 3;
    std::string bad_name = bytes;
    bad_name[bytes.size() - 1] = '/';
    std::string bad_parent = bytes;
    bad_parent[48 + 10 + 4] = 1;  // folder 1 its own parent
    // Folder 1's two files swapped: a valid table but for its order.
    std::string unsorted = bytes;
    const size_t name_offsets_at = 48 + 10 + 20 + 12;
    std::string swapped;
    append_le<uint32_t>(swapped, 8);
    append_le<uint32_t>(swapped, 14);
    unsorted.replace(name_offsets_at + 4, 8, swapped);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a byte more", bytes + "x"},
        {"a byte less", bytes.substr(0, bytes.size() - 1)},
        {"a header only", bytes.substr(0, 48)},
        {"shorter than a header", bytes.substr(0, 47)},
        {"empty", ""},
        {"no folders", with_u64(24, 0)},
        {"2^32 files", with_u64(32, 1ull << 32)},
        {"2^32 folders", with_u64(24, 1ull << 32)},
        {"2^32 name bytes", with_u64(40, 1ull << 32)},
        {"huge counts", with_u64(32, ~0ull)},
        {"a verdict of 3", bad_verdict},
        {"another magic", bad_magic},
        {"another version", bad_version},
        {"a name holding a slash", bad_name},
        {"a bad parent", bad_parent},
        {"files out of order", unsorted},
    };
    for (const Case& c : cases) {
        const fs::path p = dir_.write("case.zunftab", c.bytes);
        const test_support::AllocationTracker tracker;
        EXPECT_FALSE(load_file_table(p, key_, stamp_, "/src").has_value()) << c.what;
        EXPECT_LT(tracker.largest(), 4096u) << c.what;  // nothing is sized by a hostile count
    }
    EXPECT_FALSE(load_file_table(good, key_, stamp_ + 1, "/src").has_value()) << "another stamp";
    EXPECT_FALSE(load_file_table(good, "0123456788", stamp_, "/src").has_value()) << "a key byte changed";
    EXPECT_FALSE(load_file_table(good, "012345678", stamp_, "/src").has_value()) << "a shorter key";
    EXPECT_FALSE(load_file_table(good, "", stamp_, "/src").has_value()) << "no key";
    EXPECT_FALSE(load_file_table(dir_.path("missing"), key_, stamp_, "/src").has_value());
    EXPECT_FALSE(load_file_table(dir_.path(), key_, stamp_, "/src").has_value()) << "a folder";
    ASSERT_EQ(::mkfifo(dir_.path("fifo.zunftab").c_str(), 0600), 0);
    EXPECT_FALSE(load_file_table(dir_.path("fifo.zunftab"), key_, stamp_, "/src").has_value()) << "a FIFO";
    EXPECT_TRUE(load_file_table(good, key_, stamp_, "/src").has_value());
}

// A cloned project can plant a link under a table's name: the save replaces
// the link and never writes the file it names.
TEST_F(FileTableFile, ALinkAtTheTablePathIsReplacedNeverWrittenThrough) {
    const FileTable table("/src", example());
    const fs::path victim = dir_.write("victim", "precious");
    const fs::path path = dir_.path("t.zunftab");
    fs::create_symlink(victim, path);
    ASSERT_TRUE(save_file_table(table, key_, stamp_, path));
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ScratchDir::read(victim), "precious");
    const std::optional<FileTable> back = load_file_table(path, key_, stamp_, "/src");
    ASSERT_TRUE(back.has_value());
    expect_same(table, *back);
}

TEST_F(FileTableFile, SaveIntoMissingFolderLeavesNothing) {
    const FileTable table("/src", example());
    EXPECT_FALSE(save_file_table(table, key_, stamp_, dir_.path("missing/t.zunftab")));
    EXPECT_FALSE(fs::exists(dir_.path("missing")));
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    // An existing target stays as it was when a save cannot replace it.
    const fs::path target = dir_.write("keep.zunftab", "old");
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
    const bool saved = save_file_table(table, key_, stamp_, target);
    ::chmod(dir_.path().c_str(), 0700);
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(ScratchDir::read(target), "old");
    }
}

TEST_F(FileTableFile, LargeTableWithVerdictChunks) {
    // More files than one 64 KiB verdict chunk, with CJK and emoji names.
    FileTableData d;
    d.dir_parent = {0};
    d.dir_name_offset = {0};
    d.dir_name_length = {0};
    const size_t files = 150'000;
    for (size_t i = 0; i < files; ++i) {
        const std::string name = "\xE6\x96\x87" + std::to_string(100000000 + i) + (i % 7 ? ".c" : "\xF0\x9F\x98\x80");
        d.file_dir.push_back(0);
        d.file_name_offset.push_back(static_cast<uint32_t>(d.names.size()));
        d.file_name_length.push_back(static_cast<uint16_t>(name.size()));
        d.names += name;
        d.file_size.push_back(i * 3);
        d.file_mtime.push_back(static_cast<int64_t>(i) * 1'000'000'007);
        d.file_verdict.push_back(static_cast<uint8_t>(i % 3));
    }
    const uint64_t names = d.names.size();
    const FileTable table("/big", std::move(d));
    const fs::path path = dir_.path("big.zunftab");
    ASSERT_TRUE(save_file_table(table, key_, stamp_, path));
    EXPECT_EQ(fs::file_size(path), detail::file_table_file_size(key_.size(), 1, files, names));
    const std::optional<FileTable> loaded = load_file_table(path, key_, stamp_, "/big");
    ASSERT_TRUE(loaded.has_value());
    expect_same(table, *loaded);
}

}  // namespace
}  // namespace editor
