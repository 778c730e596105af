#include "app/format_views/pdf/pdf_highlight_layout.h"

#include <QApplication>
#include <QImage>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "pdf_builder.h"
#include "qt_pdf_leaks.h"

namespace zun_app::pdf_highlight {
namespace {

using PageMode = QPdfView::PageMode;
using ZoomMode = QPdfView::ZoomMode;

struct MergeRow {
    const char* name;
    QList<QRectF> input;
    QList<QRectF> expected;  // in output order
};

TEST(PdfHighlightMergeTest, BoxesFoldIntoOneRectanglePerLine) {
    const MergeRow rows[] = {
        {"overlap 6 of 10 merges", {QRectF(0, 100, 20, 10), QRectF(30, 104, 20, 10)}, {QRectF(0, 100, 50, 14)}},
        {"overlap 5 of 10 stays apart",
         {QRectF(0, 100, 20, 10), QRectF(30, 105, 20, 10)},
         {QRectF(0, 100, 20, 10), QRectF(30, 105, 20, 10)}},
        {"a wide gap on one line is spanned",
         {QRectF(10, 50, 5, 12), QRectF(400, 50, 8, 12)},
         {QRectF(10, 50, 398, 12)}},
        {"a small box inside a tall band", {QRectF(0, 0, 10, 20), QRectF(50, 9, 4, 2)}, {QRectF(0, 0, 54, 20)}},
        {"zero heights never merge, not even equal ones",
         {QRectF(0, 10, 10, 0), QRectF(0, 10, 10, 0)},
         {QRectF(0, 10, 10, 0), QRectF(0, 10, 10, 0)}},
        {"a grown line reaches the next one",
         {QRectF(0, 0, 10, 10), QRectF(0, 12, 10, 10), QRectF(0, 4, 10, 16)},
         {QRectF(0, 0, 10, 22)}},
        {"lines given bottom first come out top first",
         {QRectF(0, 300, 10, 10), QRectF(0, 200, 10, 10), QRectF(0, 100, 10, 10)},
         {QRectF(0, 100, 10, 10), QRectF(0, 200, 10, 10), QRectF(0, 300, 10, 10)}},
        {"nothing in, nothing out", {}, {}},
    };
    for (const MergeRow& row : rows) {
        EXPECT_EQ(merge_into_lines(row.input), row.expected) << row.name;
    }
}

LayoutInput one_page(QSizeF size, ZoomMode zoom, QSize viewport, QMargins margins) {
    LayoutInput in;
    in.page_sizes = {size};
    in.screen_resolution = 1.0;
    in.zoom_mode = zoom;
    in.viewport = viewport;
    in.margins = margins;
    in.page_mode = PageMode::MultiPage;
    return in;
}

TEST(PdfHighlightLayoutTest, FitWidthScalesThePageToTheViewportBetweenTheMargins) {
    const auto placed =
        layout_pages(one_page(QSizeF(612, 792), ZoomMode::FitToWidth, QSize(600, 800), QMargins(6, 6, 6, 6)));
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].rect, QRect(6, 6, 588, 761));
    EXPECT_NEAR(placed[0].scale, 588.0 / 612.0, 1e-12);
    EXPECT_NEAR(placed[0].scale, 0.9608, 5e-5);
}

TEST(PdfHighlightLayoutTest, EmptyRangesLayOutNothing) {
    LayoutInput in;
    in.page_sizes = {QSizeF(100, 100), QSizeF(100, 100)};
    in.page_mode = PageMode::SinglePage;
    for (int current : {2, -1, 1000}) {
        in.current_page = current;
        EXPECT_TRUE(layout_pages(in).isEmpty()) << current;
    }
    in.current_page = 1;
    const auto single = layout_pages(in);
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single.contains(1));

    in.page_mode = PageMode::MultiPage;
    in.page_sizes.clear();
    EXPECT_TRUE(layout_pages(in).isEmpty());
}

TEST(PdfHighlightLayoutTest, NarrowPagesAreCentredInTheWidestPageOrTheViewport) {
    LayoutInput in;
    in.page_sizes = {QSizeF(400, 100), QSizeF(101, 50)};
    in.margins = QMargins(10, 5, 20, 5);
    in.page_spacing = 7;
    in.page_mode = PageMode::MultiPage;
    in.viewport = QSize(300, 200);  // narrower than the widest page and its margins: 430
    auto placed = layout_pages(in);
    EXPECT_EQ(placed[0].rect, QRect(15, 5, 400, 100));
    EXPECT_EQ(placed[1].rect, QRect(164, 112, 101, 50));  // (430 - 101) / 2 truncated
    in.viewport = QSize(1001, 200);
    placed = layout_pages(in);
    EXPECT_EQ(placed[0].rect.x(), 300);
    EXPECT_EQ(placed[1].rect.x(), 450);
}

TEST(PdfHighlightLayoutTest, SizesRoundHalvesAwayFromZeroAndSaturate) {
    EXPECT_EQ(nearest(2.5), 3);
    EXPECT_EQ(nearest(-2.5), -3);
    EXPECT_EQ(nearest(1e300), INT_MAX);
    EXPECT_EQ(nearest(-1e300), INT_MIN);
    EXPECT_EQ(nearest(std::nan("")), 0);
    LayoutInput in = one_page(QSizeF(1e12, 10), ZoomMode::Custom, QSize(100, 100), QMargins());
    const auto placed = layout_pages(in);
    EXPECT_EQ(placed[0].rect.width(), INT_MAX);
}

// ---- Agreement with QPdfView itself ------------------------------------------
//
// A plain QPdfView paints each page as a white rectangle on its dark
// background before any render arrives; blank pages stay white. Reading
// those rectangles back, with the scroll ranges, shows where the widget put
// its pages, for the layout to be compared against.

class PdfViewPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zun_test::PdfBuilder builder;
        // Mixed sizes: letter, a narrow slip, A4 landscape, a tall strip, A5.
        const double sizes[][2] = {{612, 792}, {200, 300}, {842, 595}, {150, 900}, {420, 595}};
        for (const auto& size : sizes) builder.add_page(size[0], size[1]);
        path_ = dir_.filePath(QStringLiteral("mixed.pdf"));
        ASSERT_TRUE(builder.write(path_.toStdString()));
        document_.load(path_);
        ASSERT_EQ(document_.status(), QPdfDocument::Status::Ready);
    }

    LayoutInput input_of(QPdfView& view) {
        LayoutInput in;
        for (int page = 0; page < document_.pageCount(); ++page) in.page_sizes.append(document_.pagePointSize(page));
        in.screen_resolution = view.screen()->logicalDotsPerInch() / 72.0;
        in.zoom_mode = view.zoomMode();
        in.zoom_factor = view.zoomFactor();
        in.viewport = view.viewport()->size();
        in.margins = view.documentMargins();
        in.page_spacing = view.pageSpacing();
        in.page_mode = view.pageMode();
        in.current_page = view.pageNavigator()->currentPage();
        return in;
    }

    // Every laid-out page in view is exactly a white rectangle of the base's
    // painting: white inside, background on the ring of pixels around it.
    static void expect_painted_as(QPdfView& view, const QHash<int, PageSlot>& placed, const std::string& what) {
        view.viewport()->repaint();
        const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint scroll(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
        const QRect shown(QPoint(0, 0), view.viewport()->size());
        const QRgb white = qRgb(255, 255, 255);
        int pages_seen = 0;
        for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
            const QRect page = it->rect.translated(-scroll);
            const QRect inside = page.intersected(shown);
            if (inside.isEmpty()) continue;
            ++pages_seen;
            int not_white = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x) not_white += image.pixel(x, y) != white;
            EXPECT_EQ(not_white, 0) << what << ": page " << it.key() << " not white inside";
            // Pixels of the ring that belong to no page (pages may touch).
            const auto background = [&](int x, int y) {
                if (!shown.contains(x, y)) return false;
                for (const PageSlot& other : placed)
                    if (other.rect.translated(-scroll).contains(x, y)) return false;
                return true;
            };
            int ring_white = 0;
            const QRect ring = page.adjusted(-1, -1, 1, 1);
            for (int x = ring.left(); x <= ring.right(); ++x)
                for (int y : {ring.top(), ring.bottom()})
                    if (background(x, y)) ring_white += image.pixel(x, y) == white;
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                for (int x : {ring.left(), ring.right()})
                    if (background(x, y)) ring_white += image.pixel(x, y) == white;
            EXPECT_EQ(ring_white, 0) << what << ": page " << it.key() << " reaches past its rectangle";
        }
        EXPECT_GT(pages_seen, 0) << what;
    }

    QTemporaryDir dir_;
    QString path_;
    QPdfDocument document_;
};

struct PlacementCase {
    const char* name;
    PageMode page_mode;
    ZoomMode zoom_mode;
    double zoom;
    QMargins margins;  // (-1, ...) keeps the widget's own
    int spacing;       // -1 keeps the widget's own
    QSize size;
};

TEST_F(PdfViewPlacementTest, TheLayoutIsTheWidgetsOwnPlacement) {
    const PlacementCase cases[] = {
        {"multi, custom 1", PageMode::MultiPage, ZoomMode::Custom, 1.0, QMargins(-1, 0, 0, 0), -1, QSize(900, 700)},
        {"multi, custom 1.37, margins", PageMode::MultiPage, ZoomMode::Custom, 1.37, QMargins(10, 20, 30, 40), 17,
         QSize(800, 600)},
        {"multi, custom 0.33", PageMode::MultiPage, ZoomMode::Custom, 0.33, QMargins(-1, 0, 0, 0), 0, QSize(1200, 900)},
        {"multi, fit width", PageMode::MultiPage, ZoomMode::FitToWidth, 1.0, QMargins(-1, 0, 0, 0), -1,
         QSize(700, 500)},
        {"multi, fit width, margins", PageMode::MultiPage, ZoomMode::FitToWidth, 1.0, QMargins(3, 9, 25, 2), 11,
         QSize(640, 480)},
        {"multi, fit in view", PageMode::MultiPage, ZoomMode::FitInView, 1.0, QMargins(-1, 0, 0, 0), -1,
         QSize(900, 500)},
        {"multi, fit in view, margins", PageMode::MultiPage, ZoomMode::FitInView, 1.0, QMargins(12, 4, 8, 16), 9,
         QSize(500, 900)},
        {"single, custom 1.5", PageMode::SinglePage, ZoomMode::Custom, 1.5, QMargins(-1, 0, 0, 0), -1, QSize(800, 600)},
        {"single, fit width", PageMode::SinglePage, ZoomMode::FitToWidth, 1.0, QMargins(7, 7, 7, 7), 5,
         QSize(600, 400)},
        {"single, fit in view", PageMode::SinglePage, ZoomMode::FitInView, 1.0, QMargins(-1, 0, 0, 0), -1,
         QSize(640, 640)},
    };
    for (const PlacementCase& c : cases) {
        const auto made = zun_test::make_pdf_object<QPdfView>();
        QPdfView& view = *made;
        view.resize(c.size);
        view.setDocument(&document_);
        view.setPageMode(c.page_mode);
        view.setZoomMode(c.zoom_mode);
        view.setZoomFactor(c.zoom);
        if (c.margins.left() >= 0) view.setDocumentMargins(c.margins);
        if (c.spacing >= 0) view.setPageSpacing(c.spacing);
        view.show();
        QApplication::processEvents();

        const int count = document_.pageCount();
        for (int page : {2, 0, count - 1, 1, 3}) {
            view.pageNavigator()->jump(page, QPointF(0, 0));
            QApplication::processEvents();
            const std::string what = std::string(c.name) + ", at page " + std::to_string(page);
            const LayoutInput in = input_of(view);
            const QHash<int, PageSlot> placed = layout_pages(in);
            ASSERT_EQ(placed.size(), c.page_mode == PageMode::MultiPage ? count : 1) << what;
            ASSERT_TRUE(placed.contains(page)) << what;

            // The scroll ranges cover the pages, their spacing and the margins.
            int widest = 0;
            int bottom = 0;
            for (const PageSlot& slot : placed) {
                widest = std::max(widest, slot.rect.width());
                bottom = std::max(bottom, slot.rect.y() + slot.rect.height() + in.page_spacing);
            }
            EXPECT_EQ(view.horizontalScrollBar()->maximum(),
                      std::max(0, widest + in.margins.left() + in.margins.right() - in.viewport.width()))
                << what;
            EXPECT_EQ(view.verticalScrollBar()->maximum(),
                      std::max(0, bottom + in.margins.bottom() - in.viewport.height()))
                << what;
            // A jump puts the page's top at the top of the viewport (a single
            // page is shown from its top margin).
            const int top = c.page_mode == PageMode::MultiPage ? placed[page].rect.y() : 0;
            EXPECT_EQ(view.verticalScrollBar()->value(), std::min(top, view.verticalScrollBar()->maximum())) << what;
            expect_painted_as(view, placed, what);
        }
    }
}

}  // namespace
}  // namespace zun_app::pdf_highlight
