// The text layer of PDF files through pdftext_rich_read: pages with text
// joined by a blank line, each page's words those of pdftotext, refusals
// for what has no text (a scan, a password, a cut file, a text file), and
// reads from several threads at once.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "pdf_builder.h"
#include "pdf_text_fixtures.h"
#include "qt_pdf_leaks.h"

namespace {

using pdf_test::Read;
using pdf_test::words;

QByteArray built(const zun_test::PdfBuilder& builder) {
    const std::string bytes = builder.build();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Lines of Latin-1 words (WinAnsi, as the builder writes them) on `pages`
// pages, page n's first word naming it.
zun_test::PdfBuilder report(int pages, int lines_per_page) {
    static const char* const kWords[] = {"Caf\xe9", "na\xef" "ve", "\xc6r\xf8", "stra\xdf" "e", "report", "line",
                                         "word", "gar\xe7on", "page", "\xfc" "ber", "se\xf1or", "text"};
    zun_test::PdfBuilder builder;
    for (int p = 0; p < pages; ++p) {
        const int page = builder.add_page();
        for (int l = 0; l < lines_per_page; ++l) {
            std::string line = l == 0 ? "Page" + std::to_string(p + 1) : std::string();
            for (int w = 0; w < 7; ++w) {
                if (!line.empty()) line += ' ';
                line += kWords[size_t(p * 31 + l * 7 + w) % std::size(kWords)];
            }
            builder.add_text(page, 48, 60 + 16 * l, 11, line);
        }
    }
    return builder;
}

TEST(PdfTextReadTest, ThreePagesWithABlankSecondGiveTheFirstABlankLineAndTheThird) {
    zun_test::PdfBuilder builder;
    builder.add_text(builder.add_page(), 72, 72, 12, "First page Caf\xe9");
    builder.add_page();
    builder.add_text(builder.add_page(), 72, 72, 12, "Third page");
    // Qt's PDF module keeps a little of a page without text.
    const auto read_ptr = zun_test::without_leak_check([&] { return std::make_unique<Read>(built(builder)); });
    const Read& read = *read_ptr;
    ASSERT_EQ(read.code, EDITOR_OK);
    EXPECT_EQ(read.text().trimmed(), QStringLiteral("First page Café\n\nThird page"));
    EXPECT_EQ(read.result.kind, uint32_t(EDITOR_RICH_KIND_PLAIN));
    EXPECT_EQ(read.result.format_key, nullptr);
    EXPECT_EQ(read.result.images, nullptr);
    EXPECT_EQ(read.result.image_count, 0u);
    EXPECT_EQ(read.result.chapters, nullptr);
    EXPECT_EQ(read.result.metadata, nullptr);
    EXPECT_EQ(read.result.source, nullptr);
    ASSERT_NE(read.result.free_result, nullptr);
}

TEST(PdfTextReadTest, EveryPagesWordsAreThoseOfPdftotext) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const zun_test::PdfBuilder builder = report(6, 30);
    ASSERT_TRUE(builder.write(path.toStdString()));
    const Read read(pdf_test::read_file(path));
    ASSERT_EQ(read.code, EDITOR_OK);
    const QStringList pages = read.text().split(QStringLiteral("\n\n"));
    ASSERT_EQ(pages.size(), 6);
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        const QStringList expected = words(pdf_test::pdftotext(path, page));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(words(pages[page - 1]), expected);
    }
}

TEST(PdfTextReadTest, WhatHasNoTextLayerIsRefused) {
    QTemporaryDir dir;
    zun_test::PdfBuilder scan;
    for (int i = 0; i < 2; ++i) scan.add_image(scan.add_page(), {36, 36, 500, 700}, 64, 64);
    const QByteArray text_pdf = built(report(2, 5));
    const QString plain = dir.filePath("plain.pdf");
    const QString locked = dir.filePath("locked.pdf");
    const QString owner_only = dir.filePath("owner-only.pdf");
    ASSERT_TRUE(pdf_test::write_file(plain, text_pdf));
    ASSERT_EQ(zun_test::run_program("qpdf", {"--encrypt", "user-secret", "owner-secret", "256", "--", plain, locked}), 0);
    ASSERT_EQ(zun_test::run_program("qpdf", {"--encrypt", "", "owner-secret", "256", "--", plain, owner_only}), 0);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"pictures only", built(scan)},
        {"locked by a password", pdf_test::read_file(locked)},
        {"cut in half", text_pdf.left(text_pdf.size() / 2)},
        {"cut after the header", text_pdf.left(9)},
        {"a text file named .pdf", QStringLiteral("Не PDF, просто текст 😀\r\n").toUtf8()},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt's PDF module keeps a little of a file it could not open.
        zun_test::without_leak_check([&] {
            const Read read(c.bytes);
            EXPECT_EQ(read.code, EDITOR_ERR_INVALID);
            EXPECT_TRUE(read.zeroed());
        });
    }
    // Encrypted without a password to open it: the text reads.
    const Read opened(pdf_test::read_file(owner_only));
    ASSERT_EQ(opened.code, EDITOR_OK);
    EXPECT_TRUE(opened.text().startsWith(QStringLiteral("Page1")));

    EXPECT_EQ(pdf_text_codec::pdftext_rich_read(reinterpret_cast<const unsigned char*>(text_pdf.constData()),
                                                size_t(text_pdf.size()), nullptr),
              EDITOR_ERR_INVALID);
}

TEST(PdfTextReadTest, ReleasingTwiceIsHarmless) {
    const QByteArray pdf = built(report(1, 2));
    EditorRichResult result{};
    ASSERT_EQ(pdf_text_codec::pdftext_rich_read(reinterpret_cast<const unsigned char*>(pdf.constData()),
                                                size_t(pdf.size()), &result),
              EDITOR_OK);
    auto* release = result.free_result;
    ASSERT_NE(release, nullptr);
    release(&result);
    const EditorRichResult zero{};
    EXPECT_EQ(std::memcmp(&result, &zero, sizeof result), 0);
    release(&result);
    release(nullptr);
}

TEST(PdfTextReadTest, ReadsFromSeveralThreadsAgreeWithOne) {
    const QByteArray pdfs[] = {built(report(12, 40)), built(report(3, 10))};
    std::vector<QString> alone;
    for (const QByteArray& pdf : pdfs) {
        const Read read(pdf);
        ASSERT_EQ(read.code, EDITOR_OK);
        alone.push_back(read.text());
    }
    std::atomic<int> disagreements{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                const size_t which = size_t(t + round) % 2;
                const Read read(pdfs[which]);
                if (read.code != EDITOR_OK || read.text() != alone[which]) ++disagreements;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(disagreements.load(), 0);
}

}  // namespace
