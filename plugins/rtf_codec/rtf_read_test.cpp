// Reading RTF: the scanner's cases as one table of whole bodies, pictures
// with the groups real writers put around them, the plug-in entry's record,
// and hostile input that must end without a crash.
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtf_codec.h"
#include "rtf_fixture.h"
#include "richtext/rtf_reader.h"

namespace {

const QString kHead = QStringLiteral("<html><body>");
const QString kTail = QStringLiteral("</body></html>");

QString body_of(const QByteArray& rtf, QList<richtext::RtfImage>* images = nullptr) {
    QList<richtext::RtfImage> ignored;
    const QString html = richtext::rtf_to_html(rtf, images ? images : &ignored);
    EXPECT_TRUE(html.startsWith(kHead) && html.endsWith(kTail)) << html.toStdString();
    return html.mid(kHead.size(), html.size() - kHead.size() - kTail.size());
}

QString p(const QString& text) { return QStringLiteral("<p style=\"white-space:pre-wrap;\">") + text + "</p>"; }

struct ReadCase {
    const char* name;
    QByteArray rtf;
    QString body;
};

TEST(RtfReadTest, ScannerCases) {
    const ReadCase cases[] = {
        {"a starred unknown destination hides its text", R"({\rtf1 {\*\unknown hidden}shown\par})", p("shown")},
        {"skipped tables and info", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0;}{\info{\title T}}body\par})",
         p("body")},
        {"bullet escape and tab make a bullet item", R"({\rtf1 \u8226?\tab one\par})", "<ul><li>one</li></ul>"},
        {"a numbered item after a bullet item closes the list",
         R"({\rtf1 \bullet\tab a\par 1.\tab b\par 2) c\par after\par})",
         "<ul><li>a</li></ul><ol><li>b</li><li>c</li></ol>" + p("after")},
        {"a negative escape is a unit from 0x8000 and skips its fallback", R"({\rtf1 \u-3913?x\par})",
         p(QString(QChar(0xF0B7)) + "x")},
        {"Word's fallback escape counts once", R"({\rtf1\uc1\u1055\'cf\u1088\'f0\par})", p("Пр")},
        {"a two-unit fallback of an escape and a control word", R"({\rtf1\uc2 \u1055\'cf\emdash x\par})", p("Пx")},
        {"a brace ends the fallback", R"({\rtf1\u1055{\b b}\par})", p("П<b>b</b>")},
        {"no fallback after uc0", R"({\rtf1\uc0\u1055 x\par})", p("Пx")},
        {"LibreOffice's emoji, its halves in two escapes", R"({\rtf1\uc0 \u55357\uc1 \u56832\'3f\par})", p("😀")},
        {"an emoji in bold stays one character", R"({\rtf1 {\b \u-10179?\u-8704?}\par})", p("<b>😀</b>")},
        {"code page 1251 escapes", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1\par})", p("Аб")},
        {"raw bytes decode through the code page", "{\\rtf1\\ansicpg1251 \xcf\xf0\xe8\\par}", p("При")},
        {"raw bytes without a code page are windows-1252", "{\\rtf1 caf\xe9 \x80\\par}", p("café €")},
        {"an unknown code page falls back to windows-1252", R"({\rtf1\ansicpg99999 \'e9\par})", p("é")},
        {"double-byte escapes of code page 932", R"({\rtf1\ansicpg932 \'93\'fa\'96\'7b\'8c\'ea\par})", p("日本語")},
        {"outline level 0 is h1, 6 is no heading", R"({\rtf1\outlinelevel0 T\par\outlinelevel6 x\par})",
         "<h1>T</h1>" + p("x")},
        {"a style sheet's heading styles",
         R"({\rtf1{\stylesheet{\s0 Normal;}{\s1\b Heading 1;}{\s2\outlinelevel1 Titel 2;}{\*\cs15 heading 1;}}
\pard\plain \s1 A\par\pard\s2 B\par\pard\s0 C\par\pard D\par\s15 E\par})",
         "<h1>A</h1><h2>B</h2>" + p("C") + p("D") + p("E")},
        {"LibreOffice's list texts", R"({\rtf1{\listtext\pard\plain  1.\tab}\ls2\li709\fi-283 one\par
{\listtext\pard\plain \u8226\'95\tab}two\par})",
         "<ol><li>one</li></ol><ul><li>two</li></ul>"},
        {"a heading keeps its alignment", R"({\rtf1\qr\outlinelevel1 H\par})",
         "<h2 style=\"text-align:right\">H</h2>"},
        {"alignment lasts until pard", R"({\rtf1\qc c\par j\par\pard l\par\qj x\par\ql y\par})",
         "<p style=\"white-space:pre-wrap;text-align:center;\">c</p>"
         "<p style=\"white-space:pre-wrap;text-align:center;\">j</p>" +
             p("l") + "<p style=\"white-space:pre-wrap;text-align:justify;\" align=\"justify\">x</p>" + p("y")},
        {"a left indent quotes the next paragraph only", R"({\rtf1\li720 q\par n\par\li720\li0 m\par})",
         "<blockquote>" + p("q") + "</blockquote>" + p("n") + p("m")},
        {"a hyperlink field", R"({\rtf1{\field{\*\fldinst HYPERLINK "https://e.org/?a=1&b=2"}{\fldrslt click}} after\par})",
         p("<a href=\"https://e.org/?a=1&amp;b=2\">click</a> after")},
        {"LibreOffice's field with nested groups",
         R"({\rtf1{\field{\*\fldinst {\rtlch HYPERLINK "https://e.org/ru" }}{\fldrslt {\ul\ulc0 \u1089\'3f\u1089\'3f}}}\par})",
         p("<a href=\"https://e.org/ru\"><u>сс</u></a>")},
        {"a field that is not a link shows its result", R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 7}}\par})", p("7")},
        {"formatting nests innermost strike", R"({\rtf1 {\b\i\ul\strike x}\b0 y\b\b0 z\par})",
         p("<b><i><u><s>x</s></u></i></b>yz")},
        {"plain clears the flags, ulnone the underline", R"({\rtf1\b a\plain b\ul c\ulnone d\par})",
         p("<b>a</b>b<u>c</u>d")},
        {"escaped characters and markup letters", R"({\rtf1 a\\b\{c\}<&>\~d\par})",
         p(QStringLiteral("a\\b{c}&lt;&amp;&gt;") + QChar(0x00A0) + "d")},
        {"line and tab", R"({\rtf1 a\line b\tab c\par})", p("a<br/>b&#9;c")},
        {"a backslash before a line break ends the paragraph", "{\\rtf1 a\\\r\nb\\\nc}", p("a") + p("b") + p("c")},
        {"line breaks in the file are not text", "{\\rtf1 one\r\ntwo\\par}", p("onetwo")},
        {"table cells are paragraphs", R"({\rtf1\trowd\cellx100\cellx200\intbl a\cell b\cell\row})", p("a") + p("b")},
        {"Hebrew and CJK escapes", R"({\rtf1 \u1513?\u1500?\u1493?\u1501? \u28450?\u23383?\par})", p("שלום 漢字")},
        {"text without a final par", R"({\rtf1 last})", p("last")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_of(c.rtf).toStdString(), c.body.toStdString());
    }
}

TEST(RtfReadTest, HtmlEscapeKeepsQuotes) {
    EXPECT_EQ(richtext::html_escape(QStringLiteral("a&b<c>\"d'")), QStringLiteral("a&amp;b&lt;c&gt;\"d'"));
}

QByteArray hex(const QByteArray& bytes) { return bytes.toHex(); }

TEST(RtfReadTest, PicturesComeBackAsTheirImages) {
    const QByteArray red = rtf_fixture::png(Qt::red);
    const QByteArray blue = rtf_fixture::png(Qt::blue, 4, 4);
    struct PictureCase {
        const char* name;
        QByteArray rtf;
        QList<QPair<QByteArray, QString>> images;  // data, type
        QString body;
    };
    const QString img1 = QStringLiteral("<img src=\"rtf:img_1\"/>");
    const QString img2 = QStringLiteral("<img src=\"rtf:img_2\"/>");
    const PictureCase cases[] = {
        {"a PNG with a picture property and an identifier group",
         "{\\rtf1{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv Abc def}}}{\\*\\blipuid 0123456789abcdef0123456789abcdef}"
         "\\pngblip\\picw3\\pich2 " + hex(red) + "}\\par}",
         {{red, "image/png"}}, p(img1)},
        {"LibreOffice's picture and its metafile copy give one picture",
         "{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}\\picscalex100\\pngblip\n" +
             hex(red).insert(10, "\r\n") + "}}{\\nonshppict{\\pict\\picw3\\wmetafile8 0100090000}}after\\par}",
         {{red, "image/png"}}, p(img1 + "after")},
        {"a JPEG type and a picture without a type",
         "{\\rtf1{\\pict\\jpegblip ffd8ffe0}{\\pict " + hex(blue) + "}\\par}",
         {{QByteArray::fromHex("ffd8ffe0"), "image/jpeg"}, {blue, ""}}, p(img1 + img2)},
        {"a picture without data adds nothing and keeps the count",
         "{\\rtf1{\\pict\\pngblip}{\\pict\\pngblip " + hex(blue) + "}\\par}", {{blue, "image/png"}}, p(img1)},
        {"binary picture data", "{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(red.size()) + " " + red + "}x\\par}",
         {{red, "image/png"}}, p(img1 + "x")},
        {"text inside a picture is not text", "{\\rtf1{\\pict\\pngblip\\b bold\\par " + hex(red) + "}\\par}",
         {{QByteArray::fromHex("bd") + red, "image/png"}}, p(img1)},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<richtext::RtfImage> images;
        EXPECT_EQ(body_of(c.rtf, &images).toStdString(), c.body.toStdString());
        ASSERT_EQ(images.size(), c.images.size());
        for (qsizetype i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].name, QStringLiteral("img_%1").arg(i + 1));
            EXPECT_EQ(images[i].data.toHex().toStdString(), c.images[i].first.toHex().toStdString());
            EXPECT_EQ(images[i].mime, c.images[i].second);
        }
    }
    QList<richtext::RtfImage> images;
    body_of("{\\rtf1{\\*\\shppict{\\pict{\\*\\blipuid 00ff00ff00ff00ff00ff00ff00ff00ff}\\pngblip " + hex(red) + "}}}",
            &images);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(QImage::fromData(images[0].data).pixelColor(1, 1), QColor(Qt::red));
}

TEST(RtfReadTest, WithoutAnImageListPicturesAreSkipped) {
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip " + hex(rtf_fixture::png(Qt::red)) + " hidden}b\\par}";
    EXPECT_EQ(richtext::rtf_to_html(rtf, nullptr), kHead + p("ab") + kTail);
}

void expect_zero(const EditorRichResult& r) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(RtfReadTest, TheEntryFillsItsRecordOrRefuses) {
    const QByteArray red = rtf_fixture::png(Qt::red);
    const QByteArray rtf = "\r\n \t{\\rtf1 \\u1055?\\u1088?\\u1080?{\\pict\\pngblip " + hex(red) + "}\\par}\n";
    const auto* data = reinterpret_cast<const unsigned char*>(rtf.constData());
    EXPECT_EQ(rtf_codec::rtf_rich_read(data, size_t(rtf.size()), nullptr), EDITOR_ERR_INVALID);

    EditorRichResult result;
    ASSERT_EQ(rtf_codec::rtf_rich_read(data, size_t(rtf.size()), &result), EDITOR_OK);
    EXPECT_EQ(result.kind, EDITOR_RICH_KIND_HTML);
    EXPECT_STREQ(result.format_key, "rtf");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.text), result.text_len),
              (kHead + p("При<img src=\"rtf:img_1\"/>") + kTail).toStdString());
    ASSERT_EQ(result.image_count, 1u);
    EXPECT_STREQ(result.images[0].name, "img_1");
    EXPECT_STREQ(result.images[0].mime, "image/png");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(result.images[0].data), qsizetype(result.images[0].size)), red);
    EXPECT_EQ(result.chapter_count, 0u);
    EXPECT_EQ(result.metadata, nullptr);
    const auto release = result.free_result;
    release(&result);
    expect_zero(result);
    release(&result);

    for (const QByteArray& refused : {QByteArray(), QByteArray("{\\rt"), QByteArray("x{\\rtf1}"),
                                      QByteArray("{\\RTF1}"), QByteArray("<html>{\\rtf1}")}) {
        SCOPED_TRACE(refused.toStdString());
        EditorRichResult r;
        std::memset(&r, 0xab, sizeof r);
        EXPECT_EQ(rtf_codec::rtf_rich_read(reinterpret_cast<const unsigned char*>(refused.constData()),
                                           size_t(refused.size()), &r),
                  EDITOR_ERR_INVALID);
        expect_zero(r);
    }
}

// Hostile files end, without a crash, in some HTML; the benchmark shows the
// scanner stays linear on them.
TEST(RtfReadTest, HostileInputEnds) {
    struct Hostile {
        const char* name;
        QByteArray rtf;
        const char* contains;
    };
    QByteArray nested = "{\\rtf1 ";
    nested += QByteArray(1000000, '{') + "deep" + QByteArray(1000000, '}');
    QByteArray picture = "{\\rtf1{\\pict\\pngblip ";
    picture += QByteArray(100 << 20, 'a');
    picture += "}tail}";
    const Hostile cases[] = {
        {"a million nested groups", nested, "deep"},
        {"stray closing braces", "{\\rtf1}}}} a}}\\par}}}", "a"},
        {"a 100 MB picture", picture, "<img src=\"rtf:img_1\"/>tail"},
        {"binary data longer than the file", "{\\rtf1 a\\bin99999999 xyz", "a"},
        {"binary data outside a picture is not text", "{\\rtf1 a\\bin3 {}}b\\par}", ">ab<"},
        {"a parameter of a million digits", "{\\rtf1\\b" + QByteArray(1 << 20, '9') + " x\\par}", "<b>x</b>"},
        {"a huge fallback count", "{\\rtf1\\uc" + QByteArray(1 << 20, '7') + "\\u1055 abc}def\\par}", "Пdef"},
        {"a control word of a million letters", "{\\rtf1\\" + QByteArray(1 << 20, 'q') + " x\\par}", ">x<"},
        {"a lone backslash at the end", "{\\rtf1 a\\", ">a<"},
        {"a cut hex escape is text", "{\\rtf1 a\\'4", ">a4<"},
        {"NUL bytes", QByteArray("{\\rtf1 a\0b\\'00c\\par}", 20), "a"},
        {"a field that never closes", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x", "<html>"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        QList<richtext::RtfImage> images;
        const QString html = richtext::rtf_to_html(c.rtf, &images);
        EXPECT_TRUE(html.endsWith(kTail));
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.contains))) << html.left(400).toStdString();
    }
}

}  // namespace
