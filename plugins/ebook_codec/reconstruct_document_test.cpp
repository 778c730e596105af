// The host's record rebuilt into a document inside the plug-in: text, title,
// image resources, the kept parts as properties, and chapter marks.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "richtext/document_properties.h"
#include "richtext/reconstruct_document.h"
#include "richtext/svg_references.h"

namespace {

using book_fixture::png;

struct Case {
    const char* what;
    std::string html;
    uint64_t html_size;  // of html unless kWhole
    const char* scheme;
    std::vector<std::pair<std::string, QByteArray>> images;  // name, bytes (MIME "image/x")
    std::vector<std::pair<int64_t, std::string>> chapters;
    // Expected:
    QString text;
    std::vector<std::string> resources;       // names registered as images
    std::optional<int> epub_images;           // size of "epub.newImages"; nullopt: unset
    std::optional<int> fb2_images;            // size of "fb2.binData"; nullopt: unset
    std::vector<std::pair<int, QString>> marks;  // block, title
};

constexpr uint64_t kWhole = ~0ull;

TEST(ReconstructDocument, TheHostsRecordComesBack) {
    const QByteArray red = png(Qt::red);
    const Case cases[] = {
        {"whole HTML, Hebrew and CJK, marks on blocks 0 and 2", "<p>שלום</p><p>漢字</p><p>🙂</p>", kWhole, "epub",
         {}, {{0, "OEBPS/a.xhtml"}, {2, "OEBPS/b.xhtml"}}, "שלום\n漢字\n🙂", {}, std::nullopt, std::nullopt,
         {{0, "OEBPS/a.xhtml"}, {2, "OEBPS/b.xhtml"}}},
        {"a length of 0 loads nothing though the text is there", "<p>hidden</p>", 0, "epub", {}, {}, "", {},
         std::nullopt, std::nullopt, {}},
        {"a shorter length cuts the text", "<p>abcdef</p>", 8, "epub", {}, {}, "abcde", {}, std::nullopt,
         std::nullopt, {}},
        {"an EPUB image that does not decode still reaches the image hash", "<p>x</p>", kWhole, "epub",
         {{"OEBPS/ok.png", red}, {"OEBPS/broken.png", "not a picture"}}, {}, "x", {"OEBPS/ok.png"}, 2,
         std::nullopt, {}},
        {"FB2 without images: both hashes set, empty", "<p>x</p>", kWhole, "fb2", {}, {}, "x", {}, std::nullopt, 0,
         {}},
        {"FB2 images", "<p>x</p>", kWhole, "fb2", {{"cover.png", red}, {"cover.png", red}}, {}, "x",
         {"cover.png"}, std::nullopt, 1, {}},
        {"EPUB without images: neither hash set", "<p>x</p>", kWhole, "epub", {}, {}, "x", {}, std::nullopt,
         std::nullopt, {}},
        {"no scheme: no resource at all", "<p>x</p>", kWhole, "", {{"a.png", red}}, {}, "x", {}, std::nullopt,
         std::nullopt, {}},
        {"chapters outside the document, or negative, are skipped", "<p>1</p><p>2</p><p>3</p>", kWhole, "rtf", {},
         {{10, "far"}, {-1, "negative"}, {1, "Два"}}, "1\n2\n3", {}, std::nullopt, std::nullopt, {{1, "Два"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EditorRichImage> images;
        for (const auto& [name, bytes] : c.images)
            images.push_back({name.c_str(), "image/x", reinterpret_cast<const unsigned char*>(bytes.constData()),
                              uint64_t(bytes.size())});
        std::vector<EditorRichChapterW> chapters;
        for (const auto& [block, title] : c.chapters) chapters.push_back({block, title.c_str()});
        EditorRichDocument doc{};
        doc.html = c.html.c_str();
        doc.html_size = c.html_size == kWhole ? c.html.size() : c.html_size;
        doc.title = "Заголовок";
        doc.epub_opf_path = "";
        doc.image_scheme = c.scheme;
        doc.images = images.empty() ? nullptr : images.data();
        doc.image_count = images.size();
        doc.chapters = chapters.empty() ? nullptr : chapters.data();
        doc.chapter_count = chapters.size();
        doc.target_extension = "";
        QTextDocument out;
        out.setPlainText("left over");
        richtext::reconstruct_document(doc, out);
        EXPECT_EQ(out.toPlainText(), c.text);
        EXPECT_EQ(out.metaInformation(QTextDocument::DocumentTitle), "Заголовок");
        EXPECT_FALSE(out.isModified());
        for (const auto& [name, bytes] : c.images) {
            const bool expected = std::find(c.resources.begin(), c.resources.end(), name) != c.resources.end();
            const QVariant resource =
                out.resource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(c.scheme) + ":" + QString::fromStdString(name)));
            EXPECT_EQ(resource.isValid(), expected) << name;
        }
        const QVariant epub = out.property(richtext::kPropEpubNewImages);
        EXPECT_EQ(epub.isValid(), c.epub_images.has_value());
        if (c.epub_images) {
            EXPECT_EQ(epub.toHash().size(), *c.epub_images);
            EXPECT_EQ(out.property(richtext::kPropEpubNewMime).toHash().value("OEBPS/broken.png").toString(), "image/x");
        }
        const QVariant fb2 = out.property(richtext::kPropFb2BinData);
        EXPECT_EQ(fb2.isValid(), c.fb2_images.has_value());
        EXPECT_EQ(out.property(richtext::kPropFb2BinMime).isValid(), c.fb2_images.has_value());
        if (c.fb2_images) EXPECT_EQ(fb2.toHash().size(), *c.fb2_images);
        std::vector<std::pair<int, QString>> marks;
        for (QTextBlock block = out.begin(); block.isValid(); block = block.next())
            if (block.blockFormat().hasProperty(richtext::kChapterTitleProperty))
                marks.push_back({block.blockNumber(), block.blockFormat().property(richtext::kChapterTitleProperty).toString()});
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(ReconstructDocument, KeptPartsBecomeProperties) {
    const QByteArray metadata = "<metadata>Ñ</metadata>";
    const QByteArray original = "PK archive bytes";
    EditorRichDocument doc{};
    doc.html = "<p>x</p>";
    doc.html_size = 8;
    doc.title = "";
    doc.metadata = reinterpret_cast<const unsigned char*>(metadata.constData());
    doc.metadata_size = metadata.size();
    doc.epub_original = reinterpret_cast<const unsigned char*>(original.constData());
    doc.epub_original_size = original.size();
    doc.epub_opf_path = "OEBPS/книга.opf";
    doc.image_scheme = "epub";
    doc.target_extension = "epub";
    QTextDocument out;
    richtext::reconstruct_document(doc, out);
    EXPECT_EQ(out.property(richtext::kPropMetadata).toByteArray(), metadata);
    EXPECT_EQ(out.property(richtext::kPropEpubOriginal).toByteArray(), original);
    EXPECT_EQ(out.property(richtext::kPropEpubOpfPath).toByteArray(), QByteArray("OEBPS/книга.opf"));

    doc.metadata_size = 0;
    doc.epub_original = nullptr;
    doc.epub_opf_path = "";
    QTextDocument bare;
    richtext::reconstruct_document(doc, bare);
    EXPECT_FALSE(bare.property(richtext::kPropMetadata).isValid());
    EXPECT_FALSE(bare.property(richtext::kPropEpubOriginal).isValid());
    EXPECT_FALSE(bare.property(richtext::kPropEpubOpfPath).isValid());
}

// An SVG that names a device, a FIFO and a local red picture: none is read,
// nothing waits (a hang shows as the test's timeout).
TEST(ReconstructDocument, AnSvgReadsNoOtherFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString red_file = dir.filePath("red.png");
    {
        QFile file(red_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png(Qt::red));
    }
    for (const QString& target : {QStringLiteral("/dev/zero"), fifo, red_file, QUrl::fromLocalFile(red_file).toString()}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray svg =
            ("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
             "width=\"8\" height=\"8\"><image x=\"0\" y=\"0\" width=\"8\" height=\"8\" xlink:href=\"" + target +
             "\"/><image width=\"8\" height=\"8\" href='" + target + "'/><use xlink:href=\"#dot\"/></svg>").toUtf8();
        const QByteArray safe = richtext::svg_without_outside_references(svg);
        EXPECT_FALSE(safe.contains(target.toUtf8()));
        EXPECT_TRUE(safe.contains("xlink:href=\"#dot\""));
        EditorRichImage image{"OEBPS/p.svg", "image/svg+xml", reinterpret_cast<const unsigned char*>(svg.constData()),
                              uint64_t(svg.size())};
        EditorRichDocument doc{};
        doc.html = "<p><img src=\"epub:OEBPS/p.svg\"/></p>";
        doc.html_size = std::strlen(doc.html);
        doc.title = "";
        doc.epub_opf_path = "";
        doc.image_scheme = "epub";
        doc.images = &image;
        doc.image_count = 1;
        doc.target_extension = "epub";
        QTextDocument out;
        richtext::reconstruct_document(doc, out);
        const QImage picture = out.resource(QTextDocument::ImageResource, QUrl("epub:OEBPS/p.svg")).value<QImage>();
        ASSERT_FALSE(picture.isNull());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) ASSERT_NE(picture.pixelColor(x, y).red(), 255) << x << "," << y;
    }
    // A data: URL inside the picture stays.
    const QByteArray inline_svg = "<svg><image href=\"data:image/png;base64,AAAA\"/></svg>";
    EXPECT_EQ(richtext::svg_without_outside_references(inline_svg), inline_svg);
}

}  // namespace
