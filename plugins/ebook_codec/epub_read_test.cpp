// Reading books through the plug-in's entry: chapters, bodies, image
// references, metadata, and the archives it must refuse.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "allocation_failures.h"
#include "book_fixture.h"
#include "ebook_codec.h"
#include "richtext/epub_reader.h"
#include "richtext/zip_archive.h"

namespace {

using namespace book_fixture;

struct Chapter {
    std::string path;
    std::string body;
};

struct Read {
    int code = 0;
    std::vector<Chapter> chapters;
    std::vector<std::string> images;
    std::string metadata;
    std::string package_path;
};

Read read(const QByteArray& archive) {
    EditorRichResult result;
    Read out;
    out.code = ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(archive.constData()),
                                           size_t(archive.size()), &result);
    if (out.code != EDITOR_OK) {
        EditorRichResult zero{};
        EXPECT_EQ(std::memcmp(&result, &zero, sizeof result), 0) << "a refusal leaves the record zeroed";
        return out;
    }
    const std::string text(result.text, result.text_len);
    for (uint64_t i = 0; i < result.chapter_count; ++i) {
        const uint64_t begin = result.chapters[i].offset;
        const uint64_t end = i + 1 < result.chapter_count ? result.chapters[i + 1].offset : text.size();
        out.chapters.push_back({result.chapters[i].title, text.substr(begin, end - begin)});
    }
    for (uint64_t i = 0; i < result.image_count; ++i) out.images.emplace_back(result.images[i].name);
    out.metadata.assign(reinterpret_cast<const char*>(result.metadata), result.metadata_len);
    out.package_path.assign(result.package_path, result.package_path_len);
    EXPECT_EQ(std::string(result.format_key), "epub");
    EXPECT_EQ(result.kind, uint32_t(EDITOR_RICH_KIND_HTML));
    EXPECT_EQ(result.source_len, uint64_t(archive.size()));
    result.free_result(&result);
    return out;
}

const QString kMeta = QStringLiteral("<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Книга</dc:title></metadata>");

// A book at OEBPS/content.opf with chapters ch1, ch2 and the given extras.
QByteArray simple_book(const QString& first, const QString& second, const QStringList& spine = {"c1", "c2"}) {
    return make_zip({{"mimetype", "application/epub+zip"},
                {"META-INF/container.xml", container("OEBPS/content.opf")},
                {"OEBPS/content.opf", package(kMeta, item("c1", "ch1.xhtml") + item("c2", "ch2.xhtml"), spine)},
                {"OEBPS/ch1.xhtml", first.toUtf8()},
                {"OEBPS/ch2.xhtml", second.toUtf8()}});
}

TEST(EpubRead, BodiesOfTheSpineInOrder) {
    const QString long_line(200000, QChar(0x6F22));  // 漢…
    const struct {
        const char* what;
        QByteArray book;
        std::vector<Chapter> chapters;
    } cases[] = {
        {"two chapters, right-to-left and emoji text, CR LF kept",
         simple_book(chapter("<p>שלום עולם</p>\r\n"), chapter("<p>🙂 naïve</p>")),
         {{"OEBPS/ch1.xhtml", "<p>שלום עולם</p>\r\n"}, {"OEBPS/ch2.xhtml", "<p>🙂 naïve</p>"}}},
        {"a spine naming one document twice gives it once",
         simple_book(chapter("one"), chapter("two"), {"c2", "c1", "c2"}),
         {{"OEBPS/ch2.xhtml", "two"}, {"OEBPS/ch1.xhtml", "one"}}},
        {"an upper-case BODY is no body tag: the file is taken whole",
         simple_book("<HTML><BODY>x</BODY></HTML>", chapter("two")),
         {{"OEBPS/ch1.xhtml", "<HTML><BODY>x</BODY></HTML>"}, {"OEBPS/ch2.xhtml", "two"}}},
        {"without </body> everything after the opening tag",
         simple_book("<html><body>\nopen end", chapter("two")),
         {{"OEBPS/ch1.xhtml", "\nopen end"}, {"OEBPS/ch2.xhtml", "two"}}},
        {"<body followed by a letter is not the body tag",
         simple_book("<bodyguard>no</bodyguard><body\tid=\"b\">yes</body>", chapter("two")),
         {{"OEBPS/ch1.xhtml", "yes"}, {"OEBPS/ch2.xhtml", "two"}}},
        {"<body/> and a no-break space after <body",
         simple_book("<body/>after", QString::fromUtf8("<body\xc2\xa0>nbsp</body>")),
         {{"OEBPS/ch1.xhtml", "after"}, {"OEBPS/ch2.xhtml", "nbsp"}}},
        {"a line of 200,000 CJK characters", simple_book(chapter(long_line), chapter("two")),
         {{"OEBPS/ch1.xhtml", long_line.toStdString()}, {"OEBPS/ch2.xhtml", "two"}}},
        {"a spine id without a manifest item is skipped", simple_book(chapter("one"), chapter("two"), {"x", "c2"}),
         {{"OEBPS/ch2.xhtml", "two"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read got = read(c.book);
        ASSERT_EQ(got.code, EDITOR_OK);
        ASSERT_EQ(got.chapters.size(), c.chapters.size());
        for (size_t i = 0; i < c.chapters.size(); ++i) {
            EXPECT_EQ(got.chapters[i].path, c.chapters[i].path);
            EXPECT_EQ(got.chapters[i].body, c.chapters[i].body);
        }
        EXPECT_EQ(got.package_path, "OEBPS/content.opf");
        EXPECT_EQ(got.metadata, kMeta.toStdString());
    }
}

TEST(EpubRead, ReferencesResolveAgainstTheReferringFile) {
    const QByteArray picture = png();
    const struct {
        const char* what;
        QString package_path;
        QString chapter_href;  // from the package
        QString chapter_path;  // in the archive
        QString image_href;    // from the package
        QString image_path;    // in the archive
        QString src;           // in the chapter
        QString expected_src;
    } cases[] = {
        {"bare file name of an image in a folder", "OEBPS/content.opf", "text/c.xhtml", "OEBPS/text/c.xhtml",
         "images/pic.png", "OEBPS/images/pic.png", "pic.png", "epub:OEBPS/images/pic.png"},
        {"../ from the chapter's folder", "OEBPS/content.opf", "text/c.xhtml", "OEBPS/text/c.xhtml",
         "images/pic.png", "OEBPS/images/pic.png", "../images/pic.png", "epub:OEBPS/images/pic.png"},
        {"package at the root, ../_images from a folder", "content.opf", "guide/intro.xhtml", "guide/intro.xhtml",
         "_images/p.png", "_images/p.png", "../_images/p.png", "epub:_images/p.png"},
        {"./ and percent-encoding", "OPS/package.opf", "my%20chapter.xhtml", "OPS/my chapter.xhtml",
         "art/%D0%BA%D0%BE%D1%82.png", "OPS/art/кот.png", "./art/%D0%BA%D0%BE%D1%82.png", "epub:OPS/art/кот.png"},
        {"a path that names no image stays", "OEBPS/content.opf", "c.xhtml", "OEBPS/c.xhtml", "pic.png",
         "OEBPS/pic.png", "elsewhere/pic.png", "elsewhere/pic.png"},
        {"an outside URL stays", "OEBPS/content.opf", "c.xhtml", "OEBPS/c.xhtml", "pic.png", "OEBPS/pic.png",
         "https://example.org/pic.png", "https://example.org/pic.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray book =
            make_zip({{"mimetype", "application/epub+zip"},
                 {"META-INF/container.xml", container(c.package_path)},
                 {c.package_path, package(kMeta, item("c", c.chapter_href) + item("i", c.image_href, "image/png"), {"c"})},
                 {c.chapter_path, chapter("<img src=\"" + c.src + "\"/><img src='" + c.src + "'/>")},
                 {c.image_path, picture}});
        const Read got = read(book);
        ASSERT_EQ(got.code, EDITOR_OK);
        ASSERT_EQ(got.chapters.size(), 1u);
        EXPECT_EQ(got.chapters[0].path, c.chapter_path.toStdString());
        EXPECT_EQ(got.chapters[0].body,
                  ("<img src=\"" + c.expected_src + "\"/><img src='" + c.expected_src + "'/>").toStdString());
        EXPECT_EQ(got.images, std::vector<std::string>{c.image_path.toStdString()});
    }
}

TEST(EpubRead, ArchiveDetails) {
    // Metadata with a namespace prefix is not found.
    QByteArray prefixed = make_zip({{"META-INF/container.xml", container("content.opf")},
                               {"content.opf", package("<opf:metadata xmlns:opf=\"http://www.idpf.org/2007/opf\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>x</dc:title></opf:metadata>",
                                                       item("c", "c.xhtml"), {"c"})},
                               {"c.xhtml", chapter("b")},
                               {"mimetype", "application/epub+zip"}});
    Read got = read(prefixed);
    ASSERT_EQ(got.code, EDITOR_OK);
    EXPECT_EQ(got.metadata, "");

    // Two entries with one path: the later wins.
    const QByteArray twice = renamed(simple_book(chapter("first"), chapter("second")), "ch2", "ch1");
    got = read(twice);
    ASSERT_EQ(got.code, EDITOR_OK);
    ASSERT_EQ(got.chapters.size(), 1u);
    EXPECT_EQ(got.chapters[0].body, "second");

    // A name in the old DOS code page (no UTF-8 flag): 0x82 is é.
    const QByteArray dos = renamed(make_zip({{"META-INF/container.xml", container("content.opf")},
                                        {"content.opf", package(kMeta, item("c", "caf%C3%A9.xhtml"), {"c"})},
                                        {"cafX.xhtml", chapter("café au lait")}}),
                                   "cafX", "caf\x82");
    got = read(dos);
    ASSERT_EQ(got.code, EDITOR_OK);
    ASSERT_EQ(got.chapters.size(), 1u);
    EXPECT_EQ(got.chapters[0].path, "café.xhtml");

    // Names that climb out of the archive are archive paths only: nothing is
    // written anywhere.
    const QByteArray climbing = make_zip({{"META-INF/container.xml", container("content.opf")},
                                     {"content.opf", package(kMeta, item("c", "c.xhtml"), {"c"})},
                                     {"c.xhtml", chapter("x")},
                                     {"../escaped.xhtml", "x"},
                                     {"/absolute.xhtml", "x"}});
    const QStringList names = [&] {
        QStringList list;
        for (const auto& entry : richtext::zip_read_all(climbing)) list.append(entry.name);
        return list;
    }();
    EXPECT_TRUE(names.contains("../escaped.xhtml"));
    EXPECT_TRUE(names.contains("/absolute.xhtml"));
    EXPECT_EQ(read(climbing).code, EDITOR_OK);
    EXPECT_FALSE(QFile::exists(QDir::current().absoluteFilePath("../escaped.xhtml")));
}

TEST(EpubRead, RefusedWithAZeroedRecord) {
    const QByteArray good = simple_book(chapter("one"), chapter("two"));
    QList<std::pair<QString, QByteArray>> many = {{"META-INF/container.xml", container("c.opf")}};
    for (int i = 0; i < 10000; ++i) many.append({QStringLiteral("fill/%1.bin").arg(i), QByteArray(1024, 'z')});
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE package [<!ENTITY a \"hahahahaha\">");
    for (char e = 'b'; e <= 'k'; ++e)
        laughs += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">").arg(QChar(e), QChar(e - 1));
    laughs += QStringLiteral("]><package><manifest><item id=\"&k;\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
                             "</manifest><spine><itemref idref=\"&k;\"/></spine></package>");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a zip", "plain text, not a book"},
        {"empty", ""},
        {"no container", make_zip({{"OEBPS/content.opf", "<package/>"}})},
        {"a container naming no package", make_zip({{"META-INF/container.xml", container("missing.opf")}})},
        {"an empty spine", simple_book(chapter("one"), chapter("two"), {})},
        {"truncated", good.left(good.size() / 2)},
        {"encrypted", encrypted(good)},
        {"one entry declaring 2 GiB", declaring(good, 0x80000000u)},
        {"10,000 entries of 1 KiB declaring 1 MiB each", declaring(make_zip(many), 1u << 20)},
        {"a billion laughs in the package",
         make_zip({{"META-INF/container.xml", container("p.opf")}, {"p.opf", laughs.toUtf8()}, {"c.xhtml", chapter("x")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes).code, EDITOR_ERR_INVALID);
    }
    EditorRichResult result;
    EXPECT_EQ(ebook_codec::epub_rich_read(nullptr, 0, &result), EDITOR_ERR_INVALID);
    EXPECT_EQ(ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(good.constData()), good.size(), nullptr),
              EDITOR_ERR_INVALID);
}

TEST(EpubRead, AHundredThousandSpineIds) {
    QStringList spine;
    for (int i = 0; i < 100000; ++i) spine.append(i % 2 ? QStringLiteral("c1") : QStringLiteral("none%1").arg(i));
    const Read got = read(simple_book(chapter("one"), chapter("two"), spine));
    ASSERT_EQ(got.code, EDITOR_OK);
    ASSERT_EQ(got.chapters.size(), 1u);
    EXPECT_EQ(got.chapters[0].body, "one");
}

TEST(EpubRead, TwoThreadsAgreeWithOne) {
    const QByteArray first = simple_book(chapter("<p>один</p>"), chapter("<p>二</p>"));
    const QByteArray second = simple_book(chapter("<p>واحد</p>"), chapter("<p>🙂</p>"));
    const Read alone_first = read(first);
    const Read alone_second = read(second);
    for (int round = 0; round < 20; ++round) {
        auto a = std::async(std::launch::async, [&] { return read(first); });
        auto b = std::async(std::launch::async, [&] { return read(second); });
        const Read ra = a.get();
        const Read rb = b.get();
        ASSERT_EQ(ra.chapters.size(), alone_first.chapters.size());
        ASSERT_EQ(rb.chapters.size(), alone_second.chapters.size());
        for (size_t i = 0; i < ra.chapters.size(); ++i) EXPECT_EQ(ra.chapters[i].body, alone_first.chapters[i].body);
        for (size_t i = 0; i < rb.chapters.size(); ++i) EXPECT_EQ(rb.chapters[i].body, alone_second.chapters[i].body);
    }
}

TEST(EpubRead, DebianBooks) {
    const struct {
        const char* path;
        size_t chapters;
        size_t images;
    } books[] = {
        {"/usr/share/doc/live-manual/epub/live-manual.en.epub", 47, 4},
        // English edition: 125 spine documents, 49 manifest images (counted with Python's zipfile).
        {"/usr/share/doc/ubuntu-packaging-guide-epub/ubuntu-packaging-guide.epub", 125, 49},
    };
    int found = 0;
    for (const auto& book : books) {
        QFile file(QString::fromUtf8(book.path));
        if (!file.open(QIODevice::ReadOnly)) continue;
        ++found;
        SCOPED_TRACE(book.path);
        const Read got = read(file.readAll());
        ASSERT_EQ(got.code, EDITOR_OK);
        EXPECT_EQ(got.chapters.size(), book.chapters);
        EXPECT_EQ(got.images.size(), book.images);
    }
    if (found == 0) GTEST_SKIP() << "the Debian books are not installed (scripts/setup installs them)";
}

}  // namespace

namespace {

// The text is allocated before the rest of the result and handed over to
// it: a failure at any allocation still gives no memory and leaves nothing.
TEST(EpubRead, EveryFailingAllocationGivesNoMemoryAndLeavesNothing) {
    const QByteArray book =
        make_zip({{"mimetype", "application/epub+zip"},
                  {"META-INF/container.xml", container("OEBPS/content.opf")},
                  {"OEBPS/content.opf", package(kMeta,
                                                item("c1", "ch1.xhtml") + item("c2", "ch2.xhtml") +
                                                    item("i", "a.png", "image/png"),
                                                {"c1", "c2"})},
                  {"OEBPS/ch1.xhtml", chapter("<p>Глава <img src=\"a.png\"/></p>")},
                  {"OEBPS/ch2.xhtml", chapter("<p>第二章</p>")},
                  {"OEBPS/a.png", png()}});
    EditorRichResult out{};
    const EditorRichResult zero{};
    zun_plugin::fail_each_allocation(
        [&] {
            return ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(book.constData()),
                                               size_t(book.size()), &out);
        },
        [&] { return std::memcmp(&out, &zero, sizeof out) == 0; }, [&] { out.free_result(&out); });
}

}  // namespace
