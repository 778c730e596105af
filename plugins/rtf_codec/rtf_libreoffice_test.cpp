// RTF as another program writes and reads it: LibreOffice turns HTML
// fixtures into RTF files, which this reader must bring back paragraph for
// paragraph as LibreOffice's own text export of them; and LibreOffice's text
// export of this writer's files must equal the document's text. Each test
// runs one LibreOffice at a time with a private profile.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

#include "rtf_codec.h"
#include "rtf_fixture.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

namespace {

class LibreOffice {
public:
    bool found() const { return !program_.isEmpty(); }

    // Converts `files` (in `folder`) with `filter` into `folder`.
    ::testing::AssertionResult convert(const QString& folder, const QStringList& files, const QString& filter) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments = {"--headless", "--norestore",
                                 "-env:UserInstallation=" + QUrl::fromLocalFile(profile_.path()).toString(),
                                 "--convert-to", filter, "--outdir", folder};
        for (const QString& file : files) arguments << QDir(folder).filePath(file);
        process.start(program_, arguments);
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            return ::testing::AssertionFailure() << "LibreOffice did not finish: " << process.readAll().toStdString();
        }
        if (process.exitCode() != 0)
            return ::testing::AssertionFailure() << "LibreOffice failed: " << process.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

private:
    QString program_ = QStandardPaths::findExecutable("soffice");
    QTemporaryDir profile_;
};

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A paragraph's text without list markers, pictures and the differences in
// white space the two exports make.
QString normalised(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar(0x00A0), u' ');
    text.replace(u'\t', u' ');
    text = text.simplified();
    if (text.startsWith(QChar(0x2022))) text = text.mid(1).trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit()) ++digits;
    if (digits > 0 && digits + 1 < text.size() && text.at(digits) == u'.' && text.at(digits + 1) == u' ')
        text = text.mid(digits + 2);
    return text;
}

QStringList paragraphs_of_text_export(const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList out;
    for (const QString& line : text.split(QRegularExpression("\r\n|\n")))
        if (const QString n = normalised(line); !n.isEmpty()) out << n;
    return out;
}

QStringList paragraphs_of(const QTextDocument& document) {
    QStringList out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (const QString& line : b.text().split(QChar::LineSeparator))
            if (const QString n = normalised(line); !n.isEmpty()) out << n;
    }
    return out;
}

QByteArray png_data_url(QColor colour) {
    return "data:image/png;base64," + rtf_fixture::png(colour, 4, 3).toBase64();
}

const QString kLongLine = [] {
    QString line;
    while (line.size() < 100000) line += QStringLiteral("Длинная строка 長い行 שורה ארוכה long line 😀 ");
    return line.trimmed();
}();

QByteArray html_page(const QString& body) {
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>f</title></head><body>") + body +
            QStringLiteral("</body></html>"))
        .toUtf8();
}

TEST(RtfLibreOfficeTest, ItsRtfFilesReadAsItsOwnTextExportOfThem) {
    LibreOffice office;
    if (!office.found()) GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    write_file(work.filePath("mixed.html"),
               html_page("<h1>Заголовок один</h1>"
                         "<p>Plain <b>bold</b> <i>italic</i> <u>under</u> <s>strike</s> and "
                         "<a href=\"https://example.org/path?q=1&amp;r=2\">a link</a>.</p>"
                         "<h2>漢字かなカナ 😀</h2>"
                         "<ul><li>first bullet</li><li>второй пункт</li></ul>"
                         "<ol><li>one</li><li>two</li><li>three</li></ol>"
                         "<blockquote><p>A quotation, «цитата».</p></blockquote>"
                         "<p>Picture: <img src=\"" + QString::fromLatin1(png_data_url(Qt::red)) +
                         "\" width=\"4\" height=\"3\"></p>"
                         "<table><tr><td>cell a</td><td>ячейка b</td></tr><tr><td>三</td><td>ד</td></tr></table>"
                         "<h3>שלום עולם</h3><p>עברית with English and 123 inside.</p>"));
    write_file(work.filePath("long.html"), html_page("<p>" + kLongLine + "</p><p>after the long line</p>"));
    ASSERT_TRUE(office.convert(work.path(), {"mixed.html", "long.html"}, "rtf:Rich Text Format"));
    ASSERT_TRUE(office.convert(work.path(), {"mixed.rtf", "long.rtf"}, "txt:Text (encoded):UTF8"));

    struct Parsed {
        QTextDocument document;
        QList<richtext::RtfImage> images;
    };
    auto parse = [&](const QString& name, Parsed& parsed) {
        const QByteArray rtf = read_file(work.filePath(name + ".rtf"));
        ASSERT_FALSE(rtf.isEmpty()) << name.toStdString();
        EditorRichResult result;
        ASSERT_EQ(rtf_codec::rtf_rich_read(reinterpret_cast<const unsigned char*>(rtf.constData()), size_t(rtf.size()),
                                           &result),
                  EDITOR_OK);
        for (uint64_t i = 0; i < result.image_count; ++i) {
            const EditorRichImage& image = result.images[i];
            parsed.images.append({QString::fromUtf8(image.name),
                                  QByteArray(reinterpret_cast<const char*>(image.data), qsizetype(image.size)),
                                  QString::fromUtf8(image.mime)});
            parsed.document.addResource(QTextDocument::ImageResource, QUrl("rtf:" + parsed.images.back().name),
                                        QImage::fromData(parsed.images.back().data));
        }
        parsed.document.setHtml(
            QString::fromUtf8(reinterpret_cast<const char*>(result.text), qsizetype(result.text_len)));
        result.free_result(&result);
        EXPECT_EQ(paragraphs_of(parsed.document),
                  paragraphs_of_text_export(read_file(work.filePath(name + ".txt"))))
            << name.toStdString();
    };

    Parsed mixed;
    ASSERT_NO_FATAL_FAILURE(parse("mixed", mixed));
    Parsed long_line;
    ASSERT_NO_FATAL_FAILURE(parse("long", long_line));
    EXPECT_EQ(long_line.document.begin().text(), kLongLine);

    QMap<QString, int> headings;
    QMap<QString, QTextListFormat::Style> items;
    QMap<QString, QString> links;
    QImage picture;
    for (QTextBlock b = mixed.document.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0) headings[b.text()] = b.blockFormat().headingLevel();
        if (b.textList()) items[b.text()] = b.textList()->format().style();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor()) links[it.fragment().text()] = format.anchorHref();
            if (format.isImageFormat()) {
                picture = mixed.document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                              .value<QImage>();
            }
        }
    }
    EXPECT_EQ(headings, (QMap<QString, int>{{"Заголовок один", 1}, {"漢字かなカナ 😀", 2}, {"שלום עולם", 3}}));
    EXPECT_EQ(items, (QMap<QString, QTextListFormat::Style>{{"first bullet", QTextListFormat::ListDisc},
                                                            {"второй пункт", QTextListFormat::ListDisc},
                                                            {"one", QTextListFormat::ListDecimal},
                                                            {"two", QTextListFormat::ListDecimal},
                                                            {"three", QTextListFormat::ListDecimal}}));
    EXPECT_EQ(links, (QMap<QString, QString>{{"a link", "https://example.org/path?q=1&r=2"}}));
    ASSERT_EQ(mixed.images.size(), 1) << "the metafile copy is not a second picture";
    EXPECT_EQ(mixed.images[0].mime, QStringLiteral("image/png"));
    ASSERT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixelColor(3, 2), QColor(Qt::red));
}

TEST(RtfLibreOfficeTest, ItReadsThisWritersFilesAsTheirText) {
    LibreOffice office;
    if (!office.found()) GTEST_SKIP() << "soffice is not installed";
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl("rtf:p"), QImage::fromData(rtf_fixture::png(Qt::blue)));
    document.setHtml(
        "<h1>Заголовок 😀 🇺🇦</h1><h2 align=\"center\">漢字かなカナ、句読点。</h2>"
        "<p>Mixed <b>bold</b> <i>курсив</i> <u>下線</u> <s>struck</s> <a href=\"https://例え.jp/\">リンク</a> "
        "a\\b{c}</p><ul><li>первый</li><li>second 😀</li></ul><ol><li>一</li><li>二</li></ol>"
        "<blockquote>עברית ועוד</blockquote><p>pic <img src=\"rtf:p\"/> after</p><p>" +
        kLongLine + "</p>");
    write_file(work.filePath("ours.rtf"), richtext::qdoc_to_rtf(document));
    ASSERT_TRUE(office.convert(work.path(), {"ours.rtf"}, "txt:Text (encoded):UTF8"));
    EXPECT_EQ(paragraphs_of_text_export(read_file(work.filePath("ours.txt"))), paragraphs_of(document));
}

}  // namespace
