// Writing books: the body's sections, paragraphs and inline markup, the
// binaries after it, the description, and books read, saved and read again,
// each written file checked by xmllint, iconv and pandoc.
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fb2_fixture.h"
#include "richtext/document_properties.h"
#include "richtext/fb2_reader.h"
#include "richtext/fb2_writer.h"

namespace {

using namespace fb2_fixture;

std::string body_of(const QByteArray& fb2) {
    const qsizetype start = fb2.indexOf("\n<body>\n");
    const qsizetype end = fb2.indexOf("</body>\n");
    if (start < 0 || end < start) return {};
    return fb2.mid(start + 8, end - start - 8).toStdString();
}

QByteArray binaries_of(const QByteArray& fb2) {
    const qsizetype start = fb2.indexOf("</body>\n");
    return start < 0 ? QByteArray() : fb2.mid(start + 8);
}

void heading(QTextCursor& cursor, const QString& text, int level, bool first = false) {
    QTextBlockFormat format;
    format.setHeadingLevel(level);
    if (first) {
        cursor.setBlockFormat(format);
    } else {
        cursor.insertBlock(format, QTextCharFormat());
    }
    cursor.insertText(text, QTextCharFormat());
}

void add_picture(QTextDocument& document, QTextCursor& cursor, const QString& name) {
    QTextImageFormat image;
    image.setName(name);
    cursor.insertImage(image);
    (void)document;
}

TEST(Fb2Write, TheBody) {
    const struct {
        const char* what;
        std::function<void(QTextDocument&)> build;
        std::string body;
    } cases[] = {
        {"body text first opens one section", [](QTextDocument& d) { d.setHtml("<p>один</p><p>два</p>"); },
         "<section>\n<p>один</p>\n<p>два</p>\n</section>\n"},
        {"headings 1, 2, 2, 1 nest and close exactly",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             heading(c, "A", 1, true);
             heading(c, "B", 2);
             heading(c, "C", 2);
             heading(c, "D", 1);
         },
         "<section>\n<title><p>A</p></title>\n<section>\n<title><p>B</p></title>\n</section>\n<section>\n"
         "<title><p>C</p></title>\n</section>\n</section>\n<section>\n<title><p>D</p></title>\n</section>\n"},
        {"level 5 is level 3, and a paragraph after it stays in its section",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             heading(c, "E", 5, true);
             c.insertBlock(QTextBlockFormat());
             c.insertText("body");
         },
         "<section>\n<section>\n<section>\n<title><p>E</p></title>\n<p>body</p>\n</section>\n</section>\n</section>\n"},
        {"a heading's own bold is no strong; an explicit weight is",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             heading(c, "Глава", 1, true);
             QTextCharFormat bold;
             bold.setFontWeight(700);
             c.insertBlock(QTextBlockFormat());
             c.insertText("b", bold);
         },
         "<section>\n<title><p>Глава</p></title>\n<p><strong>b</strong></p>\n</section>\n"},
        {"list items keep their prefix, an empty one too",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             QTextListFormat decimal;
             decimal.setStyle(QTextListFormat::ListDecimal);
             c.createList(decimal);
             c.insertText("one");
             c.insertBlock();
             c.insertBlock(QTextBlockFormat());
             QTextListFormat bullets;
             bullets.setStyle(QTextListFormat::ListDisc);
             c.createList(bullets);
             c.insertText("x");
         },
         "<section>\n<p>1. one</p>\n<p>2. </p>\n<p>\xe2\x80\xa2 x</p>\n</section>\n"},
        {"empty paragraphs are empty lines, quotations cites",
         [](QTextDocument& d) {
             d.setHtml("<p>a</p><blockquote>ציטוט</blockquote>");
             QTextCursor c(d.begin());
             c.movePosition(QTextCursor::EndOfBlock);
             c.insertBlock();
             c.insertBlock();
             c.insertText("   ");
         },
         "<section>\n<p>a</p>\n<empty-line/>\n<empty-line/>\n<cite><p>ציטוט</p></cite>\n</section>\n"},
        {"inline formats nest strikethrough, emphasis, strong, link",
         [](QTextDocument& d) {
             d.setHtml("<p><a href=\"http://x.test/?a=1&amp;b=&quot;2&quot;\"><b><i><s>x</s></i></b></a> "
                       "<u>under</u> <span style=\"font-family:serif\">f</span></p>");
         },
         "<section>\n<p><a l:href=\"http://x.test/?a=1&amp;b=&quot;2&quot;\"><strong><emphasis><strikethrough>x"
         "</strikethrough></emphasis></strong></a> under f</p>\n</section>\n"},
        {"text escaped, characters XML cannot hold left out",
         [](QTextDocument& d) {
             QTextCursor c(&d);
             c.insertText(QString::fromUtf16(u"a<b&\"c' \x01\xFFFF") + QChar(0xD800) + QStringLiteral("d 😀"));
         },
         "<section>\n<p>a&lt;b&amp;&quot;c' d 😀</p>\n</section>\n"},
        {"an empty document is one section with an empty line", [](QTextDocument&) {},
         "<section>\n<empty-line/>\n</section>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        c.build(document);
        const QByteArray written = richtext::qdoc_to_fb2(document);
        EXPECT_EQ(body_of(written), c.body);
        EXPECT_EQ(binaries_of(written), "</FictionBook>\n");
        check_with_outside_tools(written);
    }
}

TEST(Fb2Write, TheFrame) {
    QTextDocument document;
    document.setHtml("<p>x</p>");
    const QByteArray minimal = richtext::fb2_minimal_description();
    EXPECT_EQ(richtext::qdoc_to_fb2(document),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
              "xmlns:l=\"http://www.w3.org/1999/xlink\">\n" + minimal + "\n<body>\n<section>\n<p>x</p>\n</section>\n"
              "</body>\n</FictionBook>\n");

    // The kept description goes in byte for byte; another format's metadata
    // is no description and gives the minimal one.
    const QByteArray kept = "<description>\n <title-info><book-title>Ü &amp; ö</book-title></title-info></description>";
    document.setProperty(richtext::kPropMetadata, kept);
    EXPECT_TRUE(richtext::qdoc_to_fb2(document).contains("\">\n" + kept + "\n<body>\n"));
    document.setProperty(richtext::kPropMetadata, QByteArray("<metadata xmlns:dc=\"x\"><dc:title>t</dc:title></metadata>"));
    EXPECT_TRUE(richtext::qdoc_to_fb2(document).contains("\">\n" + minimal + "\n<body>\n"));
}

TEST(Fb2Write, Images) {
    const QByteArray jpeg = "\xff\xd8\xff\xe0 not decoded";
    const QByteArray cover = png(Qt::blue);
    QTextDocument document;
    QVariantHash data{{"kept", jpeg}, {"cov\"er", cover}, {"img1", png(Qt::green)}, {"typed", cover}};
    QVariantHash types{{"kept", QString()}, {"cov\"er", "image/png"}, {"typed", "a\"<b"}};
    document.setProperty(richtext::kPropFb2BinData, data);
    document.setProperty(richtext::kPropFb2BinMime, types);
    document.setProperty(richtext::kPropMetadata,
                         QByteArray("<description><title-info><coverpage><image l:href=\"#cov&quot;er\"/></coverpage>"
                                    "</title-info></description>"));
    document.addResource(QTextDocument::ImageResource, QUrl("img:inserted"), QImage::fromData(png(Qt::yellow)));
    document.addResource(QTextDocument::ImageResource, QUrl("fb2:resource-only"), QImage::fromData(png(Qt::cyan)));
    QTextCursor cursor(&document);
    // One stored picture twice (side by side, so in one fragment), a picture
    // only the document holds under an "fb2:" name and one under another
    // scheme, which gets a new id no stored binary has, and one that exists
    // nowhere.
    add_picture(document, cursor, "fb2:kept");
    add_picture(document, cursor, "fb2:kept");
    cursor.insertText(" ");
    add_picture(document, cursor, "fb2:resource-only");
    add_picture(document, cursor, "img:inserted");
    add_picture(document, cursor, "fb2:typed");
    add_picture(document, cursor, "fb2:nowhere");
    add_picture(document, cursor, "file:///etc/hostname");

    const QByteArray written = richtext::qdoc_to_fb2(document);
    EXPECT_EQ(body_of(written),
              "<section>\n<p><image l:href=\"#kept\"/><image l:href=\"#kept\"/> <image l:href=\"#resource-only\"/>"
              "<image l:href=\"#img2\"/><image l:href=\"#typed\"/></p>\n</section>\n");
    // The description's cover first, then the body's in order of first use;
    // a stored type of none is JPEG; ids and types escaped.
    QTextDocument png_check;
    const QString binaries = QString::fromUtf8(binaries_of(written));
    const QStringList lines = binaries.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "<binary id=\"cov&quot;er\" content-type=\"image/png\">" + cover.toBase64() + "</binary>");
    EXPECT_EQ(lines[1], "<binary id=\"kept\" content-type=\"image/jpeg\">" + jpeg.toBase64() + "</binary>");
    EXPECT_TRUE(lines[2].startsWith("<binary id=\"resource-only\" content-type=\"image/png\">"));
    EXPECT_TRUE(lines[3].startsWith("<binary id=\"img2\" content-type=\"image/png\">"));
    const QByteArray inserted = QByteArray::fromBase64(lines[3].section('>', 1, 1).section('<', 0, 0).toLatin1());
    EXPECT_EQ(QImage::fromData(inserted).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(lines[4], "<binary id=\"typed\" content-type=\"a&quot;&lt;b\">" + cover.toBase64() + "</binary>");
    EXPECT_EQ(lines[5], "</FictionBook>");
    check_with_outside_tools(written);

    // Read again: every written binary comes back under its id and type.
    const Read r = read(written);
    ASSERT_EQ(r.code, EDITOR_OK);
    std::vector<std::string> names;
    for (const Image& image : r.images) names.push_back(image.name + " " + image.mime);
    EXPECT_EQ(names, (std::vector<std::string>{"cov\"er image/png", "kept image/jpeg", "resource-only image/png",
                                               "img2 image/png", "typed a\"<b"}));
}

// The plain text of a read, as the editor shows it.
QString shown_text(const Read& r) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(r.html));
    return document.toPlainText();
}

TEST(Fb2Write, ALegacyBookReadSavedAndReadAgain) {
    const QByteArray cover = png(Qt::darkRed, 5);
    const QByteArray inline_picture = png(Qt::darkGreen, 4);
    const QString description = QStringLiteral(
        "<description>\r\n<title-info><genre>prose_classic</genre><author><first-name>Лев</first-name>"
        "<last-name>Толстой</last-name></author><book-title>Война и мир</book-title>"
        "<coverpage><image l:href=\"#cover.png\"/></coverpage><lang>ru</lang></title-info>\r\n</description>");
    const QString body = QStringLiteral(
        "<section><title><p>Том первый</p></title><epigraph><p>Эпиграф</p></epigraph>"
        "<p>— Eh bien, mon prince. <emphasis>Генуя</emphasis> и <strong>Лукка</strong>.</p>"
        "<poem><stanza><v>Мороз и солнце; день чудесный!</v><v>Ещё ты дремлешь, друг прелестный</v></stanza>"
        "<text-author>А. С. Пушкин</text-author></poem>"
        "<table><tr><th>Год</th><th>Событие</th></tr><tr><td>1805</td><td>Аустерлиц</td></tr></table>"
        "<cite><p>Цитата</p></cite><p><image l:href=\"#pic\"/></p>"
        "<section><title><p>Глава 1</p></title><p>Текст главы.</p></section></section>");
    QStringEncoder cp1251("windows-1251");
    const QByteArray legacy = book(cp1251(body), cp1251(description),
                                   binary("cover.png", cover) + binary("pic", inline_picture, "image/png"),
                                   "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    const Read first = read(legacy);
    ASSERT_EQ(first.code, EDITOR_OK);
    EXPECT_EQ(first.metadata, description.toUtf8());
    ASSERT_EQ(first.images.size(), 2u);

    const QByteArray saved = write_back(first);
    check_with_outside_tools(saved, {"Том первый", "Генуя", "Мороз и солнце", "А. С. Пушкин", "Аустерлиц", "Цитата",
                                     "Текст главы.", "Война и мир", "Толстой"});
    const Read second = read(saved);
    ASSERT_EQ(second.code, EDITOR_OK);
    EXPECT_EQ(shown_text(second), shown_text(first));
    EXPECT_EQ(second.metadata, first.metadata);
    ASSERT_EQ(second.images.size(), 2u);
    EXPECT_EQ(second.images[0].name, "cover.png");
    EXPECT_EQ(second.images[0].data, cover);
    EXPECT_EQ(second.images[1].name, "pic");
    EXPECT_EQ(second.images[1].data, inline_picture);

    // And once more: the book written from the second read is the same file.
    EXPECT_EQ(write_back(second), saved);
}

TEST(Fb2Write, EntryArguments) {
    EditorBuffer out;
    EXPECT_EQ(fictionbook_codec::fb2_rich_write(nullptr, &out), EDITOR_ERR_INVALID);
    EditorRichDocument doc{};
    EXPECT_EQ(fictionbook_codec::fb2_rich_write(&doc, nullptr), EDITOR_ERR_INVALID);

    // A book without a body, saved, keeps its description.
    const QByteArray description = "<description><title-info><book-title>Пусто</book-title></title-info></description>";
    const Read empty = read("<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">" + description +
                            "</FictionBook>");
    ASSERT_EQ(empty.code, EDITOR_OK);
    const QByteArray saved = write_back(empty);
    check_with_outside_tools(saved, {"Пусто"});
    EXPECT_EQ(read(saved).metadata, description);
}

}  // namespace
