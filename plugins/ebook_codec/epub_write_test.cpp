// Writing books: the rewrite of a book that was read, the new book, the
// rebuilt document and the zip container under both.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <zip.h>

#include "archive_oracles.h"
#include "book_fixture.h"
#include "ebook_codec.h"
#include "richtext/document_properties.h"
#include "richtext/reconstruct_document.h"
#include "richtext/zip_archive.h"

namespace {

using namespace book_fixture;

struct Doc {
    std::string html;
    std::string title;
    QByteArray original;
    std::string package_path;
    QByteArray metadata;
    std::string scheme = "epub";
    std::vector<std::pair<std::string, std::string>> chapters;  // block number as text, title
    std::vector<std::tuple<std::string, std::string, QByteArray>> images;
};

// The record as the host lends it to a write.
int write(const Doc& d, QByteArray* bytes) {
    std::vector<EditorRichChapterW> chapters;
    for (const auto& [block, title] : d.chapters) chapters.push_back({std::stoll(block), title.c_str()});
    std::vector<EditorRichImage> images;
    for (const auto& [name, mime, data] : d.images)
        images.push_back({name.c_str(), mime.c_str(), reinterpret_cast<const unsigned char*>(data.constData()),
                          uint64_t(data.size())});
    EditorRichDocument doc{};
    doc.html = d.html.c_str();
    doc.html_size = d.html.size();
    doc.title = d.title.c_str();
    doc.metadata = d.metadata.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(d.metadata.constData());
    doc.metadata_size = uint64_t(d.metadata.size());
    doc.epub_original = d.original.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(d.original.constData());
    doc.epub_original_size = uint64_t(d.original.size());
    doc.epub_opf_path = d.package_path.c_str();
    doc.image_scheme = d.scheme.c_str();
    doc.images = images.empty() ? nullptr : images.data();
    doc.image_count = images.size();
    doc.chapters = chapters.empty() ? nullptr : chapters.data();
    doc.chapter_count = chapters.size();
    doc.target_extension = "epub";
    EditorBuffer out;
    const int code = ebook_codec::epub_rich_write(&doc, &out);
    if (code == EDITOR_OK) {
        *bytes = QByteArray(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
        out.free(&out);
        check_archive_with_outside_tools(*bytes);
    }
    return code;
}

std::map<QString, QByteArray> entries_of(const QByteArray& archive) {
    std::map<QString, QByteArray> entries;
    for (const auto& entry : richtext::zip_read_all(archive)) entries[entry.name] = entry.data;
    return entries;
}

QString body_of(const QByteArray& xhtml) {
    const QString text = QString::fromUtf8(xhtml);
    const qsizetype open = text.indexOf(QLatin1String("<body"));
    const qsizetype gt = text.indexOf(QLatin1Char('>'), open);
    return text.mid(gt + 1, text.lastIndexOf(QLatin1String("</body>")) - gt - 1);
}

QString plain(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

const QByteArray kMeta = "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Old</dc:title></metadata>";

QByteArray source_book() {
    return make_zip({{"mimetype", "application/epub+zip"},
                     {"META-INF/container.xml", container("OEBPS/content.opf")},
                     {"OEBPS/content.opf", package(QString::fromUtf8(kMeta),
                                                   item("c1", "text/ch1.xhtml") + item("c2", "text/ch2.xhtml") +
                                                       item("css", "style.css", "text/css") +
                                                       item("p", "images/p.png", "image/png"),
                                                   {"c1", "c2"})},
                     {"OEBPS/style.css", "body { color: #333; }\r\n"},
                     {"OEBPS/text/ch1.xhtml", chapter("<p>old one</p>")},
                     {"OEBPS/text/ch2.xhtml", chapter("<p>old two</p>")},
                     {"OEBPS/images/p.png", png(Qt::blue)},
                     {"OEBPS/fonts/big.bin", QByteArray(300000, 'f')}});
}

TEST(EpubWrite, RewriteChangesOnlyBodiesMetadataAndAddedImages) {
    const QByteArray source = source_book();
    const QByteArray inserted = png(Qt::green);
    const struct {
        const char* what;
        std::string html;
        std::vector<std::pair<std::string, std::string>> chapters;
        int code;
        QString one;  // plain text of chapter one's new body; null: unchanged
        QString two;
    } cases[] = {
        {"both chapters edited, Cyrillic and Hebrew", "<p>новый</p><p>שני</p>",
         {{"0", "OEBPS/text/ch1.xhtml"}, {"1", "OEBPS/text/ch2.xhtml"}}, EDITOR_OK, "новый", "שני"},
        {"text before the first mark joins the first chapter", "<p>前</p><p>one</p><p>two</p>",
         {{"1", "OEBPS/text/ch1.xhtml"}, {"2", "OEBPS/text/ch2.xhtml"}}, EDITOR_OK, "前\none", "two"},
        {"a chapter whose mark was deleted keeps its old content", "<p>only 🙂</p>",
         {{"0", "OEBPS/text/ch1.xhtml"}}, EDITOR_OK, "only 🙂", QString()},
        {"no chapter mark left: refused", "<p>x</p>", {}, EDITOR_ERR_INVALID, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc;
        doc.html = c.html;
        doc.original = source;
        doc.package_path = "OEBPS/content.opf";
        doc.metadata = "<metadata><dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">New &amp; Ñ</dc:title></metadata>";
        doc.chapters = c.chapters;
        doc.images = {{"OEBPS/images/inserted-1.png", "", inserted}};
        QByteArray written;
        ASSERT_EQ(write(doc, &written), c.code);
        if (c.code != EDITOR_OK) continue;
        const auto before = entries_of(source);
        const auto after = entries_of(written);
        for (const auto& [name, data] : before) {
            ASSERT_TRUE(after.count(name)) << name.toStdString();
            if (name == "OEBPS/content.opf" || name.endsWith(".xhtml")) continue;
            EXPECT_EQ(after.at(name), data) << name.toStdString() << " is copied unchanged";
        }
        EXPECT_EQ(plain(body_of(after.at("OEBPS/text/ch1.xhtml"))), c.one);
        if (c.two.isNull())
            EXPECT_EQ(after.at("OEBPS/text/ch2.xhtml"), before.at("OEBPS/text/ch2.xhtml"));
        else
            EXPECT_EQ(plain(body_of(after.at("OEBPS/text/ch2.xhtml"))), c.two);
        // The file around the body is the book's own.
        EXPECT_TRUE(after.at("OEBPS/text/ch1.xhtml").contains("<body class=\"c\">"));
        const QByteArray opf = after.at("OEBPS/content.opf");
        EXPECT_TRUE(opf.contains(doc.metadata));
        EXPECT_FALSE(opf.contains("Old"));
        EXPECT_TRUE(opf.contains("    <item id=\"img-inserted-1\" href=\"images/inserted-1.png\" media-type=\"image/png\"/>\n</manifest>"));
        EXPECT_EQ(after.at("OEBPS/images/inserted-1.png"), inserted);
    }
}

TEST(EpubWrite, ImageSourcesBecomeRelativeToTheChapter) {
    Doc doc;
    doc.html = "<p><img src=\"epub:OEBPS/images/p.png\"/>a</p><p><img src=\"epub:OEBPS/images/inserted-1.png\"/>b</p>";
    doc.original = source_book();
    doc.package_path = "OEBPS/content.opf";
    doc.chapters = {{"0", "OEBPS/text/ch1.xhtml"}};
    doc.images = {{"OEBPS/images/inserted-1.png", "image/png", png(Qt::green)}};
    QByteArray written;
    ASSERT_EQ(write(doc, &written), EDITOR_OK);
    const QString body = body_of(entries_of(written).at("OEBPS/text/ch1.xhtml"));
    EXPECT_TRUE(body.contains("src=\"../images/p.png\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("src=\"../images/inserted-1.png\"")) << body.toStdString();
    EXPECT_FALSE(body.contains("epub:"));

    // Read again, the references are the book's images once more.
    EditorRichResult result;
    ASSERT_EQ(ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(written.constData()), written.size(),
                                          &result),
              EDITOR_OK);
    const std::string text(result.text, result.text_len);
    EXPECT_NE(text.find("src=\"epub:OEBPS/images/p.png\""), std::string::npos);
    EXPECT_EQ(std::string(result.package_path, result.package_path_len), "OEBPS/content.opf");
    result.free_result(&result);
}

TEST(EpubWrite, NewBook) {
    const QString long_title = QString(130, QChar(0x05D0));  // א × 130
    const struct {
        const char* what;
        std::string html;
        std::string title;
        std::vector<std::pair<std::string, std::string>> chapters;
        std::vector<QString> chapter_texts;
        QString title_written;
    } cases[] = {
        {"marks on blocks 3 and 7", "<p>0</p><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p><p>8</p>", "",
         {{"3", "Первая"}, {"7", "Вторая"}}, {"0\n1\n2\n3\n4\n5\n6", "7\n8"}, "0"},
        {"no mark: one chapter", "<p>  </p><p>Tom &amp; Jerry</p><p>два</p>", "", {}, {"Tom & Jerry\nдва"},
         "Tom &amp; Jerry"},
        {"the title is cut to 120 characters", "<p>" + long_title.toStdString() + "</p>", "", {},
         {long_title}, QString(120, QChar(0x05D0))},
        {"the document title, escaped", "<p>x</p>", "A & B <\"c\"> 'd' %2", {}, {"x"},
         "A &amp; B &lt;&quot;c&quot;&gt; &apos;d&apos; %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc;
        doc.html = c.html;
        doc.title = c.title;
        doc.chapters = c.chapters;
        QByteArray written;
        ASSERT_EQ(write(doc, &written), EDITOR_OK);
        const auto entries = entries_of(written);
        for (size_t i = 0; i < c.chapter_texts.size(); ++i) {
            const QString name = QStringLiteral("OEBPS/chapter%1.xhtml").arg(i + 1);
            ASSERT_TRUE(entries.count(name)) << name.toStdString();
            // The template line by line; the body (Qt's export) may hold line feeds itself.
            const QString file = QString::fromUtf8(entries.at(name));
            const QString head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                                 "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                                 "<head><meta charset=\"utf-8\"/><title>" + c.title_written + "</title></head>\n<body>";
            EXPECT_TRUE(file.startsWith(head)) << file.toStdString();
            EXPECT_TRUE(file.endsWith("</body>\n</html>\n"));
            EXPECT_EQ(plain(body_of(entries.at(name))), c.chapter_texts[i]);
        }
        EXPECT_FALSE(entries.count(QStringLiteral("OEBPS/chapter%1.xhtml").arg(c.chapter_texts.size() + 1)));
        const QString opf = QString::fromUtf8(entries.at("OEBPS/content.opf"));
        EXPECT_TRUE(opf.contains("    <dc:title>" + c.title_written + "</dc:title>\n"));
        EXPECT_TRUE(opf.contains("properties=\"nav\""));
        EXPECT_TRUE(opf.contains(QRegularExpression(
            "    <meta property=\"dcterms:modified\">\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</meta>\n")));
        EXPECT_TRUE(entries.count("OEBPS/nav.xhtml"));
    }
}

TEST(EpubWrite, NewBookTemplatesImagesAndIdentifier) {
    Doc doc;
    doc.html = "<p>Глава <img src=\"epub:OEBPS/images/inserted-1.png\"/></p><p><span style=\"font-family:monospace\">int x;</span></p>";
    doc.images = {{"OEBPS/images/inserted-1.png", "", png(Qt::green)}, {"cover.jpeg", "", png(Qt::red)}};
    QByteArray written;
    ASSERT_EQ(write(doc, &written), EDITOR_OK);
    const auto entries = entries_of(written);
    const QString opf = QString::fromUtf8(entries.at("OEBPS/content.opf"));
    const QString identifier = QUuid::createUuidV5(QUuid(), QStringLiteral("Глава \uFFFC\nint x;").toUtf8())
                                   .toString(QUuid::WithoutBraces);
    const QString expected_head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\">\n"
        "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "    <dc:title>Глава \uFFFC</dc:title>\n"
        "    <dc:language>en</dc:language>\n"
        "    <dc:identifier id=\"bookid\">urn:uuid:" + identifier + "</dc:identifier>\n";
    EXPECT_TRUE(opf.startsWith(expected_head)) << opf.toStdString();
    const QString expected_tail =
        "  <manifest>\n"
        "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
        "    <item id=\"chap1\" href=\"chapter1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "    <item id=\"img-inserted-1\" href=\"images/inserted-1.png\" media-type=\"image/png\"/>\n"
        "    <item id=\"img-inserted-2\" href=\"cover.jpeg\" media-type=\"image/jpeg\"/>\n"
        "  </manifest>\n"
        "  <spine>\n"
        "    <itemref idref=\"chap1\"/>\n"
        "  </spine>\n"
        "</package>\n";
    EXPECT_TRUE(opf.endsWith(expected_tail)) << opf.toStdString();
    EXPECT_EQ(entries.at("META-INF/container.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
              "  <rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
              "</container>\n");
    EXPECT_TRUE(body_of(entries.at("OEBPS/chapter1.xhtml")).contains("src=\"images/inserted-1.png\""));
    EXPECT_TRUE(body_of(entries.at("OEBPS/chapter1.xhtml")).contains("<pre>"));
    EXPECT_EQ(entries.at("mimetype"), "application/epub+zip");

    QByteArray again;
    ASSERT_EQ(write(doc, &again), EDITOR_OK);
    EXPECT_TRUE(QString::fromUtf8(entries_of(again).at("OEBPS/content.opf")).startsWith(expected_head));
    doc.html = "<p>другой текст</p>";
    ASSERT_EQ(write(doc, &again), EDITOR_OK);
    EXPECT_FALSE(QString::fromUtf8(entries_of(again).at("OEBPS/content.opf")).contains(identifier));
}

TEST(ZipContainer, MimetypeFirstStoredAndFixedTimes) {
    const QList<richtext::ZipEntry> entries = {
        {"b.txt", "first b"}, {"mimetype", "application/epub+zip"}, {"a/c.txt", QByteArray(100000, 'c')},
        {"mimetype", "second mimetype"}, {"b.txt", "later b"}, {"текст/文字.txt", "UTF-8 名前"}};
    const QByteArray archive = richtext::zip_write(entries);
    ASSERT_FALSE(archive.isEmpty());
    check_archive_with_outside_tools(archive);
    // Entry 0 at offset 0: "mimetype", stored, no extra field.
    ASSERT_EQ(le32(archive, 0), 0x04034b50u);
    EXPECT_EQ(le16(archive, 8), 0);
    EXPECT_EQ(le16(archive, 26), 8);
    EXPECT_EQ(le16(archive, 28), 0);
    EXPECT_EQ(archive.mid(30, 8), "mimetype");
    EXPECT_EQ(archive.mid(38, 20), "application/epub+zip");

    std::tm day{};
    day.tm_mday = 1;
    day.tm_year = 80;
    day.tm_isdst = -1;
    const time_t when = std::mktime(&day);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), archive.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(zip, i, 0, &st), 0);
        names.append(QString::fromUtf8(st.name));
        EXPECT_EQ(st.mtime, when) << st.name;
        EXPECT_EQ(st.comp_method, i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << st.name;
    }
    zip_discard(zip);
    zip_error_fini(&error);
    EXPECT_EQ(names, QStringList({"mimetype", "b.txt", "a/c.txt", "текст/文字.txt"}));
    const auto read = entries_of(archive);
    EXPECT_EQ(read.at("b.txt"), "later b");
    EXPECT_EQ(read.at("mimetype"), "application/epub+zip");
    EXPECT_EQ(read.at("текст/文字.txt"), "UTF-8 名前");
    EXPECT_EQ(richtext::zip_write(entries), archive) << "the same entries give the same bytes";
}

}  // namespace

namespace {

// A Debian book read, every chapter's body replaced, written: only the
// chapter files and the package document differ, and it reads again with
// the same chapters, images and package path.
TEST(EpubWrite, DebianBookRewrite) {
    QFile file("/usr/share/doc/live-manual/epub/live-manual.en.epub");
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "live-manual-epub is not installed";
    const QByteArray source = file.readAll();
    EditorRichResult result;
    ASSERT_EQ(ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(source.constData()), source.size(),
                                          &result),
              EDITOR_OK);
    Doc doc;
    doc.original = source;
    doc.package_path.assign(result.package_path, result.package_path_len);
    doc.metadata = QByteArray(reinterpret_cast<const char*>(result.metadata), qsizetype(result.metadata_len));
    std::vector<std::string> chapter_paths;
    for (uint64_t i = 0; i < result.chapter_count; ++i) {
        doc.html += "<p>Глава " + std::to_string(i) + " — 章 🙂</p>";
        doc.chapters.push_back({std::to_string(i), result.chapters[i].title});
        chapter_paths.emplace_back(result.chapters[i].title);
    }
    const uint64_t images = result.image_count;
    result.free_result(&result);
    QByteArray written;
    ASSERT_EQ(write(doc, &written), EDITOR_OK);
    const auto before = entries_of(source);
    const auto after = entries_of(written);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, data] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        const bool chapter =
            std::find(chapter_paths.begin(), chapter_paths.end(), name.toStdString()) != chapter_paths.end();
        if (chapter || name == QString::fromStdString(doc.package_path)) continue;
        EXPECT_EQ(after.at(name), data) << name.toStdString();
    }
    ASSERT_EQ(ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(written.constData()), written.size(),
                                          &result),
              EDITOR_OK);
    EXPECT_EQ(result.chapter_count, chapter_paths.size());
    EXPECT_EQ(result.image_count, images);
    EXPECT_EQ(std::string(result.package_path, result.package_path_len), doc.package_path);
    EXPECT_NE(std::string(result.text, result.text_len).find("Глава 3 — 章 🙂"), std::string::npos);
    result.free_result(&result);
}

}  // namespace
