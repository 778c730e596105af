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
constexpr int kBand = PdfRenderCache::kBandHeight;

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

    // Asks for the whole of `page` at `size` and waits until it is there.
    bool render(int page, QSize size) {
        cache_->set_wanted({{page, size, 0, size.height() - 1}});
        return zun_test::wait_until([&] { return cache_->has_rows(page, size, 0, size.height() - 1); }, kWaitMs);
    }

    // The sizes find() gives to draw the whole page at `size` with.
    QList<QSize> sizes_found(int page, QSize size) {
        QList<QSize> sizes;
        for (const PdfRenderCache::Render* render : cache_->find(page, size, 0, size.height() - 1))
            sizes.append(render->size);
        return sizes;
    }

    QTemporaryDir dir_;
    QPdfDocument document_;
    std::unique_ptr<PdfRenderCache> cache_;
};

TEST_F(PdfRenderCacheTest, EarlierRendersStandInUntilTheSharpOneArrives) {
    EXPECT_TRUE(sizes_found(0, QSize(150, 200)).isEmpty());
    ASSERT_TRUE(render(0, QSize(150, 200)));
    const QList<const PdfRenderCache::Render*> exact = cache_->find(0, QSize(150, 200), 0, 199);
    ASSERT_EQ(exact.size(), 1);
    EXPECT_EQ(exact[0]->bands.value(0).size(), QSize(150, 200));  // one band holds the small page

    EXPECT_EQ(sizes_found(0, QSize(600, 800)), QList<QSize>{QSize(150, 200)});
    EXPECT_FALSE(cache_->has_rows(0, QSize(600, 800), 0, 10));
    EXPECT_TRUE(sizes_found(1, QSize(600, 800)).isEmpty());  // renders are per page

    ASSERT_TRUE(render(0, QSize(600, 800)));
    ASSERT_TRUE(render(0, QSize(300, 400)));
    // A render at the size asked for that covers the rows is all there is to draw.
    EXPECT_EQ(sizes_found(0, QSize(300, 400)), QList<QSize>{QSize(300, 400)});
    // Otherwise the nearest other size stands in, when it covers the rows.
    EXPECT_EQ(sizes_found(0, QSize(590, 787)), QList<QSize>{QSize(600, 800)});

    // A nearest size with only some of its bands gets the next nearest under it.
    cache_->set_wanted({{0, QSize(900, 1200), 0, 100}});
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->has_rows(0, QSize(900, 1200), 0, 100); }, kWaitMs));
    EXPECT_EQ(sizes_found(0, QSize(880, 1173)), (QList<QSize>{QSize(600, 800), QSize(900, 1200)}));
    const auto top_rows = cache_->find(0, QSize(880, 1173), 0, 100);
    ASSERT_EQ(top_rows.size(), 1);
    EXPECT_EQ(top_rows[0]->size, QSize(900, 1200));
}

TEST_F(PdfRenderCacheTest, OnlyTheBandsInViewAreRendered) {
    const QSize size(600, 800);  // four bands of 256 rows, the last one short
    cache_->set_wanted({{2, size, 300, 520}});
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->has_rows(2, size, 300, 520); }, kWaitMs));
    const PdfRenderCache::Render* render = cache_->find(2, size, 300, 520).value(0);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->bands.keys().size(), 2);
    EXPECT_TRUE(render->bands.contains(1) && render->bands.contains(2));
    EXPECT_FALSE(cache_->has_rows(2, size, 0, 799));
    EXPECT_EQ(render->bands.value(1).size(), QSize(600, kBand));

    cache_->set_wanted({{2, size, 700, 799}});
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->has_rows(2, size, 0 + 3 * kBand, 799); }, kWaitMs));
    EXPECT_EQ(cache_->find(2, size, 700, 799).value(0)->bands.value(3).size(), QSize(600, 800 - 3 * kBand));
}

TEST_F(PdfRenderCacheTest, RendersNobodyWantsAnyMoreAreNeverAskedFor) {
    QSignalSpy rendered(cache_.get(), &PdfRenderCache::pageRendered);
    // A burst of zoom steps: each frame wants page 0 at a new size.
    QSize last;
    for (int step = 0; step < 40; ++step) {
        last = QSize(100 + 10 * step, 133 + 13 * step);
        cache_->set_wanted({{0, last, 0, 100}});
    }
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->has_rows(0, last, 0, 100); }, kWaitMs));
    // The one under way when the burst began, then the last one.
    EXPECT_LE(rendered.count(), 2);
}

TEST_F(PdfRenderCacheTest, KeptRendersStayWithinTheBudgetLeastRecentlyDrawnFirst) {
    const QSize size(150, 200);
    const qint64 one = qint64(size.width()) * size.height() * 4;
    cache_->set_budget(2 * one);
    ASSERT_TRUE(render(0, size));
    ASSERT_TRUE(render(1, size));
    cache_->find(0, size, 0, 199);  // drawn again: page 1 is now the older one
    ASSERT_TRUE(render(2, size));
    EXPECT_LE(cache_->bytes_kept(), 2 * one);
    EXPECT_TRUE(cache_->has_rows(0, size, 0, 199));
    EXPECT_TRUE(sizes_found(1, size).isEmpty());
    EXPECT_TRUE(cache_->has_rows(2, size, 0, 199));

    // What is in view stays, even past the budget.
    cache_->set_budget(1);
    cache_->set_wanted({{3, size, 0, 199}, {4, size, 0, 199}});
    ASSERT_TRUE(zun_test::wait_until(
        [&] { return cache_->has_rows(3, size, 0, 199) && cache_->has_rows(4, size, 0, 199); }, kWaitMs));
    EXPECT_EQ(cache_->bytes_kept(), 2 * one);

    cache_->clear();
    EXPECT_EQ(cache_->bytes_kept(), 0);
    EXPECT_TRUE(sizes_found(3, size).isEmpty());
}

TEST_F(PdfRenderCacheTest, HugePagesRenderCappedAndKeepTheirShape) {
    const QSize huge = PdfRenderCache::render_size(QSize(100000, 50000));
    EXPECT_LE(qint64(huge.width()) * huge.height(), PdfRenderCache::kMaxPagePixels);
    EXPECT_NEAR(double(huge.width()) / huge.height(), 2.0, 0.01);
    EXPECT_EQ(PdfRenderCache::render_size(QSize(800, 1000)), QSize(800, 1000));
    EXPECT_EQ(PdfRenderCache::render_size(QSize(0, 10)), QSize(0, 10));

    // A page drawn too large is rendered at the capped size: its bands map
    // onto the drawn rows in proportion.
    const QSize drawn(20000, 20000);
    cache_->set_wanted({{0, drawn, 0, 100}});
    ASSERT_TRUE(zun_test::wait_until([&] { return cache_->has_rows(0, drawn, 0, 100); }, kWaitMs));
    const PdfRenderCache::Render* render = cache_->find(0, drawn, 0, 100).value(0);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->size, PdfRenderCache::render_size(drawn));
    EXPECT_EQ(render->bands.size(), 1);

    cache_->set_wanted({{0, QSize(0, 0), 0, 0}, {99, QSize(10, 10), 0, 9}});  // nothing to render, a page past the end
    QApplication::processEvents();
    EXPECT_TRUE(sizes_found(99, QSize(10, 10)).isEmpty());
}

}  // namespace
}  // namespace zun_app
