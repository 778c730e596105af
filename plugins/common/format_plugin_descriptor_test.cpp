// The descriptors of the seven format plug-ins, every field of each, read
// through the real plug-in manager from the build's plug-in folder. A row
// whose plug-in this tree does not build yet is skipped; every field a row
// does not name must be zero.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/plugins/plugin_manager.h"

namespace {

namespace fs = std::filesystem;

using List = std::vector<std::string>;

struct Row {
    const char* file;
    const char* id;
    const char* name;
    const char* version;
    const char* author;  // null when unset
    const char* description;
    uint32_t capabilities;
    List supported;
    List syntax;
    List rich;
    List image;
    std::vector<size_t> entries;  // offsets of the function fields that are set
    uint32_t rich_features;
    uint32_t paragraph_styles;
    const char* format_key;  // null when unset
};

#define ENTRY(field) offsetof(EditorPluginInfo, field)

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"ebook_codec", "com.editor.format.epub", "EPUB", "1.0.0", nullptr, "EPUB reader/writer", 0x180, {}, {},
         {"epub"}, {}, {ENTRY(rich_read), ENTRY(rich_write)}, 0, 3, "epub"},
        {"fictionbook_codec", "com.editor.format.fb2", "FB2", "1.0.0", nullptr, "FictionBook 2 reader/writer", 0x180,
         {}, {}, {"fb2"}, {}, {ENTRY(rich_read), ENTRY(rich_write)}, 0x80000000u, 1, "fb2"},
        {"rtf_codec", "com.editor.format.rtf", "RTF", "1.0.0", nullptr, "Rich Text Format reader/writer", 0x2180, {},
         {}, {"rtf"}, {}, {ENTRY(rich_read), ENTRY(rich_write), ENTRY(recovery_diff), ENTRY(recovery_apply)}, 0, 1,
         "rtf"},
        {"pdf_text_codec", "com.editor.format.pdftext", "PDF Text", "1.0.0", nullptr,
         "PDF text-extract reader / PDF export writer", 0x180, {}, {}, {"pdf"}, {},
         {ENTRY(rich_read), ENTRY(rich_write)}, 0, 0, nullptr},
        {"csv_codec", "com.editor.format.csv", "CSV / TSV", "1.0.0", "editor",
         "CSV and TSV reader/writer with row/column highlighting.", 0x7, {"csv", "tsv"}, {"csv", "tsv"}, {}, {},
         {ENTRY(read), ENTRY(write), ENTRY(syntax_create), ENTRY(syntax_destroy), ENTRY(tokenize), ENTRY(free_spans)},
         0, 0, nullptr},
        {"image_codec", "com.editor.format.image", "Images", "1.0.0", nullptr,
         "Decodes raster and SVG images for the image viewer tab", 0x1000, {}, {}, {},
         {"png", "jpg", "jpeg", "webp", "bmp", "gif", "svg", "ico", "tif", "tiff"}, {ENTRY(image_read)}, 0, 0, nullptr},
        {"markdown_codec", "com.editor.format.md", "Markdown", "1.1.0", "editor", "Markdown reader/writer.", 0x3,
         {"md", "markdown", "mdown"}, {}, {}, {}, {ENTRY(read), ENTRY(write)}, 0, 0, nullptr},
    };
    return table;
}

List list_of(const char* const* list) {
    List items;
    for (; list && *list; ++list) items.emplace_back(*list);
    return items;
}

std::string text_of(const char* text) { return text ? std::string(text) : std::string("(null)"); }

template <class Field>
void clear(EditorPluginInfo& info, Field EditorPluginInfo::*field) {
    info.*field = Field{};
}

fs::path plugin_file(const Row& row) { return fs::path(ZUN_PLUGIN_DIR) / (std::string(row.file) + ".so"); }

class FormatPluginDescriptorTest : public testing::TestWithParam<size_t> {};

TEST_P(FormatPluginDescriptorTest, EveryFieldIsTheFormatsOwn) {
    const Row& row = rows()[GetParam()];
    const fs::path file = plugin_file(row);
    if (!fs::exists(file)) GTEST_SKIP() << row.file << " is not built in this tree";
    editor::PluginManager manager;
    testing::internal::CaptureStderr();
    const editor::LoadedPlugin* plugin = manager.load_one(file);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(plugin, nullptr);
    const EditorPluginInfo& info = *plugin->info;

    EXPECT_EQ(info.api_version, static_cast<uint32_t>(EDITOR_PLUGIN_API_VERSION));
    EXPECT_EQ(text_of(info.id), row.id);
    EXPECT_EQ(text_of(info.name), row.name);
    EXPECT_EQ(text_of(info.version), row.version);
    EXPECT_EQ(text_of(info.author), text_of(row.author));
    EXPECT_EQ(text_of(info.description), row.description);
    EXPECT_EQ(info.capabilities, row.capabilities);
    EXPECT_EQ(list_of(info.supported_extensions), row.supported);
    EXPECT_EQ(list_of(info.syntax_languages), row.syntax);
    EXPECT_EQ(list_of(info.rich_extensions), row.rich);
    EXPECT_EQ(list_of(info.image_extensions), row.image);
    EXPECT_EQ(info.rich_features, row.rich_features);
    EXPECT_EQ(info.paragraph_styles, row.paragraph_styles);
    EXPECT_EQ(text_of(info.format_key), text_of(row.format_key));

    // With the named fields cleared, nothing else is set: no initialize, no
    // shutdown, no entry of another kind.
    EditorPluginInfo rest = info;
    for (size_t offset : row.entries) {
        void* entry = nullptr;
        std::memcpy(&entry, reinterpret_cast<const char*>(&info) + offset, sizeof entry);
        EXPECT_NE(entry, nullptr) << "entry at offset " << offset;
        std::memset(reinterpret_cast<char*>(&rest) + offset, 0, sizeof entry);
    }
    clear(rest, &EditorPluginInfo::api_version);
    clear(rest, &EditorPluginInfo::id);
    clear(rest, &EditorPluginInfo::name);
    clear(rest, &EditorPluginInfo::version);
    clear(rest, &EditorPluginInfo::author);
    clear(rest, &EditorPluginInfo::description);
    clear(rest, &EditorPluginInfo::capabilities);
    clear(rest, &EditorPluginInfo::supported_extensions);
    clear(rest, &EditorPluginInfo::syntax_languages);
    clear(rest, &EditorPluginInfo::rich_extensions);
    clear(rest, &EditorPluginInfo::image_extensions);
    clear(rest, &EditorPluginInfo::rich_features);
    clear(rest, &EditorPluginInfo::paragraph_styles);
    clear(rest, &EditorPluginInfo::format_key);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rest);
    for (size_t i = 0; i < sizeof rest; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i << " of the descriptor";

    // The entry point hands out the one static descriptor on every call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto* reg = reinterpret_cast<EditorPluginRegisterFn>(::dlsym(handle, EDITOR_PLUGIN_REGISTER_SYMBOL));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg(), &info);
    EXPECT_EQ(reg(), reg());
    EXPECT_EQ(reg()->supported_extensions, info.supported_extensions);
    ::dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(SevenFormats, FormatPluginDescriptorTest, testing::Range(size_t{0}, size_t{7}),
                         [](const testing::TestParamInfo<size_t>& param) { return std::string(rows()[param.param].file); });

TEST(FormatPluginFinderTest, TheHostFindsBothPlugInsByExtensionAndLanguage) {
    editor::PluginManager manager;
    testing::internal::CaptureStderr();
    ASSERT_NE(manager.load_one(fs::path(ZUN_PLUGIN_DIR) / "csv_codec.so"), nullptr);
    ASSERT_NE(manager.load_one(fs::path(ZUN_PLUGIN_DIR) / "markdown_codec.so"), nullptr);
    testing::internal::GetCapturedStderr();
    const auto id = [](const editor::LoadedPlugin* plugin) {
        return plugin ? std::string(editor::plugin_id(*plugin)) : std::string("(none)");
    };
    for (const char* ext : {"csv", "TSV", "Csv"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(id(manager.find_format_reader(ext)), "com.editor.format.csv");
        EXPECT_EQ(id(manager.find_format_writer(ext)), "com.editor.format.csv");
        EXPECT_EQ(id(manager.find_syntax_highlighter(ext)), "com.editor.format.csv");
    }
    for (const char* ext : {"md", "markdown", "mdown", "MD"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(id(manager.find_format_reader(ext)), "com.editor.format.md");
        EXPECT_EQ(id(manager.find_format_writer(ext)), "com.editor.format.md");
    }
    EXPECT_EQ(manager.find_syntax_highlighter("md"), nullptr);
    EXPECT_EQ(manager.find_rich_reader("csv"), nullptr);
}

}  // namespace
