// Writing RTF: the dialect byte for byte, and what the reader brings back of
// a document the writer wrote.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

#include "rtf_codec.h"
#include "rtf_fixture.h"
#include "richtext/paragraph_style.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

namespace {

const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\n";

std::string rtf_of_html(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return richtext::qdoc_to_rtf(document).toStdString();
}

TEST(RtfWriteTest, EscapesEveryUnit) {
    struct Case {
        QString text;
        const char* rtf;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\b{c}\td", "a\\\\b\\{c\\}\\tab d"},
        {QString(QChar(0x2022)), "\\u8226?"},
        {"Ünï", "\\u220?n\\u239?"},
        {"漢", "\\u28450?"},
        {"😀", "\\u-10179?\\u-8704?"},
        {QString(QChar(0x7F)) + QChar(0x80), "\x7f\\u128?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(richtext::escape_and_encode(c.text).toStdString(), c.rtf);
    }
}

TEST(RtfWriteTest, WritesItsDialect) {
    struct Case {
        const char* name;
        QString html;
        std::string body;  // everything between the header and the closing "}\n"
    };
    const Case cases[] = {
        {"an empty document", "", "\\pard\\ql\\plain \\par\n"},
        {"a centred level-2 heading, all of it bold", "<h2 align=\"center\">Über <i>alles</i></h2>",
         "\\pard\\qc\\outlinelevel1\\plain \\fs32 \\b \\u220?ber \\b0 \\b \\i alles\\i0 \\b0 \\par\n"},
        {"the third numbered item", "<ol><li>a</li><li>b</li><li>c</li></ol>",
         "\\pard\\ql\\plain \\fi-360\\li720 1.\\tab a\\par\n\\pard\\ql\\plain \\fi-360\\li720 2.\\tab b\\par\n"
         "\\pard\\ql\\plain \\fi-360\\li720 3.\\tab c\\par\n"},
        {"a bullet item", "<ul><li>x</li></ul>", "\\pard\\ql\\plain \\fi-360\\li720 \\u8226?\\tab x\\par\n"},
        {"a quote", "<blockquote>q</blockquote>", "\\pard\\ql\\plain \\li720 q\\par\n"},
        {"a link", "<p><a href=\"https://e.org/ü?a={1}\">go</a></p>",
         "\\pard\\ql\\plain {\\field{\\*\\fldinst HYPERLINK \"https://e.org/\\u252??a=\\{1\\}\"}{\\fldrslt \\ul "
         "go\\ulnone }}\\par\n"},
        {"character formatting", "<p><b>b</b><i>i</i><u>u</u><s>s</s><span style=\"font-weight:400\">n</span></p>",
         "\\pard\\ql\\plain \\b b\\b0 \\i i\\i0 \\ul u\\ulnone \\strike s\\strike0 n\\par\n"},
        {"right, justified and level-4 heading sizes",
         "<p align=\"right\">r</p><p align=\"justify\">j</p><h4>h</h4><h1>t</h1>",
         "\\pard\\qr\\plain r\\par\n\\pard\\qj\\plain j\\par\n\\pard\\ql\\outlinelevel3\\plain \\b h\\b0 \\par\n"
         "\\pard\\ql\\outlinelevel0\\plain \\fs36 \\b t\\b0 \\par\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtf_of_html(c.html), kHeader + c.body + "}\n");
    }
}

TEST(RtfWriteTest, WritesTextAndPicturesExactly) {
    QTextDocument document;
    const QImage image = QImage::fromData(rtf_fixture::png(Qt::green));
    document.addResource(QTextDocument::ImageResource, QUrl("rtf:img_1"), image);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a\\b{c}\td 😀 "));
    QTextImageFormat picture;
    picture.setName(QStringLiteral("rtf:img_1"));
    cursor.insertImage(picture);
    QTextImageFormat missing;
    missing.setName(QStringLiteral("rtf:nowhere"));
    cursor.insertImage(missing);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    EXPECT_EQ(richtext::qdoc_to_rtf(document).toStdString(),
              kHeader + "\\pard\\ql\\plain a\\\\b\\{c\\}\\tab d \\u-10179?\\u-8704? {\\pict\\pngblip\\picw3\\pich2"
                        "\\picwgoal45\\pichgoal30 " + png.toHex().toStdString() + "}\\par\n}\n");
    EXPECT_TRUE(richtext::written_by_this_writer(richtext::qdoc_to_rtf(document)));
    EXPECT_FALSE(richtext::written_by_this_writer("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}x"));
    EXPECT_FALSE(richtext::written_by_this_writer("{\\rtf1\\ansi\n"));
}

// The writer's file read back into a document, as the rich tab loads it.
void load_back(const QByteArray& rtf, QTextDocument& document) {
    QList<richtext::RtfImage> images;
    const QString html = richtext::rtf_to_html(rtf, &images);
    for (const richtext::RtfImage& image : images) {
        document.addResource(QTextDocument::ImageResource, QUrl("rtf:" + image.name), QImage::fromData(image.data));
    }
    document.setHtml(html);
}

TEST(RtfWriteTest, ReadingBackKeepsTheDocument) {
    QTextDocument original;
    original.addResource(QTextDocument::ImageResource, QUrl("rtf:pic"), QImage::fromData(rtf_fixture::png(Qt::blue)));
    original.setHtml(QStringLiteral(
        "<h1>Заголовок 😀</h1><h3 align=\"right\">שלום</h3>"
        "<p align=\"center\">centre <b>bold</b> <i>italic</i> <u>under</u> <s>struck</s> "
        "<a href=\"https://例え.jp/パス\">リンク</a></p>"
        "<ul><li>one</li><li>two</li></ul><ol><li>first</li><li>second</li></ol>"
        "<blockquote>quoted</blockquote><p align=\"justify\">pic <img src=\"rtf:pic\"/></p>"));
    const QByteArray rtf = richtext::qdoc_to_rtf(original);
    QTextDocument back;
    load_back(rtf, back);

    const QStringList expected_text = {"Заголовок 😀", "שלום", "centre bold italic under struck リンク", "one",
                                       "two", "first", "second", "quoted",
                                       "pic " + QString(QChar::ObjectReplacementCharacter)};
    QStringList text;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next()) text << b.text();
    EXPECT_EQ(text, expected_text);

    const QTextBlock h1 = back.findBlockByNumber(0);
    EXPECT_EQ(h1.blockFormat().headingLevel(), 1);
    const QTextBlock h3 = back.findBlockByNumber(1);
    EXPECT_EQ(h3.blockFormat().headingLevel(), 3);
    EXPECT_EQ(h3.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const QTextBlock line = back.findBlockByNumber(2);
    EXPECT_EQ(line.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QMap<QString, QTextCharFormat> formats;
    for (auto it = line.begin(); !it.atEnd(); ++it) formats[it.fragment().text()] = it.fragment().charFormat();
    EXPECT_GE(formats.value("bold").fontWeight(), 600);
    EXPECT_TRUE(formats.value("italic").fontItalic());
    EXPECT_TRUE(formats.value("under").fontUnderline());
    EXPECT_TRUE(formats.value("struck").fontStrikeOut());
    EXPECT_EQ(formats.value("リンク").anchorHref(), QStringLiteral("https://例え.jp/パス"));
    EXPECT_FALSE(formats.value("centre ").fontItalic());

    for (int n : {3, 4}) {
        ASSERT_NE(back.findBlockByNumber(n).textList(), nullptr);
        EXPECT_EQ(back.findBlockByNumber(n).textList()->format().style(), QTextListFormat::ListDisc);
    }
    for (int n : {5, 6}) {
        ASSERT_NE(back.findBlockByNumber(n).textList(), nullptr);
        EXPECT_EQ(back.findBlockByNumber(n).textList()->format().style(), QTextListFormat::ListDecimal);
    }
    EXPECT_EQ(back.findBlockByNumber(6).textList()->itemNumber(back.findBlockByNumber(6)), 1);
    EXPECT_EQ(richtext::paragraph_style_of(back.findBlockByNumber(7)), richtext::BlockStyle::Quote);
    EXPECT_NE(richtext::paragraph_style_of(back.findBlockByNumber(8)), richtext::BlockStyle::Quote);
    EXPECT_EQ(back.findBlockByNumber(8).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

    const QTextBlock pic = back.findBlockByNumber(8);
    QString picture_name;
    for (auto it = pic.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) picture_name = it.fragment().charFormat().toImageFormat().name();
    ASSERT_EQ(picture_name, QStringLiteral("rtf:img_1"));
    const QImage image = back.resource(QTextDocument::ImageResource, QUrl(picture_name)).value<QImage>();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(Qt::blue));

    // Written again, the document read back gives the same file.
    EXPECT_EQ(richtext::qdoc_to_rtf(back).toStdString(), rtf.toStdString());
}

// The entry writes the host's PNG bytes as they are, not encoded again.
TEST(RtfWriteTest, TheEntryRebuildsTheHostDocument) {
    rtf_fixture::HostDocument host("<p>a <img src=\"rtf:img_1\"/></p>");
    const QByteArray stored = rtf_fixture::png(Qt::red, 3, 2, 100);
    ASSERT_NE(stored, rtf_fixture::png(Qt::red));
    host.images.push_back({"img_1", stored});
    EXPECT_EQ(rtf_codec::rtf_rich_write(nullptr, nullptr), EDITOR_ERR_INVALID);
    EXPECT_EQ(rtf_codec::rtf_rich_write(host.get(), nullptr), EDITOR_ERR_INVALID);
    EditorBuffer out;
    ASSERT_EQ(rtf_codec::rtf_rich_write(host.get(), &out), EDITOR_OK);
    const std::string written(reinterpret_cast<const char*>(out.data), out.size);
    EXPECT_EQ(out.capacity, out.size);
    EXPECT_EQ(written.rfind(kHeader, 0), 0u);
    EXPECT_NE(written.find("{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30 " + stored.toHex().toStdString() + "}"),
              std::string::npos);
    out.free(&out);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.size, 0u);
}

// A picture the HTML names by a path is not read from disk: only the
// pictures the host lends are written.
TEST(RtfWriteTest, TheEntryReadsNoPictureFromDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("on disk.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtf_fixture::png(Qt::yellow));
    file.close();
    const QString url = QUrl::fromLocalFile(file.fileName()).toString();
    rtf_fixture::HostDocument host(("<p>x<img src=\"" + file.fileName() + "\"/><img src=\"" + url + "\"/></p>").toStdString());
    EditorBuffer out;
    ASSERT_EQ(rtf_codec::rtf_rich_write(host.get(), &out), EDITOR_OK);
    const std::string written(reinterpret_cast<const char*>(out.data), out.size);
    out.free(&out);
    EXPECT_EQ(written, kHeader + "\\pard\\ql\\plain x\\par\n}\n");
}

}  // namespace
