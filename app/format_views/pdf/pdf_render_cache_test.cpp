#include "app/format_views/pdf/pdf_render_cache.h"

#include <QApplication>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "pdf_fixture.h"
#include "qt_pdf_leaks.h"
#include "text_view_test_support.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 30000;

class PdfRenderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zun_test::PdfBuilder pdf;
        for (int page = 0; page < 6; ++page) {
            pdf.add_page(300, 400);
            pdf.add_text(page, 20, 40, 24, "Page " + std::to_string(page + 1));
        }
        document_.load(zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("pages.pdf"), {QStringLiteral("Page 6")}));
        ASSERT_EQ(document_.status(), QPdfDocument::Status::Ready);
        cache_ = zun_test::make_pdf_object<PdfRenderCache>();
        cache_->set_document(&document_);
    }

    // Asks for `page` at `size` and waits until it is there.
    bool render(int page, QSize size) {
        cache_->set_wanted({{page, size}});
        return zun_test::wait_until([&] { return cache_->find(page, size).sharp; }, kWaitMs);
    }

    QTemporaryDir dir_;
    QPdfDocument document_;
    std::unique_ptr<PdfRenderCache> cache_;
};

TEST_F(PdfRenderCacheTest, AnEarlierRenderStandsInUntilTheSharpOneArrives) {
    EXPECT_TRUE(cache_->find(0, QSize(150, 200)).image.isNull());
    ASSERT_TRUE(render(0, QSize(150, 200)));
    EXPECT_EQ(cache_->find(0, QSize(150, 200)).image.size(), QSize(150, 200));

    const PdfRenderCache::Found stand_in = cache_->find(0, QSize(300, 400));
    EXPECT_FALSE(stand_in.sharp);
    EXPECT_EQ(stand_in.image.size(), QSize(150, 200));
    EXPECT_TRUE(cache_->find(1, QSize(300, 400)).image.isNull());  // renders are per page

    ASSERT_TRUE(render(0, QSize(300, 400)));
    // Two renders of the page: the nearest size stands in for a third.
    EXPECT_EQ(cache_->find(0, QSize(280, 373)).image.size(), QSize(300, 400));
    EXPECT_EQ(cache_->find(0, QSize(160, 213)).image.size(), QSize(150, 200));
}

TEST_F(PdfRenderCacheTest, RendersNobodyWantsAnyMoreAreNeverAskedFor) {
    QSignalSpy rendered(cache_.get(), &PdfRenderCache::pageRendered);
    // A burst of zoom steps: each frame wants a new size for page 0.
    for (int step = 0; step < 40; ++step) cache_->set_wanted({{0, QSize(100 + 10 * step, 133 + 13 * step)}});
    const QSize last(490, 640);
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->find(0, last).sharp; }, kWaitMs));
    // Two asked for before the burst moved on, then the last one.
    EXPECT_LE(rendered.count(), 3);
}

TEST_F(PdfRenderCacheTest, KeptRendersStayWithinTheBudgetLeastRecentlyDrawnFirst) {
    const QSize size(150, 200);
    const qint64 one = qint64(size.width()) * size.height() * 4;
    cache_->set_budget(2 * one);
    ASSERT_TRUE(render(0, size));
    ASSERT_TRUE(render(1, size));
    cache_->find(0, size);  // drawn again: page 1 is now the older one
    ASSERT_TRUE(render(2, size));
    EXPECT_LE(cache_->bytes_kept(), 2 * one);
    EXPECT_TRUE(cache_->find(0, size).sharp);
    EXPECT_TRUE(cache_->find(1, size).image.isNull());
    EXPECT_TRUE(cache_->find(2, size).sharp);

    // What is in view stays, even past the budget.
    cache_->set_budget(1);
    cache_->set_wanted({{3, size}, {4, size}});
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->find(3, size).sharp && cache_->find(4, size).sharp; }, kWaitMs));
    EXPECT_EQ(cache_->bytes_kept(), 2 * one);

    cache_->clear();
    EXPECT_EQ(cache_->bytes_kept(), 0);
    EXPECT_TRUE(cache_->find(3, size).image.isNull());
}

TEST_F(PdfRenderCacheTest, HugePagesRenderCappedAndKeepTheirShape) {
    const QSize huge = PdfRenderCache::render_size(QSize(100000, 50000));
    EXPECT_LE(qint64(huge.width()) * huge.height(), PdfRenderCache::kMaxPagePixels);
    EXPECT_NEAR(double(huge.width()) / huge.height(), 2.0, 0.01);
    EXPECT_EQ(PdfRenderCache::render_size(QSize(800, 1000)), QSize(800, 1000));
    EXPECT_EQ(PdfRenderCache::render_size(QSize(0, 10)), QSize(0, 10));
    cache_->set_wanted({{0, QSize(0, 0)}, {99, QSize(10, 10)}});  // nothing to render, a page beyond the end
    QApplication::processEvents();
    EXPECT_TRUE(cache_->find(0, QSize(0, 0)).image.isNull());
}

}  // namespace
}  // namespace zun_app
