#include "editor/plugins/plugin_read.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using encoding::TextEncoding;

class PluginReadTest : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        reader_ = manager_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_READER_PLUGIN));
        sdk_ = manager_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_SDK_EXAMPLE_PLUGIN));
        valid_ = manager_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_VALID_PLUGIN));
        testing::internal::GetCapturedStderr();
        ASSERT_NE(reader_, nullptr);
        ASSERT_NE(sdk_, nullptr);
        ASSERT_NE(valid_, nullptr);
        free_count_ = reinterpret_cast<int (*)()>(::dlsym(reader_->handle, "fixture_free_count"));
        ASSERT_NE(free_count_, nullptr);
    }
    void TearDown() override { manager_.unload_all(); }

    ScratchDir dir_;
    PluginManager manager_;
    const LoadedPlugin* reader_ = nullptr;
    const LoadedPlugin* sdk_ = nullptr;
    const LoadedPlugin* valid_ = nullptr;
    int (*free_count_)() = nullptr;
};

TEST_F(PluginReadTest, OutcomesAndTheBufferIsReleasedOnceWheneverThePluginRan) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no such file
        std::optional<TextEncoding> forced;
        std::optional<std::string> text;   // expected text, or nothing for a failure
        PluginReadError error;
        TextEncoding encoding;
        int frees;
    };
    const std::vector<Case> cases = {
        {"csv", "a,b\n1,2\n", std::nullopt, "a,b\n1,2\n", {}, TextEncoding::Utf8, 1},
        {"empty", "", std::nullopt, "", {}, TextEncoding::Utf8, 1},
        {"utf16", std::string("\xFF\xFEh\0i\0", 6), std::nullopt, "hi", {}, TextEncoding::Utf16Le, 1},
        {"cp1251", "\xCF\xF0\xE8", TextEncoding::Windows1251, "\xD0\x9F\xD1\x80\xD0\xB8", {}, TextEncoding::Windows1251, 1},
        {"no data", "NODATA", std::nullopt, std::nullopt, PluginReadError::PluginFailed, {}, 1},
        {"failure", "FAIL after allocating", std::nullopt, std::nullopt, PluginReadError::PluginFailed, {}, 1},
        {"odd utf16", "\xFF\xFE" "a", TextEncoding::Utf16Le, std::nullopt, PluginReadError::CannotDecode, {}, 0},
        {"missing", std::nullopt, std::nullopt, std::nullopt, PluginReadError::CannotRead, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = c.bytes ? dir_.write(std::string(c.name) + ".csv", *c.bytes) : dir_.path("missing.csv");
        const int before = free_count_();
        PluginReadResult result = read_via_plugin(*reader_, file, c.forced);
        EXPECT_EQ(free_count_() - before, c.frees);
        if (c.text) {
            ASSERT_TRUE(result) << result.reason;
            EXPECT_EQ(result.text->text, *c.text);
            EXPECT_EQ(result.text->encoding, c.encoding);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error, c.error);
            EXPECT_FALSE(result.reason.empty());
        }
    }
}

TEST_F(PluginReadTest, PluginWithoutReadEntryFails) {
    PluginReadResult result = read_via_plugin(*valid_, dir_.write("a.csv", "x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error, PluginReadError::PluginFailed);
    EXPECT_FALSE(read_via_plugin(LoadedPlugin{}, dir_.write("b.csv", "x")));
}

TEST_F(PluginReadTest, FilesAboveTheLimitAreRefusedUnread) {
    fs::path file = dir_.path("huge.csv");
    {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kPluginReadLimit + 1)), 0);  // sparse
        ::close(fd);
    }
    const int before = free_count_();
    PluginReadResult result = read_via_plugin(*reader_, file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error, PluginReadError::TooLarge);
    EXPECT_NE(result.reason.find("64 MiB"), std::string::npos) << result.reason;
    EXPECT_EQ(free_count_(), before);
}

TEST_F(PluginReadTest, FifoIsRefusedWithoutBlocking) {
    fs::path fifo = dir_.path("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PluginReadResult result = read_via_plugin(*reader_, fifo);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error, PluginReadError::CannotRead);
    EXPECT_EQ(result.reason, "not a regular file");
}

TEST_F(PluginReadTest, SdkTemplateReadsThroughTheHost) {
    EXPECT_EQ(manager_.find_format_reader("ROT13"), sdk_);
    EXPECT_EQ(manager_.find_format_writer("rot13"), sdk_);
    PluginReadResult result = read_via_plugin(*sdk_, dir_.write("note.rot13", "Uryyb, Jbeyq!\n"));
    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(result.text->text, "Hello, World!\n");

    EditorBuffer out{};
    const std::string text = "Hello";
    ASSERT_EQ(sdk_->info->write(text.data(), text.size(), &out), EDITOR_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data), out.size), "Uryyb");
    ASSERT_NE(out.free, nullptr);
    out.free(&out);
    EXPECT_EQ(out.data, nullptr);
}

}  // namespace
}  // namespace editor
