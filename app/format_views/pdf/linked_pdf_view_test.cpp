#include "app/format_views/pdf/linked_pdf_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/format_views/pdf/pdf_document_source.h"
#include "pdf_fixture.h"
#include "pixel_probe.h"
#include "qt_pdf_leaks.h"
#include "qt_printers.h"
#include "text_view_test_support.h"
#include "url_catcher.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

// Answers the next message box that shows: `act` looks at it and presses a
// button. Stops looking when it goes out of scope.
class BoxAnswer {
public:
    explicit BoxAnswer(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (!box || !box->isVisible()) continue;
                poll_.stop();
                ++seen;
                act_(*box);
                return;
            }
        });
        poll_.start(10);
    }
    int seen = 0;

private:
    std::function<void(QMessageBox&)> act_;
    QTimer poll_;
};

// Where the links of the fixture lie on page 0, in points.
const QRectF kHttps(72, 100, 200, 24);
const QRectF kFile(72, 140, 200, 24);
const QRectF kGoto(72, 180, 200, 24);
const QRectF kAnchor(72, 220, 200, 24);
const QRectF kBadGoto(72, 260, 200, 24);
const QRectF kHuge(72, 300, 200, 24);
const QRectF kMarkup(72, 340, 200, 24);
const QRectF kMail(72, 380, 200, 24);
const QRectF kEmpty(300, 600, 100, 50);  // no link there

class LinkedPdfViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* scheme : {"https", "file", "smb", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "open");

        zun_test::PdfBuilder pdf;
        for (int page = 0; page < 8; ++page) pdf.add_page();
        pdf.add_text(0, 72, 72, 18, "Links");
        pdf.add_uri_link(0, to_pdf(kHttps), "https://example.org/guide");
        pdf.add_uri_link(0, to_pdf(kFile), "file:///etc/passwd");
        pdf.add_goto_link(0, to_pdf(kGoto), 2, 0, 300);
        pdf.add_uri_link(0, to_pdf(kAnchor), "#getting-started");
        pdf.add_raw_link(0, to_pdf(kBadGoto), "/Dest [9999 /XYZ 0 0 0]");
        huge_ = "https://example.org/" + std::string(1 << 20, 'x');
        pdf.add_uri_link(0, to_pdf(kHuge), huge_);
        pdf.add_uri_link(0, to_pdf(kMarkup), "smb://server/share?q=&lt;b&gt;x");
        pdf.add_uri_link(0, to_pdf(kMail), "mailto:team@example.org");
        pdf.add_goto_link(0, {5000, 400, 50, 20}, 1);  // off the page: never under the pointer
        pdf.add_text(1, 72, 72, 14, "Contents");
        pdf.add_text(1, 72, 100, 12, "Introduction");
        pdf.add_text(4, 72, 72, 18, "Getting Started");
        pdf.add_text(4, 72, 100, 12,
                     "Caf\xE9 \xDC"
                     "bersicht");
        path_ =
            zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("links.pdf"), {QStringLiteral("Getting Started")});

        view_ = zun_test::make_pdf_object<LinkedPdfView>();
        view_->resize(900, 700);
        view_->setPageMode(QPdfView::PageMode::MultiPage);
        view_->setDocument(&document_);
        std::string error;
        ASSERT_TRUE(load_pdf_document(document_, path_.toStdString(), &error)) << error;
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }

    void TearDown() override {
        view_.reset();
        for (const char* scheme : {"https", "file", "smb", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    static zun_test::PdfRect to_pdf(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

    QWidget* surface() { return view_->viewport(); }
    QScrollBar* vertical() { return view_->verticalScrollBar(); }
    QScrollBar* horizontal() { return view_->horizontalScrollBar(); }
    int current_page() { return view_->pageNavigator()->currentPage(); }

    // The viewport position of a point of a page, given in points.
    QPoint on_screen(int page, QPointF point) {
        const auto placed = view_->page_slots();
        const pdf_highlight::PageSlot slot = placed.value(page);
        return QPoint(pdf_highlight::nearest(slot.rect.x() + point.x() * slot.scale) - horizontal()->value(),
                      pdf_highlight::nearest(slot.rect.y() + point.y() * slot.scale) - vertical()->value());
    }
    QPoint centre_of(const QRectF& area) { return on_screen(0, area.center()); }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(surface(), button, {}, at);
        QTest::mouseRelease(surface(), button, {}, at);
    }
    void hover(QPoint at) { QTest::mouseMove(surface(), at); }

    QTemporaryDir dir_;
    QString path_;
    std::string huge_;
    QPdfDocument document_;
    zun_test::UrlCatcher catcher_{QStringList{}};
    std::unique_ptr<LinkedPdfView> view_;
};

TEST_F(LinkedPdfViewTest, WebAndMailAddressesOpenAtOnce) {
    view_->set_pan_mode(false);
    BoxAnswer never([](QMessageBox& box) { box.reject(); });
    click(centre_of(kHttps));
    click(centre_of(kMail));
    click(centre_of(kHuge));
    ASSERT_EQ(catcher_.urls.size(), 3);
    EXPECT_EQ(catcher_.urls[0], QUrl(QStringLiteral("https://example.org/guide")));
    EXPECT_EQ(catcher_.urls[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(catcher_.urls[2].toString().size(), static_cast<qsizetype>(huge_.size()));  // handed over whole
    EXPECT_EQ(never.seen, 0);
}

TEST_F(LinkedPdfViewTest, OtherSchemesAskFirstWithThePlainAddressAndCancelAsDefault) {
    view_->set_pan_mode(false);
    {
        BoxAnswer cancel([](QMessageBox& box) {
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_TRUE(box.text().contains(QStringLiteral("file:///etc/passwd"))) << box.text().toStdString();
            ASSERT_NE(box.defaultButton(), nullptr);
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
            EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
            box.defaultButton()->click();
        });
        click(centre_of(kFile));
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_TRUE(catcher_.urls.isEmpty());
    }
    {
        BoxAnswer escape([](QMessageBox& box) {
            // QUrl encodes angle brackets itself; an entity stays as typed.
            EXPECT_TRUE(box.text().contains(QStringLiteral("q=&lt;b&gt;x"))) << box.text().toStdString();
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        click(centre_of(kMarkup));
        EXPECT_EQ(escape.seen, 1);
        EXPECT_TRUE(catcher_.urls.isEmpty());
    }
    {
        BoxAnswer open([](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (box.buttonRole(button) == QMessageBox::AcceptRole) button->click();
        });
        click(centre_of(kFile));
        EXPECT_EQ(open.seen, 1);
        ASSERT_EQ(catcher_.urls.size(), 1);
        EXPECT_EQ(catcher_.urls[0], QUrl(QStringLiteral("file:///etc/passwd")));
    }
}

TEST_F(LinkedPdfViewTest, AGoToShowsItsPageAndTheLocationOnIt) {
    view_->set_pan_mode(false);
    for (auto mode : {QPdfView::ZoomMode::Custom, QPdfView::ZoomMode::FitToWidth, QPdfView::ZoomMode::FitInView}) {
        view_->setZoomMode(mode);
        view_->show_location(0, QPointF(0, 0));
        QApplication::processEvents();
        ASSERT_EQ(current_page(), 0);
        click(centre_of(kGoto));
        EXPECT_EQ(current_page(), 2) << int(mode);
        const pdf_highlight::PageSlot slot = view_->page_slots().value(2);
        // Fit modes report a zoom factor of 1: the place comes from the page's own scale.
        EXPECT_EQ(vertical()->value(),
                  std::min(vertical()->maximum(), pdf_highlight::nearest(slot.rect.y() + 300 * slot.scale)))
            << int(mode);
    }
}

TEST_F(LinkedPdfViewTest, LinksLeadingNowhereDoNothing) {
    view_->set_pan_mode(false);
    BoxAnswer never([](QMessageBox& box) { box.reject(); });
    const int before = vertical()->value();
    click(centre_of(kBadGoto));              // a destination on page 10,000
    click(centre_of(kEmpty));                // no link at all
    click(on_screen(0, QPointF(611, 400)));  // where the far-off link would be, if it were on the page
    EXPECT_EQ(current_page(), 0);
    EXPECT_EQ(vertical()->value(), before);
    EXPECT_TRUE(catcher_.urls.isEmpty());
    EXPECT_EQ(never.seen, 0);
    EXPECT_FALSE(view_->link_at(centre_of(kBadGoto)).leads_somewhere());
    EXPECT_FALSE(view_->link_at(QPoint(-5, -5)).leads_somewhere());
}

TEST_F(LinkedPdfViewTest, APressThatMovesFivePixelsPansInsteadOfFollowing) {
    view_->setZoomFactor(2.0);
    QApplication::processEvents();
    const struct {
        QPoint move;
        bool follows;
    } rows[] = {{QPoint(2, 2), true},
                {QPoint(-2, 2), true},
                {QPoint(3, 2), false},
                {QPoint(-3, -2), false},
                {QPoint(0, 5), false}};
    for (const auto& row : rows) {
        view_->show_location(0, QPointF(0, 0));
        horizontal()->setValue(100);
        vertical()->setValue(150);
        const QPoint press = centre_of(kGoto);
        QTest::mousePress(surface(), Qt::LeftButton, {}, press);
        EXPECT_EQ(surface()->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(surface(), press + row.move);
        // The pages follow the pointer.
        EXPECT_EQ(horizontal()->value(), 100 - row.move.x());
        EXPECT_EQ(vertical()->value(), 150 - row.move.y());
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, press + row.move);
        EXPECT_EQ(surface()->cursor().shape(), Qt::OpenHandCursor);
        EXPECT_EQ(current_page() == 2, row.follows) << row.move.x() << "," << row.move.y();
        if (!row.follows) EXPECT_EQ(vertical()->value(), 150 - row.move.y());
    }
}

TEST_F(LinkedPdfViewTest, OnlyTheLeftButtonFollowsLinks) {
    for (bool pan : {true, false}) {
        view_->set_pan_mode(pan);
        click(centre_of(kHttps), Qt::RightButton);
        click(centre_of(kGoto), Qt::MiddleButton);
        EXPECT_TRUE(catcher_.urls.isEmpty()) << pan;
        EXPECT_EQ(current_page(), 0) << pan;
    }
    click(centre_of(kHttps), Qt::LeftButton);
    EXPECT_EQ(catcher_.urls.size(), 1);
}

TEST_F(LinkedPdfViewTest, CursorAndTooltipTellWhatAClickWouldDo) {
    view_->set_pan_mode(false);
    hover(centre_of(kHttps));
    EXPECT_EQ(surface()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(surface()->toolTip(), QStringLiteral("<qt>https://example.org/guide</qt>"));
    hover(centre_of(kGoto));
    EXPECT_EQ(surface()->toolTip(), QStringLiteral("<qt>Page 3</qt>"));
    hover(centre_of(kMarkup));
    EXPECT_TRUE(surface()->toolTip().contains(QStringLiteral("q=&amp;lt;b&amp;gt;x")))
        << surface()->toolTip().toStdString();
    hover(centre_of(kHuge));
    EXPECT_LT(surface()->toolTip().size(), 260);
    EXPECT_TRUE(surface()->toolTip().contains(QChar(0x2026)));
    hover(centre_of(kBadGoto));
    EXPECT_EQ(surface()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(surface()->toolTip().isEmpty());
    hover(centre_of(kEmpty));
    EXPECT_EQ(surface()->cursor().shape(), Qt::ArrowCursor);

    view_->set_pan_mode(true);
    hover(centre_of(kHttps));
    EXPECT_EQ(surface()->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_FALSE(surface()->toolTip().isEmpty());
}

TEST_F(LinkedPdfViewTest, CtrlWheelZoomsByNotchesThroughTheOwner) {
    QList<int> notches;
    view_->set_wheel_zoom([&](int n) { notches.append(n); });
    const QPoint at = centre_of(kEmpty);
    const auto wheel = [&](int dy, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, surface()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &event);
    };
    const int top = vertical()->value();
    for (int dy : {60, 240, -360, 0, 119, -30, 480}) wheel(dy, Qt::ControlModifier);
    EXPECT_EQ(notches, (QList<int>{1, 2, -3, 1, -1, 4}));
    EXPECT_EQ(vertical()->value(), top);  // zooming does not scroll

    wheel(-120, Qt::NoModifier);
    EXPECT_GT(vertical()->value(), top);
    EXPECT_EQ(notches.size(), 6);

    view_->set_wheel_zoom({});
    const int scrolled = vertical()->value();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(vertical()->value(), scrolled);
}

// The page and the point on it (in points) under a viewport position.
QPair<int, QPointF> place_under(LinkedPdfView& view, QPoint at) {
    const QPoint d = at + QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    const auto placed = view.page_slots();
    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        if (it->rect.contains(d))
            return {it.key(), QPointF((d.x() - it->rect.x()) / it->scale, (d.y() - it->rect.y()) / it->scale)};
    }
    return {-1, {}};
}

TEST_F(LinkedPdfViewTest, ZoomingKeepsThePlaceUnderThePointerOrAtTheCentreStill) {
    view_->show_location(5, QPointF(100, 250));
    surface()->repaint();
    const QPoint centre(surface()->width() / 2, surface()->height() / 2);
    const auto at_centre = place_under(*view_, centre);
    ASSERT_EQ(at_centre.first, 5);
    for (double zoom : {1.7, 0.6, 1.0}) {
        view_->setZoomFactor(zoom);
        surface()->repaint();
        const auto now = place_under(*view_, centre);
        EXPECT_EQ(now.first, 5) << zoom;
        EXPECT_NEAR(now.second.x(), at_centre.second.x(), 1.0) << zoom;
        EXPECT_NEAR(now.second.y(), at_centre.second.y(), 1.0) << zoom;
    }

    view_->set_wheel_zoom([this](int notches) { view_->setZoomFactor(view_->zoomFactor() * std::pow(1.05, notches)); });
    const QPoint pointer(150, 120);
    const auto under = place_under(*view_, pointer);
    for (int dy : {120, 240, -120}) {
        QWheelEvent event(pointer, surface()->mapToGlobal(pointer), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &event);
        surface()->repaint();
        const auto now = place_under(*view_, pointer);
        EXPECT_EQ(now.first, under.first) << dy;
        EXPECT_NEAR(now.second.y(), under.second.y(), 1.0) << dy;
    }

    // In fit-to-width a resize scales the pages: the top-left place stays.
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    surface()->repaint();
    const auto top_left = place_under(*view_, QPoint(0, 0));
    view_->resize(600, 700);
    QApplication::processEvents();
    surface()->repaint();
    const auto after = place_under(*view_, QPoint(0, 0));
    EXPECT_EQ(after.first, top_left.first);
    EXPECT_NEAR(after.second.y(), top_left.second.y(), 1.5);
}

TEST_F(LinkedPdfViewTest, AnAnchorLinkGoesToThePageShowingItsHeadingOnceTheTextIsRead) {
    view_->set_pan_mode(false);
    auto* note = view_->findChild<QLabel*>(QStringLiteral("pdfViewNote"));
    ASSERT_NE(note, nullptr);
    click(centre_of(kAnchor));
    EXPECT_TRUE(view_->indexing_anchors());
    EXPECT_TRUE(note->isVisible());
    ASSERT_TRUE(zun_test::wait_until([&] { return !view_->indexing_anchors(); }, kWaitMs));
    EXPECT_EQ(current_page(), 4);
    EXPECT_FALSE(note->isVisible());

    // Known from now on: the next click goes at once.
    view_->show_location(0, QPointF(0, 0));
    click(centre_of(kAnchor));
    EXPECT_FALSE(view_->indexing_anchors());
    EXPECT_EQ(current_page(), 4);
}

TEST_F(LinkedPdfViewTest, AReloadDuringTheAnchorPassStopsIt) {
    view_->set_pan_mode(false);
    click(centre_of(kAnchor));
    ASSERT_TRUE(view_->indexing_anchors());
    std::string error;
    ASSERT_TRUE(load_pdf_document(document_, path_.toStdString(), &error));
    EXPECT_FALSE(view_->indexing_anchors());
    QApplication::processEvents();
    EXPECT_EQ(current_page(), 0);
}

TEST_F(LinkedPdfViewTest, ATruncatedFileIsShownAsFarAsItGoesWithoutCrashing) {
    QFile whole(path_);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    view_->set_pan_mode(false);
    for (qsizetype cut : {bytes.size() / 3, bytes.size() - 40, qsizetype(700)}) {
        const QString path = dir_.filePath(QStringLiteral("cut-%1.pdf").arg(cut));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(cut));
        file.close();
        std::string error;
        zun_test::without_leak_check([&] { return load_pdf_document(document_, path.toStdString(), &error); });
        for (int y = 0; y < surface()->height(); y += 37) {
            for (int x = 0; x < surface()->width(); x += 53) {
                hover(QPoint(x, y));
                view_->link_at(QPoint(x, y));
            }
        }
        surface()->repaint();
        click(centre_of(kGoto));
    }
}

// A thousand pages, one of them a picture without text: the page text is
// read a slice at a time while the window goes on answering, and the click
// lands on its heading's page at the end.
TEST(LinkedPdfViewLongDocumentTest, TheAnchorPassOverAThousandPagesKeepsTheWindowAnswering) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zun_test::PdfBuilder pdf;
    for (int page = 0; page < 1000; ++page) {
        pdf.add_page(page % 3 ? 612 : 420, page % 3 ? 792 : 595);
        if (page == 500) {
            pdf.add_image(page, {40, 40, 300, 400}, 64, 64);
            continue;
        }
        pdf.add_text(page, 40, 60, 16, "Section " + std::to_string(page + 1));
        for (int line = 0; line < 20; ++line)
            pdf.add_text(page, 40, 90 + 14 * line, 10, "body text of section " + std::to_string(page + 1));
    }
    pdf.add_uri_link(0, {40, 500, 200, 20}, "#section-998");
    const QString path = zun_test::write_checked_pdf(pdf, dir, QStringLiteral("long.pdf"), {QStringLiteral("Section 998")});

    QPdfDocument document;
    const auto view = zun_test::make_pdf_object<LinkedPdfView>();
    view->resize(800, 600);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setDocument(&document);
    view->set_pan_mode(false);
    std::string error;
    ASSERT_TRUE(load_pdf_document(document, path.toStdString(), &error)) << error;
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* note = view->findChild<QLabel*>(QStringLiteral("pdfViewNote"));
    ASSERT_NE(note, nullptr);

    int ticks = 0;
    bool saw_progress = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        saw_progress = saw_progress || (note->isVisible() && note->text().contains(QLatin1Char('%')));
    });
    const pdf_highlight::PageSlot first = view->page_slots().value(0);
    const QPoint link(pdf_highlight::nearest(first.rect.x() + 140 * first.scale),
                      pdf_highlight::nearest(first.rect.y() + 510 * first.scale));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, link);
    ASSERT_TRUE(view->indexing_anchors());
    probe.start(10);
    ASSERT_TRUE(zun_test::wait_until([&] { return !view->indexing_anchors(); }, 120000));
    probe.stop();
    EXPECT_EQ(view->pageNavigator()->currentPage(), 997);
    EXPECT_EQ(view->verticalScrollBar()->value(),
              std::min(view->verticalScrollBar()->maximum(), view->page_slots().value(997).rect.y()));
    // 2,000 page reads took many turns of the event loop, not one.
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(saw_progress);
    EXPECT_FALSE(note->isVisible());
}

// ---- Search highlights ----------------------------------------------------------

class PdfHighlightPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zun_test::PdfBuilder pdf;
        pdf.add_page();
        pdf.add_page();
        pdf.add_text(0, 72, 120, 20, "Find the needle in this haystack");
        pdf.add_text(0, 72, 200, 20, "another needle here");
        pdf.add_text(1, 72, 120, 20, "a needle on the second page");
        const QString path = zun_test::write_checked_pdf(pdf, dir_, QStringLiteral("needles.pdf"),
                                                         {QStringLiteral("another needle here")});
        view_ = zun_test::make_pdf_object<LinkedPdfView>();
        view_->resize(1000, 800);
        view_->setPageMode(QPdfView::PageMode::MultiPage);
        view_->setZoomFactor(2.0);
        view_->setDocument(&document_);
        std::string error;
        ASSERT_TRUE(load_pdf_document(document_, path.toStdString(), &error)) << error;
        model_ = new QPdfSearchModel(view_.get());
        model_->setDocument(&document_);
        view_->set_highlight_model(model_);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        model_->setSearchString(QStringLiteral("needle"));
        ASSERT_TRUE(zun_test::wait_until([&] { return model_->rowCount({}) == 3; }, kWaitMs));
    }

    // The fill rectangle of a result in viewport pixels.
    QRectF fill_of(int result) {
        const QPdfLink link = model_->resultAtIndex(result);
        const pdf_highlight::PageSlot slot = view_->page_slots().value(link.page());
        const QRectF r = pdf_highlight::merge_into_lines(link.rectangles()).value(0);
        const double s = slot.scale;
        return QRectF(slot.rect.x() + (r.x() - 1) * s - view_->horizontalScrollBar()->value(),
                      slot.rect.y() + (r.y() - 1) * s - view_->verticalScrollBar()->value(), (r.width() + 2) * s,
                      (r.height() + 2) * s);
    }

    QImage frame() {
        view_->viewport()->repaint();
        return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels in the one-point margin the fill adds left of the match box
    // (2.7 pixels at this zoom; the glyph's antialiased edge may reach into
    // its last pixel).
    int margin_pixels(const QImage& image, const QRectF& fill, const QColor& color) {
        const QRect band(qCeil(fill.left()), qCeil(fill.top() + fill.height() / 3), 1, qFloor(fill.height() / 3));
        return zun_test::count_near(image, band, color, 3);
    }

    QTemporaryDir dir_;
    QPdfDocument document_;
    std::unique_ptr<LinkedPdfView> view_;
    QPdfSearchModel* model_ = nullptr;
};

TEST_F(PdfHighlightPaintTest, MatchesAreFilledAndTheCurrentOneOutlinedInCyan) {
    view_->set_current_result_index(1);
    const QImage image = frame();
    const QColor fill = zun_test::blend(QColor(QStringLiteral("#80B0C4DE")), Qt::white);
    for (int result : {0, 1}) {
        const QRectF rect = fill_of(result);
        const QRect band(qCeil(rect.left()), qCeil(rect.top() + rect.height() / 3), 1, qFloor(rect.height() / 3));
        if (result == 0) EXPECT_EQ(margin_pixels(image, rect, fill), band.height()) << "fill of result 0";
        // Just outside the fill the page is white.
        const QRect outside(qFloor(rect.left()) - 4, band.top(), 1, band.height());
        EXPECT_EQ(zun_test::count_near(image, outside, Qt::white, 0), band.height()) << result;
        // The outline runs along the fill's edges of the current match only.
        const QRect left_edge(qRound(rect.left()) - 1, band.top(), 2, band.height());
        const int cyan = zun_test::count_near(image, left_edge, QColor(Qt::cyan), 3);
        if (result == 1)
            EXPECT_GE(cyan, band.height()) << "outline";
        else
            EXPECT_EQ(cyan, 0) << "no outline on another match";
    }
}

TEST_F(PdfHighlightPaintTest, NothingIsPaintedForAnEmptyNeedleOrADestroyedModel) {
    const QColor fill = zun_test::blend(QColor(QStringLiteral("#80B0C4DE")), Qt::white);
    const QRectF rect = fill_of(0);
    ASSERT_GT(margin_pixels(frame(), rect, fill), 0);

    model_->setSearchString(QString());
    EXPECT_EQ(margin_pixels(frame(), rect, fill), 0);

    model_->setSearchString(QStringLiteral("needle"));
    ASSERT_TRUE(zun_test::wait_until([&] { return model_->rowCount({}) == 3; }, kWaitMs));
    view_->set_current_result_index(0);
    ASSERT_GT(margin_pixels(frame(), rect, fill), 0);
    delete model_;
    model_ = nullptr;
    const QImage after = frame();
    EXPECT_EQ(margin_pixels(after, rect, fill), 0);
    EXPECT_EQ(zun_test::count_near(after, after.rect(), QColor(Qt::cyan), 3), 0);
}

// ---- Rendering --------------------------------------------------------------------

TEST_F(PdfHighlightPaintTest, AZoomStepShowsTheEarlierRenderScaledUntilTheSharpOneArrives) {
    model_->setSearchString(QString());
    // Dark pixels of text inside page 0's rectangle, as the viewport shows it.
    const auto ink = [&] {
        const QImage image = frame();
        const pdf_highlight::PageSlot slot = view_->page_slots().value(0);
        const QRect page =
            slot.rect.translated(-view_->horizontalScrollBar()->value(), -view_->verticalScrollBar()->value());
        return zun_test::count_near(image, page.intersected(image.rect()), Qt::black, 90);
    };
    const auto all_sharp = [&] {
        view_->viewport()->repaint();
        const LinkedPdfView::FrameReport& f = view_->last_frame();
        return f.pages > 0 && f.sharp == f.pages;
    };
    ASSERT_TRUE(zun_test::wait_until(all_sharp, kWaitMs));
    ASSERT_GT(ink(), 200);
    for (double zoom : {2.2, 2.4, 1.1}) {
        view_->setZoomFactor(zoom);
        EXPECT_GT(ink(), 100) << "blank page right after the zoom to " << zoom;
        EXPECT_EQ(view_->last_frame().blank, 0);
        EXPECT_GT(view_->last_frame().scaled, 0);
        ASSERT_TRUE(zun_test::wait_until(all_sharp, kWaitMs)) << zoom;
    }
}

}  // namespace
}  // namespace zun_app

