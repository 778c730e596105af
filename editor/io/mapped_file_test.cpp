#include "editor/io/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "scratch_dir.h"

namespace {

TEST(MappedFile, MapsTheWholeFile) {
    ScratchDir dir;
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    auto mapped = editor::MappedFile::open(dir.write("f", bytes));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->size(), bytes.size());
    EXPECT_EQ(mapped->view(), bytes);
}

TEST(MappedFile, EmptyFileIsAnEmptyMapping) {
    ScratchDir dir;
    auto mapped = editor::MappedFile::open(dir.write("empty", ""));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->data(), nullptr);
    EXPECT_EQ(mapped->size(), 0u);
    EXPECT_TRUE(mapped->empty());
}

TEST(MappedFile, RefusesWhatIsNotARegularFileAtOnce) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.path("missing"), "cannot open: No such file or directory"},
        {dir.path(), "not a regular file"},
        {dir.path("fifo"), "not a regular file"},  // must not wait for a writer
        {"/dev/null", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(editor::MappedFile::open(c.path, &error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(error, c.reason);
    }
}

TEST(MappedFile, MovesOwnership) {
    ScratchDir dir;
    auto a = editor::MappedFile::open(dir.write("a", "alpha"));
    auto b = editor::MappedFile::open(dir.write("b", "beta"));
    ASSERT_TRUE(a && b);
    editor::MappedFile moved(std::move(*a));
    EXPECT_EQ(moved.view(), "alpha");
    EXPECT_EQ(a->data(), nullptr);
    EXPECT_EQ(a->size(), 0u);
    moved = std::move(*b);  // unmaps "alpha" first
    EXPECT_EQ(moved.view(), "beta");
    EXPECT_EQ(b->size(), 0u);
    moved.unmap();
    EXPECT_EQ(moved.data(), nullptr);
    EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
