// The output rule of every format plug-in entry, as one table: a null output
// is refused before anything is written, an empty input still gets a
// one-byte allocation, a second free does nothing and the record reads zero
// after the first, and an allocation that fails at any point gives
// EDITOR_ERR_NO_MEMORY with nothing left allocated (LeakSanitizer checks the
// last part at exit).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocation_failures.h"
#include "csv_codec.h"
#include "markdown_codec.h"
#include "plugin_alloc.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "rich_result_fill.h"

namespace {

template <class Record>
bool all_zero(const Record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

const std::string kText = "\xEF\xBB\xBFимя,город\r\n\"東京, 😀\",שלום\r\n";

struct BufferEntry {
    const char* name;
    std::function<int(const std::string&, EditorBuffer*)> call;
};

std::vector<BufferEntry> buffer_entries() {
    const EditorPluginInfo& csv = csv_codec::descriptor();
    const EditorPluginInfo& md = markdown_codec::descriptor();
    const auto reader = [](auto read) {
        return [read](const std::string& s, EditorBuffer* out) {
            return read(reinterpret_cast<const unsigned char*>(s.data()), s.size(), out);
        };
    };
    const auto writer = [](auto write) {
        return [write](const std::string& s, EditorBuffer* out) { return write(s.data(), s.size(), out); };
    };
    return {{"read_csv", reader(csv.read)}, {"write_csv", writer(csv.write)},
            {"read_md", reader(md.read)},   {"write_md", writer(md.write)}};
}

TEST(FormatPluginAllocationTest, BufferEntriesFollowTheOutputRule) {
    for (const BufferEntry& entry : buffer_entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.call(kText, nullptr), EDITOR_ERR_INVALID);

        EditorBuffer empty{};
        ASSERT_EQ(entry.call(std::string(), &empty), EDITOR_OK);
        EXPECT_NE(empty.data, nullptr);
        EXPECT_EQ(empty.size, 0u);
        EXPECT_EQ(empty.capacity, 1u);
        ASSERT_NE(empty.free, nullptr);
        empty.free(&empty);
        EXPECT_TRUE(all_zero(empty));

        EditorBuffer full{};
        ASSERT_EQ(entry.call(kText, &full), EDITOR_OK);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data), full.size), kText);
        EXPECT_EQ(full.capacity, kText.size());
        void (*release)(EditorBuffer*) = full.free;
        release(&full);
        EXPECT_TRUE(all_zero(full));
        release(&full);  // a second time: nothing to release
        EXPECT_TRUE(all_zero(full));
        release(nullptr);

        // Whatever the host left in the record is overwritten.
        EditorBuffer stale;
        std::memset(&stale, 0xAB, sizeof stale);
        ASSERT_EQ(entry.call("x", &stale), EDITOR_OK);
        EXPECT_EQ(stale.size, 1u);
        stale.free(&stale);
    }
}

using zun_plugin::fail_each_allocation;

TEST(FormatPluginAllocationTest, AFailingAllocationGivesNoMemoryAndLeavesNothing) {
    for (const BufferEntry& entry : buffer_entries()) {
        SCOPED_TRACE(entry.name);
        EditorBuffer out{};
        fail_each_allocation([&] { return entry.call(kText, &out); }, [&] { return all_zero(out); },
                             [&] { out.free(&out); });
    }
    {
        SCOPED_TRACE("csv_tokenize");
        std::string text;
        while (text.size() < 200'000) text += "a,b,\"c\nd\",Ж\r\n";  // enough spans to grow the array
        EditorTokenSpan* spans = nullptr;
        size_t count = 0;
        fail_each_allocation(
            [&] { return csv_codec::csv_tokenize(nullptr, text.data(), text.size(), 0, nullptr, nullptr, &spans, &count); },
            [&] { return spans == nullptr && count == 0; }, [&] { csv_codec::csv_syntax_free_spans(spans); });
    }
    {
        SCOPED_TRACE("rich result");
        const std::string png = "\x89PNG\r\n\x1a\n";
        zun_plugin::RichResultParts parts;
        parts.kind = EDITOR_RICH_KIND_HTML;
        parts.text = "<p>Глава</p><p>第二章</p>";
        parts.format_key = "epub";
        parts.images = {{"OEBPS/images/a.png", "image/png", png}, {"b.png", "", png}};
        parts.chapters = {{0, "OEBPS/ch1.xhtml"}, {20, "OEBPS/ch2.xhtml"}};
        parts.metadata = "<metadata/>";
        parts.source = "PK\x03\x04";
        parts.package_path = "OEBPS/content.opf";
        EditorRichResult out{};
        fail_each_allocation([&] { return zun_plugin::fill_rich_result(parts, &out); }, [&] { return all_zero(out); },
                             [&] { out.free_result(&out); });
    }
    {
        SCOPED_TRACE("image result");
        const std::vector<unsigned char> pixels(3 * 2 * 4, 0x7f);
        EditorImageResult out{};
        fail_each_allocation([&] { return zun_plugin::fill_image_result(3, 2, pixels.data(), 3, 2, "PNG", &out); },
                             [&] { return all_zero(out); }, [&] { out.free_image(&out); });
    }
}

TEST(FormatPluginAllocationTest, RichAndImageResultsFollowTheOutputRule) {
    zun_plugin::RichResultParts parts;
    EXPECT_EQ(zun_plugin::fill_rich_result(parts, nullptr), EDITOR_ERR_INVALID);

    EditorRichResult empty{};
    ASSERT_EQ(zun_plugin::fill_rich_result(parts, &empty), EDITOR_OK);
    EXPECT_NE(empty.text, nullptr);
    EXPECT_EQ(empty.text_len, 0u);
    EXPECT_EQ(empty.images, nullptr);
    EXPECT_EQ(empty.image_count, 0u);
    EXPECT_EQ(empty.chapters, nullptr);
    EXPECT_EQ(empty.chapter_count, 0u);
    EXPECT_EQ(empty.metadata, nullptr);
    void (*release)(EditorRichResult*) = empty.free_result;
    release(&empty);
    EXPECT_TRUE(all_zero(empty));
    release(&empty);
    EXPECT_TRUE(all_zero(empty));

    parts.text = "<p>x</p>";
    parts.images = {{"cover", "image/jpeg", std::string_view()}};
    parts.chapters = {{3, "第一章"}};
    EditorRichResult full{};
    ASSERT_EQ(zun_plugin::fill_rich_result(parts, &full), EDITOR_OK);
    ASSERT_EQ(full.image_count, 1u);
    EXPECT_STREQ(full.images[0].name, "cover");
    EXPECT_NE(full.images[0].data, nullptr);  // never null, even for no bytes
    EXPECT_STREQ(full.chapters[0].title, "第一章");
    full.free_result(&full);
    EXPECT_TRUE(all_zero(full));

    EditorImageResult image{};
    EXPECT_EQ(zun_plugin::fill_image_result(1, 1, nullptr, 1, 1, "PNG", nullptr), EDITOR_ERR_INVALID);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    ASSERT_EQ(zun_plugin::fill_image_result(1, 1, pixel, 640, 480, "PNG", &image), EDITOR_OK);
    EXPECT_EQ(image.stride, 4u);
    EXPECT_EQ(image.pixels_size, 4u);
    EXPECT_STREQ(image.format, "PNG");
    void (*release_image)(EditorImageResult*) = image.free_image;
    release_image(&image);
    EXPECT_TRUE(all_zero(image));
    release_image(&image);
    EXPECT_TRUE(all_zero(image));
}

TEST(FormatPluginAllocationTest, ARichTextAboveTheSignedLimitIsRefusedBeforeCopying) {
    // A length past the limit is refused without reading the bytes, so a
    // pointer to one byte stands for the whole text.
    const char byte = 'x';
    zun_plugin::RichResultParts parts;
    parts.text = std::string_view(&byte, zun_plugin::kMaxRichText + 1);
    EditorRichResult out;
    std::memset(&out, 0xCD, sizeof out);
    zun_plugin::reset_allocation_count();
    EXPECT_EQ(zun_plugin::fill_rich_result(parts, &out), EDITOR_ERR_INVALID);
    EXPECT_EQ(zun_plugin::allocations_made(), 0u);
    EXPECT_TRUE(all_zero(out));
}

TEST(FormatPluginAllocationTest, TheGuardTurnsExceptionsIntoCodes) {
    EXPECT_EQ(zun_plugin::guarded([]() -> int { throw std::bad_alloc(); }), EDITOR_ERR_NO_MEMORY);
    EXPECT_EQ(zun_plugin::guarded([]() -> int { throw std::runtime_error("x"); }), EDITOR_ERR_FAILED);
    EXPECT_EQ(zun_plugin::guarded([]() -> int { throw 7; }), EDITOR_ERR_FAILED);
    EXPECT_EQ(zun_plugin::guarded([] { return EDITOR_OK; }), EDITOR_OK);
}

}  // namespace
