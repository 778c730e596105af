#include "app/format_views/pdf/pdf_link_source.h"

#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/format_views/pdf/pdf_document_source.h"
#include "pdf_fixture.h"
#include "qt_pdf_leaks.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

class PdfLinkSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Broken files are loaded out of the leak check (see qt_pdf_leaks.h).
    bool load(const QString& path) {
        const bool ok =
            zun_test::without_leak_check([&] { return load_pdf_document(document_, path.toStdString(), &error_); });
        source_.set_document(&document_);
        return ok;
    }

    static void expect_rect(const QRectF& actual, const QRectF& expected, const char* what) {
        EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
        EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
        EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
        EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
    }

    QTemporaryDir dir_;
    QPdfDocument document_;
    PdfLinkSource source_;
    std::string error_;
};

TEST_F(PdfLinkSourceTest, ReadsAddressesPagesAndNamedDestinationsInPoints) {
    zun_test::PdfBuilder pdf;
    pdf.add_page(612, 792);
    pdf.add_page(300, 400);  // a smaller page: locations scale by their own page
    pdf.add_page(842, 595);
    pdf.add_text(0, 72, 72, 14, "Links to elsewhere");
    pdf.add_uri_link(0, {72, 100, 150, 20}, "https://example.org/caf%C3%A9?q=1#top");
    pdf.add_goto_link(0, {72, 140, 150, 20}, 2, 36, 300, 1.5);
    pdf.add_named_link(0, {72, 180, 150, 20}, "chapter-two");
    pdf.add_named_destination("chapter-two", 1, 0, 120);
    pdf.add_outline_item("Start", 0);
    pdf.add_outline_item("Chapter two", 1);
    ASSERT_TRUE(load(
        zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("links.pdf"), {QStringLiteral("Links to elsewhere")})))
        << error_;

    const QList<PdfLink>& links = source_.links_on_page(0);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].url, QUrl(QStringLiteral("https://example.org/caf%C3%A9?q=1#top")));
    EXPECT_EQ(links[0].page, -1);
    ASSERT_EQ(links[0].rectangles.size(), 1);
    expect_rect(links[0].rectangles[0], QRectF(72, 100, 150, 20), "URI area");

    EXPECT_EQ(links[1].page, 2);
    EXPECT_NEAR(links[1].location.x(), 36, 0.01);
    EXPECT_NEAR(links[1].location.y(), 300, 0.01);
    EXPECT_NEAR(links[1].zoom, 1.5, 1e-6);
    EXPECT_TRUE(links[1].url.isEmpty());
    expect_rect(links[1].rectangles.value(0), QRectF(72, 140, 150, 20), "GoTo area");

    EXPECT_EQ(links[2].page, 1);
    EXPECT_NEAR(links[2].location.y(), 120, 0.01);
    EXPECT_TRUE(links[2].leads_somewhere());

    EXPECT_TRUE(source_.links_on_page(1).isEmpty());
    EXPECT_TRUE(source_.links_on_page(3).isEmpty());

    // The page text the anchor index reads; a page without text reads empty.
    EXPECT_TRUE(source_.read_text(0).contains(QStringLiteral("Links to elsewhere")));
    EXPECT_TRUE(source_.read_text(1).trimmed().isEmpty());
    EXPECT_TRUE(source_.read_text(7).isEmpty());
    EXPECT_TRUE(source_.links_on_page(-1).isEmpty());
    EXPECT_EQ(source_.read_links(0).size(), 3);
}

TEST_F(PdfLinkSourceTest, ActionsThatAreNotLinksAndDestinationsOutsideTheFileAreLeftOut) {
    zun_test::PdfBuilder pdf;
    pdf.add_page();
    pdf.add_page();
    const std::string huge = "https://example.org/" + std::string(1 << 20, 'a');
    pdf.add_raw_link(0, {10, 10, 50, 20}, "/Dest [9999 /XYZ 0 0 0]");
    pdf.add_raw_link(0, {10, 40, 50, 20}, "/A << /S /Launch /F (/usr/bin/xcalc) >>");
    pdf.add_raw_link(0, {10, 70, 50, 20}, "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>");
    pdf.add_raw_link(0, {10, 100, 50, 20}, "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>");
    pdf.add_named_link(0, {10, 130, 50, 20}, "no-such-name");
    pdf.add_goto_link(0, {5000, -300, 50, 20}, 1);  // far off the page
    pdf.add_uri_link(0, {10, 190, 50, 20}, huge);
    pdf.add_named_destination("elsewhere", 1);
    ASSERT_TRUE(load(zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("odd.pdf")))) << error_;

    const QList<PdfLink>& links = source_.links_on_page(0);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].page, 1);
    EXPECT_GT(links[0].rectangles.value(0).left(), 4999);
    EXPECT_EQ(links[1].url.toString().size(), static_cast<qsizetype>(huge.size()));
}

TEST_F(PdfLinkSourceTest, ADocumentNotLoadedFromAKnownFileHasNoLinks) {
    zun_test::PdfBuilder pdf;
    pdf.add_page();
    pdf.add_uri_link(0, {10, 10, 50, 20}, "https://example.org/");
    const QString path = zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("plain.pdf"));
    document_.load(path);
    source_.set_document(&document_);
    ASSERT_EQ(document_.status(), QPdfDocument::Status::Ready);
    EXPECT_TRUE(source_.links_on_page(0).isEmpty());
    source_.set_document(nullptr);
    EXPECT_TRUE(source_.links_on_page(0).isEmpty());
}

TEST_F(PdfLinkSourceTest, AReloadReadsTheNewFile) {
    zun_test::PdfBuilder first;
    first.add_page();
    first.add_uri_link(0, {10, 10, 50, 20}, "https://first.example/");
    zun_test::PdfBuilder second;
    second.add_page();
    second.add_uri_link(0, {10, 10, 50, 20}, "https://second.example/");
    second.add_uri_link(0, {10, 40, 50, 20}, "mailto:someone@second.example");
    ASSERT_TRUE(load(zun_test::write_checked_pdf(first, dir_, QStringLiteral("first.pdf"))));
    ASSERT_EQ(source_.links_on_page(0).size(), 1);
    ASSERT_TRUE(load_pdf_document(
        document_, zun_test::write_checked_pdf(second, dir_, QStringLiteral("second.pdf")).toStdString(), &error_));
    source_.reset();
    ASSERT_EQ(source_.links_on_page(0).size(), 2);
    EXPECT_EQ(source_.links_on_page(0)[0].url.host(), QStringLiteral("second.example"));
}

TEST_F(PdfLinkSourceTest, FilesThatAreNotPdfsFailWithoutBlocking) {
    const QString fifo = dir_.filePath(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(load(fifo));
    EXPECT_EQ(error_, "not a regular file");
    EXPECT_TRUE(source_.links_on_page(0).isEmpty());

    EXPECT_FALSE(load(dir_.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(error_.empty());

    QFile empty(dir_.filePath(QStringLiteral("empty.pdf")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(load(empty.fileName()));
}

TEST_F(PdfLinkSourceTest, ATruncatedFileNeitherCrashesNorHangs) {
    zun_test::PdfBuilder pdf;
    for (int page = 0; page < 20; ++page) {
        pdf.add_page();
        pdf.add_text(page, 72, 72, 12, "Page " + std::to_string(page));
        pdf.add_goto_link(page, {72, 100, 100, 20}, (page + 1) % 20, 0, 50);
    }
    const std::string bytes = pdf.build();
    for (size_t cut : {bytes.size() / 2, bytes.size() - 30, size_t(600), size_t(9)}) {
        const QString path = dir_.filePath(QStringLiteral("cut-%1.pdf").arg(cut));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(cut));
        file.close();
        const bool ready = load(path);
        for (int page = 0; page < 21; ++page) {
            for (const PdfLink& link : source_.links_on_page(page)) {
                EXPECT_TRUE(ready);
                EXPECT_LT(link.page, document_.pageCount());
            }
        }
    }
}

}  // namespace
}  // namespace zun_app
