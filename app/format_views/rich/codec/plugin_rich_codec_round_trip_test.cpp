// The shipped rich-format plug-ins behind the host's codec: a book read by
// the real plug-in into the host's document, serialized as the save
// pipeline does, rebuilt and written by the plug-in, and read again. One row
// per format key; a row whose plug-in this tree does not build is skipped.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/save_pipeline/rich_document_serializer.h"
#include "book_script.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "richtext/document_properties.h"
#include "richtext/reconstruct_document.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

QByteArray png(QColor color) { return zun_test::encoded_picture(zun_test::solid_picture(4, 4, color), "PNG"); }

QByteArray fb2_book() {
    QStringEncoder cp1251("windows-1251");
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook "
           "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">" +
           cp1251(QStringLiteral(
               "<description><title-info><book-title>Война и мир</book-title><coverpage>"
               "<image l:href=\"#cover\"/></coverpage></title-info></description><body><section><title><p>Том 1"
               "</p></title><p>Текст <emphasis>и</emphasis> <image l:href=\"#pic\"/></p><cite><p>Цитата</p></cite>"
               "</section></body>")) +
           "<binary id=\"cover\" content-type=\"image/png\">" + png(Qt::blue).toBase64() +
           "</binary><binary id=\"pic\" content-type=\"image/png\">" + png(Qt::red).toBase64() +
           "</binary></FictionBook>";
}

QByteArray file_bytes(const char* path) {
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Row {
    const char* plugin;  // file in the plug-in folder, without ".so"
    const char* extension;
    QByteArray book;
    // The round-trip properties the host's read leaves on the document.
    bool metadata;
    bool archive;       // "epub.original" and "epub.opf_path"
    bool binaries;      // "fb2.binData" and "fb2.binMime"
};

// A property as the rebuild must find it: a hash the host left empty may be
// missing from the rebuilt document, which holds no pictures either then.
QVariant comparable(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantHash && value.toHash().isEmpty()) return {};
    return value;
}

std::vector<Row> rows() {
    return {
        // EPUB 3 with its package at the root; EPUB 2 whose metadata has a
        // prefix, which the reader does not return.
        {"ebook_codec", "epub",
         file_bytes("/usr/share/doc/ubuntu-packaging-guide-epub/ubuntu-packaging-guide.epub"), true, true, false},
        {"ebook_codec", "epub", file_bytes("/usr/share/doc/live-manual/epub/live-manual.en.epub"), false, true, false},
        {"fictionbook_codec", "fb2", fb2_book(), true, false, true},
        {"rtf_codec", "rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0 \\uc1 Hello \\u1055?\\u1088?\\u1080? "
                             "{\\b bold}\\par Second\\par}",
         false, false, true},  // the host keeps the bytes of every picture of a format but EPUB: none here
    };
}

// The document's text without its empty lines: the books' own white space
// between blocks reads as empty paragraphs the first time only.
std::string text_of(const QTextDocument& document) {
    QStringList lines = document.toPlainText().split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines.join(QLatin1Char('\n')).toStdString();
}

QStringList chapter_titles(const QTextDocument& document) {
    QStringList titles;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QVariant title = block.blockFormat().property(richtext::kChapterTitleProperty);
        if (title.isValid()) titles << title.toString();
    }
    return titles;
}

// Every picture the text shows, by name, and whether the document holds it.
QStringList pictures(const QTextDocument& document) {
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            const QImage image =
                qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(name, QUrl::TolerantMode)));
            names << name + (image.isNull() ? QStringLiteral(" (missing)") : QString());
        }
    }
    return names;
}

TEST(PluginRichCodecRoundTrip, ReadSerializeWriteRead) {
    ScratchDir dir;
    editor::PluginManager manager;
    std::map<std::string, const editor::LoadedPlugin*> loaded;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.extension);
        const fs::path built = fs::path(ZUN_PLUGIN_DIR) / (std::string(row.plugin) + ".so");
        if (!fs::exists(built)) {
            std::printf("skipped: %s is not built in this tree\n", row.plugin);
            continue;
        }
        if (row.book.isEmpty()) {
            std::printf("skipped: no %s book on this machine\n", row.extension);
            continue;
        }
        const editor::LoadedPlugin*& plugin = loaded[row.plugin];
        if (!plugin) {
            fs::copy_file(fs::path(ZUN_PLUGIN_DIR) / (std::string(row.plugin) + ".json"),
                          dir.path(std::string(row.plugin) + ".json"));
            plugin = manager.load_one(stage_plugin(dir.path(), built));
        }
        ASSERT_NE(plugin, nullptr);
        const zun_app::PluginRichCodec codec(plugin, QString::fromLatin1(row.extension));

        QTextDocument first;
        ASSERT_TRUE(codec.read(row.book, first)) << codec.last_error().toStdString();
        EXPECT_FALSE(first.toPlainText().trimmed().isEmpty());
        EXPECT_EQ(first.property(richtext::kPropMetadata).isValid(), row.metadata);
        EXPECT_EQ(first.property(richtext::kPropEpubOriginal).isValid(), row.archive);
        EXPECT_EQ(first.property(richtext::kPropEpubOpfPath).isValid(), row.archive);
        EXPECT_EQ(first.property(richtext::kPropFb2BinData).isValid(), row.binaries);
        EXPECT_EQ(first.property(richtext::kPropFb2BinMime).isValid(), row.binaries);
        EXPECT_EQ(first.property(richtext::kPropImageScheme).toString(), QString::fromLatin1(row.extension));
        for (const QString& picture : pictures(first)) EXPECT_FALSE(picture.endsWith("(missing)")) << picture.toStdString();

        const zun_app::RichDocumentSerializer record(first, row.extension);

        // The plug-in's rebuild of the record finds every property the host
        // left, with the same value.
        QTextDocument rebuilt;
        richtext::reconstruct_document(record.doc(), rebuilt);
        for (const char* property : {richtext::kPropMetadata, richtext::kPropEpubOriginal, richtext::kPropEpubOpfPath,
                                     richtext::kPropFb2BinData, richtext::kPropFb2BinMime}) {
            SCOPED_TRACE(property);
            EXPECT_EQ(comparable(rebuilt.property(property)), comparable(first.property(property)));
        }
        EXPECT_EQ(chapter_titles(rebuilt), chapter_titles(first));
        EXPECT_EQ(rebuilt.toPlainText().toStdString(), first.toPlainText().toStdString());

        EditorBuffer out{};
        ASSERT_EQ(plugin->info->rich_write(&record.doc(), &out), EDITOR_OK);
        const QByteArray written(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
        out.free(&out);

        QTextDocument second;
        ASSERT_TRUE(codec.read(written, second)) << codec.last_error().toStdString();
        EXPECT_EQ(text_of(second), text_of(first));
        EXPECT_EQ(chapter_titles(second), chapter_titles(first));
        EXPECT_EQ(pictures(second), pictures(first));
        EXPECT_EQ(second.property(richtext::kPropMetadata), first.property(richtext::kPropMetadata));
        EXPECT_EQ(second.property(richtext::kPropEpubOpfPath), first.property(richtext::kPropEpubOpfPath));
        EXPECT_EQ(second.property(richtext::kPropFb2BinData), first.property(richtext::kPropFb2BinData));
        EXPECT_EQ(second.property(richtext::kPropFb2BinMime), first.property(richtext::kPropFb2BinMime));
    }
}

}  // namespace
