// A rich document exported through pdftext_rich_write: a valid PDF file
// (qpdf --check), its title in the information only when the document has
// one, and its text as pdftotext reads it back, page by page, with the page
// number Qt's document printing puts at the foot of each page.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "pdf_text_fixtures.h"

namespace {

using pdf_test::words;
using pdf_test::write_pdf;

QByteArray long_document(int paragraphs) {
    QByteArray html = "<h1>Отчёт о работе</h1>";
    for (int i = 0; i < paragraphs; ++i) {
        html += "<p>Абзац " + QByteArray::number(i) + " naïve café Straße 漢字 текст строки " +
                QByteArray::number(i * 7) + "</p>";
    }
    return html;
}

QStringList document_words(int paragraphs) {
    QStringList expected = {"Отчёт", "о", "работе"};
    for (int i = 0; i < paragraphs; ++i) {
        expected << "Абзац" << QString::number(i) << "naïve" << "café" << "Straße" << "漢字" << "текст" << "строки"
                 << QString::number(i * 7);
    }
    return expected;
}

TEST(PdfTextWriteTest, TheExportIsAValidPdfWithItsTitleOnlyWhenItHasOne) {
    QTemporaryDir dir;
    struct Case {
        const char* title;
        QString shown;  // pdfinfo's Title line; empty for none
    };
    const Case cases[] = {
        {"Годовой отчёт 2026 — 漢字", QStringLiteral("Годовой отчёт 2026 — 漢字")},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        int code = 0;
        const QByteArray pdf = write_pdf("<p>Привет, мир</p><p>Second paragraph</p>", c.title, &code);
        ASSERT_EQ(code, EDITOR_OK);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const QString path = dir.filePath("export.pdf");
        ASSERT_TRUE(pdf_test::write_file(path, pdf));
        QByteArray report;
        EXPECT_EQ(zun_test::run_program("qpdf", {"--check", path}, &report), 0) << report.toStdString();
        EXPECT_EQ(pdf_test::pdfinfo(path, "Title"), c.shown);
        EXPECT_TRUE(pdf_test::pdfinfo(path, "Page size").endsWith(QStringLiteral("(A4)")));
    }
}

TEST(PdfTextWriteTest, PdftotextReadsTheDocumentBackPageByPageWithItsNumbers) {
    QTemporaryDir dir;
    constexpr int kParagraphs = 160;
    const QByteArray pdf = write_pdf(long_document(kParagraphs), "Отчёт");
    ASSERT_FALSE(pdf.isEmpty());
    const QString path = dir.filePath("long.pdf");
    ASSERT_TRUE(pdf_test::write_file(path, pdf));
    const int pages = pdf_test::pdfinfo(path, "Pages").toInt();
    ASSERT_GT(pages, 2);
    QStringList text;
    for (int page = 1; page <= pages; ++page) {
        QStringList found = words(pdf_test::pdftotext(path, page));
        ASSERT_FALSE(found.isEmpty()) << "page " << page;
        EXPECT_EQ(found.takeLast(), QString::number(page)) << "the number at the foot of page " << page;
        text += found;
    }
    EXPECT_EQ(text, document_words(kParagraphs));

    // The plug-in's own read of its export gives the same words.
    const pdf_test::Read read(pdf);
    ASSERT_EQ(read.code, EDITOR_OK);
    QStringList read_words = words(read.text());
    for (int page = pages; page >= 1; --page) {
        const qsizetype at = read_words.lastIndexOf(QString::number(page));
        ASSERT_GE(at, 0);
        read_words.removeAt(at);
    }
    EXPECT_EQ(read_words, document_words(kParagraphs));
}

TEST(PdfTextWriteTest, NullArgumentsAreRefused) {
    EditorBuffer out{};
    EXPECT_EQ(pdf_text_codec::pdftext_rich_write(nullptr, &out), EDITOR_ERR_INVALID);
    EXPECT_EQ(out.data, nullptr);
    EditorRichDocument doc{};
    doc.html = "";
    doc.title = "";
    EXPECT_EQ(pdf_text_codec::pdftext_rich_write(&doc, nullptr), EDITOR_ERR_INVALID);
    // An empty document still prints one numbered page.
    doc.epub_opf_path = "";
    doc.image_scheme = "";
    EXPECT_EQ(pdf_text_codec::pdftext_rich_write(&doc, &out), EDITOR_OK);
    EXPECT_GT(out.size, 4u);
    EXPECT_EQ(out.capacity, out.size);
    ASSERT_NE(out.free, nullptr);
    out.free(&out);
}

}  // namespace
