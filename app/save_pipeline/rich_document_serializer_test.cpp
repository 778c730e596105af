#include "app/save_pipeline/rich_document_serializer.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariantHash>

#include <string>
#include <vector>

#include "echo_dump.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "richtext/document_properties.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

using test_support::echo_entry;
using test_support::EchoEntry;

// The serializer's record as the rich echo plug-in sees it across the ABI.
class RichDocumentSerializerTest : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        echo_ = manager_.load_one(stage_plugin(dir_.path(), ZUN_FIXTURE_RICH_ECHO_PLUGIN));
        testing::internal::GetCapturedStderr();
        ASSERT_NE(echo_, nullptr);
    }
    void TearDown() override { manager_.unload_all(); }

    std::vector<EchoEntry> echo(const RichDocumentSerializer& serializer) {
        EditorBuffer out{};
        EXPECT_EQ(echo_->info->rich_write(&serializer.doc(), &out), EDITOR_OK);
        const std::string dump(reinterpret_cast<const char*>(out.data), out.size);
        out.free(&out);
        std::optional<std::vector<EchoEntry>> entries = test_support::parse_echo_dump(dump);
        EXPECT_TRUE(entries.has_value()) << dump;
        return entries.value_or(std::vector<EchoEntry>{});
    }

    ScratchDir dir_;
    editor::PluginManager manager_;
    const editor::LoadedPlugin* echo_ = nullptr;
};

TEST_F(RichDocumentSerializerTest, ABareDocumentGivesEmptyStringsAndNullArrays) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("just text"));
    const RichDocumentSerializer serializer(document, "epub");
    const EditorRichDocument& doc = serializer.doc();
    const QByteArray html = document.toHtml().toUtf8();

    const std::vector<EchoEntry> expected = {
        {"html", html.toStdString()},
        {"title", ""},
        {"metadata", std::nullopt},
        {"epub_original", std::nullopt},
        {"epub_opf_path", ""},
        {"image_scheme", ""},
        {"images", std::nullopt},
        {"image_count", "0"},
        {"chapters", std::nullopt},
        {"chapter_count", "0"},
        {"target_extension", "epub"},
    };
    EXPECT_EQ(echo(serializer), expected);
    EXPECT_EQ(doc.metadata_size, 0u);
    EXPECT_EQ(doc.epub_original_size, 0u);
    EXPECT_EQ(doc.html_size, static_cast<uint64_t>(html.size()));
    ASSERT_NE(doc.title, nullptr);
    ASSERT_NE(doc.epub_opf_path, nullptr);
    ASSERT_NE(doc.image_scheme, nullptr);
}

TEST_F(RichDocumentSerializerTest, EveryPropertyReachesThePlugin) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Chapter one"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("body text \u00e9"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Untitled chapter"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Глава"));

    const auto mark_chapter = [&](int block, const QString& title) {
        QTextCursor c(document.findBlockByNumber(block));
        QTextBlockFormat format = c.blockFormat();
        format.setProperty(richtext::kChapterTitleProperty, title);
        c.setBlockFormat(format);
    };
    mark_chapter(0, QStringLiteral("One"));
    mark_chapter(2, QString(""));  // an empty title still starts a chapter
    mark_chapter(3, QStringLiteral("Глава 2"));

    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Книга"));
    const QByteArray metadata("meta\0data", 9);
    document.setProperty(richtext::kPropMetadata, metadata);
    document.setProperty(richtext::kPropEpubOriginal, QByteArray("PK\x03\x04zip", 7));
    document.setProperty(richtext::kPropEpubOpfPath, QByteArray("OEBPS/content.opf"));
    document.setProperty(richtext::kPropImageScheme, QStringLiteral("zunimg"));
    QVariantHash fb2_data;
    fb2_data.insert(QStringLiteral("cover.jpg"), QByteArray("\xff\xd8jpeg", 6));
    fb2_data.insert(QStringLiteral("no-mime"), QByteArray("raw"));
    QVariantHash fb2_mime;
    fb2_mime.insert(QStringLiteral("cover.jpg"), QStringLiteral("image/jpeg"));
    QVariantHash epub_data;
    epub_data.insert(QStringLiteral("added.png"), QByteArray("\x89PNG", 4));
    QVariantHash epub_mime;
    epub_mime.insert(QStringLiteral("added.png"), QStringLiteral("image/png"));
    document.setProperty(richtext::kPropFb2BinData, fb2_data);
    document.setProperty(richtext::kPropFb2BinMime, fb2_mime);
    document.setProperty(richtext::kPropEpubNewImages, epub_data);
    document.setProperty(richtext::kPropEpubNewMime, epub_mime);

    const RichDocumentSerializer serializer(document, "fb2");
    const std::vector<EchoEntry> entries = echo(serializer);

    EXPECT_EQ(echo_entry(entries, "html")->value, document.toHtml().toUtf8().toStdString());
    EXPECT_EQ(echo_entry(entries, "title")->value, "Книга");
    EXPECT_EQ(echo_entry(entries, "metadata")->value, metadata.toStdString());
    EXPECT_EQ(echo_entry(entries, "epub_original")->value, std::string("PK\x03\x04zip", 7));
    EXPECT_EQ(echo_entry(entries, "epub_opf_path")->value, "OEBPS/content.opf");
    EXPECT_EQ(echo_entry(entries, "image_scheme")->value, "zunimg");
    EXPECT_EQ(echo_entry(entries, "target_extension")->value, "fb2");

    // Images: the FB2 ones first (in the hash's own order), then EPUB's.
    ASSERT_EQ(echo_entry(entries, "image_count")->value, "3");
    std::vector<std::string> names;
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = *echo_entry(entries, "image.name", i)->value;
        const std::string mime = *echo_entry(entries, "image.mime", i)->value;
        const std::string data = *echo_entry(entries, "image.data", i)->value;
        names.push_back(name);
        if (name == "cover.jpg") {
            EXPECT_EQ(mime, "image/jpeg");
            EXPECT_EQ(data, std::string("\xff\xd8jpeg", 6));
        } else if (name == "no-mime") {
            EXPECT_EQ(mime, "");
            EXPECT_EQ(data, "raw");
        } else {
            EXPECT_EQ(name, "added.png");
            EXPECT_EQ(mime, "image/png");
            EXPECT_EQ(data, "\x89PNG");
        }
    }
    EXPECT_EQ(names[2], "added.png");

    ASSERT_EQ(echo_entry(entries, "chapter_count")->value, "3");
    const std::vector<std::pair<std::string, std::string>> chapters = {{"0", "One"}, {"2", ""}, {"3", "Глава 2"}};
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(echo_entry(entries, "chapter.block", i)->value, chapters[i].first);
        EXPECT_EQ(echo_entry(entries, "chapter.title", i)->value, chapters[i].second);
    }
}

}  // namespace
}  // namespace zun_app
