#include "app/format_views/pdf/linked_pdf_view.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfLink>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "app/format_views/pdf/pdf_anchor_index.h"
#include "app/format_views/pdf/pdf_link_opening.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

// The anchor index reads page text in slices of this much time a turn, so
// the window keeps answering while a long document is read.
constexpr int kAnchorSliceMs = 10;
// Addresses in tooltips are cut in the middle past this many characters.
constexpr int kTooltipChars = 200;

double primary_screen_resolution() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 72.0 : 1.0;
}

// A tooltip that shows `text` as it stands: tooltips guess rich text from
// angle brackets, so the text goes in escaped.
QString plain_tooltip(const QString& text) { return QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped()); }

}  // namespace

LinkedPdfView::LinkedPdfView(QWidget* parent)
    : QPdfView(parent), screen_resolution_(primary_screen_resolution()), status_note_(new QLabel(this)) {
    setZoomMode(QPdfView::ZoomMode::Custom);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::OpenHandCursor);

    connect(this, &QPdfView::documentChanged, this, &LinkedPdfView::attach_document);
    // The base has laid the pages out anew when it announces a zoom.
    const auto keep_zoom_anchor = [this] {
        const QPoint centre(viewport()->width() / 2, viewport()->height() / 2);
        keep_in_place(zoom_anchor_.x() >= 0 ? zoom_anchor_ : centre);
    };
    connect(this, &QPdfView::zoomFactorChanged, this, keep_zoom_anchor);
    connect(this, &QPdfView::zoomModeChanged, this, keep_zoom_anchor);
    connect(&renders_, &PdfRenderCache::pageRendered, viewport(), qOverload<>(&QWidget::update));

    anchor_turns_.setInterval(0);
    connect(&anchor_turns_, &QTimer::timeout, this, &LinkedPdfView::continue_anchor_index);

    status_note_->setObjectName(QStringLiteral("pdfViewNote"));
    status_note_->setTextFormat(Qt::PlainText);
    status_note_->hide();
    style_status_note();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &LinkedPdfView::style_status_note);
}

LinkedPdfView::~LinkedPdfView() = default;

void LinkedPdfView::set_highlight_model(QPdfSearchModel* model) {
    highlight_model_ = model;
    if (!model) return;
    QWidget* surface = viewport();
    const auto repaint = [surface] { surface->update(); };
    connect(model, &QAbstractItemModel::dataChanged, surface, repaint);
    connect(model, &QAbstractItemModel::modelReset, surface, repaint);
    connect(model, &QAbstractItemModel::rowsInserted, surface, repaint);
    connect(model, &QAbstractItemModel::layoutChanged, surface, repaint);
}

void LinkedPdfView::setDocument(QPdfDocument* document) {
    // The base announces the change, and attach_document follows it, also
    // when the document is set through a QPdfView pointer.
    QPdfView::setDocument(document);
}

void LinkedPdfView::attach_document(QPdfDocument* document) {
    disconnect(status_connection_);
    link_model_.set_document(document);
    renders_.set_document(document);
    page_sizes_.clear();
    shown_.valid = false;
    stop_anchor_index();
    anchors_indexed_ = false;
    anchor_pages_.clear();
    hovered_ = {};
    if (document)
        status_connection_ = connect(document, &QPdfDocument::statusChanged, this, &LinkedPdfView::on_status_changed);
}

void LinkedPdfView::on_status_changed() {
    shown_.valid = false;
    page_sizes_.clear();
    renders_.clear();
    link_model_.reset();
    hovered_ = {};
    stop_anchor_index();
    if (document_ready()) {
        anchors_indexed_ = false;
        anchor_pages_.clear();
    }
    viewport()->update();
}

bool LinkedPdfView::document_ready() const {
    const QPdfDocument* doc = document();
    return doc && doc->status() == QPdfDocument::Status::Ready;
}

void LinkedPdfView::ensure_page_sizes() {
    QPdfDocument* doc = document();
    const int count = doc ? doc->pageCount() : 0;
    if (page_sizes_.size() == count) return;
    page_sizes_.clear();
    page_sizes_.reserve(count);
    for (int page = 0; page < count; ++page) page_sizes_.append(doc->pagePointSize(page));
}

pdf_highlight::LayoutInput LinkedPdfView::layout_input() const {
    pdf_highlight::LayoutInput in;
    in.page_sizes = page_sizes_;
    in.screen_resolution = screen_resolution_;
    in.zoom_mode = zoomMode();
    in.zoom_factor = zoomFactor();
    in.viewport = viewport()->size();
    in.margins = documentMargins();
    in.page_spacing = pageSpacing();
    in.page_mode = pageMode();
    in.current_page = pageNavigator()->currentPage();
    return in;
}

QHash<int, pdf_highlight::PageSlot> LinkedPdfView::page_slots() {
    if (!document_ready()) return {};
    ensure_page_sizes();
    return pdf_highlight::layout_pages(layout_input());
}

QPoint LinkedPdfView::scroll_offset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void LinkedPdfView::set_current_result_index(int index) {
    if (index == current_result_) return;
    current_result_ = index;
    viewport()->update();
}

void LinkedPdfView::keep_in_place(QPoint anchor) {
    if (!shown_.valid || !document_ready()) return;
    const QHash<int, pdf_highlight::PageSlot> before = pdf_highlight::layout_pages(shown_.input);
    if (before.isEmpty()) return;
    // The page under the anchor: the last one that starts above it.
    const QPoint d = anchor + shown_.scroll;
    int page = -1;
    int first = -1;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (first < 0 || it.key() < first) first = it.key();
        if (it->rect.top() <= d.y() && it.key() > page) page = it.key();
    }
    if (page < 0) page = first;
    const pdf_highlight::PageSlot old_slot = before.value(page);
    if (old_slot.scale <= 0) return;
    const QPointF point((d.x() - old_slot.rect.x()) / old_slot.scale, (d.y() - old_slot.rect.y()) / old_slot.scale);

    const QHash<int, pdf_highlight::PageSlot> after = page_slots();
    const auto slot = after.constFind(page);
    if (slot == after.constEnd()) return;
    horizontalScrollBar()->setValue(pdf_highlight::nearest(slot->rect.x() + point.x() * slot->scale) - anchor.x());
    verticalScrollBar()->setValue(pdf_highlight::nearest(slot->rect.y() + point.y() * slot->scale) - anchor.y());
    remember_place();
}

void LinkedPdfView::remember_place() {
    // Until the next paint, the place just shown is the one to keep.
    if (!shown_.valid) return;
    shown_.input = layout_input();
    shown_.scroll = scroll_offset();
}

// ---- Links -----------------------------------------------------------------

QString LinkedPdfView::internal_anchor_fragment(const QUrl& url) { return zun_app::internal_anchor_fragment(url); }

LinkedPdfView::Hit LinkedPdfView::hit(QPoint viewport_pos) {
    if (!document_ready() || document()->pageCount() <= 0) return {};
    const QPoint d = viewport_pos + scroll_offset();
    const QHash<int, pdf_highlight::PageSlot> placed = page_slots();
    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        const pdf_highlight::PageSlot& slot = it.value();
        if (!slot.rect.contains(d) || slot.scale <= 0) continue;
        const QPointF q((d.x() - slot.rect.x()) / slot.scale, (d.y() - slot.rect.y()) / slot.scale);
        const QList<PdfLink>& links = link_model_.links_on_page(it.key());
        for (qsizetype row = 0; row < links.size(); ++row) {
            for (const QRectF& area : links[row].rectangles) {
                if (area.contains(q)) return Hit{it.key(), static_cast<int>(row)};
            }
        }
        return {};
    }
    return {};
}

PdfLink LinkedPdfView::link_at(QPoint viewport_pos) {
    const Hit found = hit(viewport_pos);
    if (found.page < 0) return {};
    return link_model_.links_on_page(found.page).value(found.row);
}

void LinkedPdfView::update_hover(QPoint viewport_pos) {
    const Hit found = hit(viewport_pos);
    const PdfLink link = found.page >= 0 ? link_model_.links_on_page(found.page).value(found.row) : PdfLink();
    const bool leads = link.leads_somewhere();
    if (pan_mode_)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->setCursor(leads ? Qt::PointingHandCursor : Qt::ArrowCursor);

    if (found.page == hovered_.page && found.row == hovered_.row) return;
    hovered_ = found;
    QString tip;
    if (leads) {
        if (link.page >= 0)
            tip = tr("Page %1").arg(link.page + 1);
        else
            tip = link_address_text(link.url, kTooltipChars);
    }
    viewport()->setToolTip(tip.isEmpty() ? QString() : plain_tooltip(tip));
}

void LinkedPdfView::follow(const PdfLink& link) {
    if (link.page >= 0) {
        show_location(link.page, link.location, link.zoom);
        return;
    }
    if (!link.url.isValid() || link.url.isEmpty()) return;
    const QString fragment = internal_anchor_fragment(link.url);
    if (fragment.isEmpty())
        open_outside_link(this, link.url);
    else
        follow_anchor(fragment);
}

void LinkedPdfView::show_location(int page, QPointF location, qreal zoom) {
    pageNavigator()->jump(page, location, zoom);
    const QHash<int, pdf_highlight::PageSlot> placed = page_slots();
    const auto slot = placed.constFind(page);
    if (slot == placed.constEnd()) return;
    horizontalScrollBar()->setValue(pdf_highlight::nearest(slot->rect.x() + location.x() * slot->scale));
    verticalScrollBar()->setValue(pdf_highlight::nearest(slot->rect.y() + location.y() * slot->scale));
    remember_place();
}

// ---- Anchor index ----------------------------------------------------------

void LinkedPdfView::follow_anchor(const QString& fragment) {
    if (anchor_build_) {
        pending_anchor_ = fragment;  // the latest click is the one followed
        return;
    }
    if (anchors_indexed_) {
        const int page = anchor_pages_.value(fragment, -1);
        if (page >= 0) show_location(page, QPointF(0, 0), 0);
        return;
    }
    anchors_indexed_ = true;
    anchor_pages_.clear();
    if (!document_ready()) return;

    anchor_build_ = std::make_unique<AnchorIndexBuilder>(
        document()->pageCount(), [this](int page) { return link_model_.read_links(page); },
        [this](int page) { return link_model_.read_text(page); });
    pending_anchor_ = fragment;
    status_note_->setText(tr("Finding the heading of the link…"));
    place_status_note();
    status_note_->show();
    anchor_turns_.start();
}

void LinkedPdfView::continue_anchor_index() {
    if (!anchor_build_) return;
    if (!document_ready()) {
        stop_anchor_index();
        return;
    }
    if (!anchor_build_->step(QDeadlineTimer(kAnchorSliceMs))) {
        const int percent = anchor_build_->pages_read() * 100 / std::max(1, anchor_build_->pages_to_read());
        status_note_->setText(tr("Finding the heading of the link… %1%").arg(percent));
        place_status_note();
        return;
    }
    anchor_pages_ = anchor_build_->anchor_pages();
    const QString fragment = pending_anchor_;
    stop_anchor_index();
    const int page = anchor_pages_.value(fragment, -1);
    if (page >= 0) show_location(page, QPointF(0, 0), 0);
}

void LinkedPdfView::stop_anchor_index() {
    anchor_turns_.stop();
    anchor_build_.reset();
    pending_anchor_.clear();
    status_note_->hide();
}

void LinkedPdfView::place_status_note() {
    status_note_->adjustSize();
    const QRect area = viewport()->geometry();
    status_note_->move(area.left() + 8, area.bottom() - status_note_->height() - 8);
    status_note_->raise();
}

void LinkedPdfView::style_status_note() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    status_note_->setStyleSheet(
        QStringLiteral("QLabel#pdfViewNote { background:%1; color:%2; border:1px solid %3; border-radius:%4px; "
                       "padding:3px 8px; }")
            .arg(t.panel.name(), t.text.name(), css_rgba(t.border))
            .arg(std::max(0, t.radius - 1)));
}

// ---- Pointer and wheel -----------------------------------------------------

void LinkedPdfView::mousePressEvent(QMouseEvent* event) {
    if (pan_mode_ && event->button() == Qt::LeftButton) {
        press_pos_ = event->position().toPoint();
        press_hscroll_ = horizontalScrollBar()->value();
        press_vscroll_ = verticalScrollBar()->value();
        pressed_ = true;
        dragged_ = false;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void LinkedPdfView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint delta = pos - press_pos_;
        if (std::abs(delta.x()) + std::abs(delta.y()) >= 5) dragged_ = true;
        horizontalScrollBar()->setValue(press_hscroll_ - delta.x());
        verticalScrollBar()->setValue(press_vscroll_ - delta.y());
    } else {
        update_hover(pos);
    }
    event->accept();
}

void LinkedPdfView::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_) {
        pressed_ = false;
        if (pan_mode_) viewport()->setCursor(Qt::OpenHandCursor);
        if (dragged_) {
            dragged_ = false;  // a drag never follows a link
            event->accept();
            return;
        }
    }
    // Links follow the left button only: another button's release (a
    // context click) is not a click on the link.
    if (event->button() == Qt::LeftButton) {
        const PdfLink link = link_at(event->position().toPoint());
        if (link.leads_somewhere()) {
            follow(link);
            event->accept();
            return;
        }
    }
    QPdfView::mouseReleaseEvent(event);
}

void LinkedPdfView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPdfView::wheelEvent(event);
        return;
    }
    event->accept();
    const int dy = event->angleDelta().y();
    if (dy == 0 || !wheel_zoom_) return;
    // Each small step of a fine-grained wheel counts as one notch.
    const int notches = std::abs(dy) < 120 ? (dy > 0 ? 1 : -1) : dy / 120;
    zoom_anchor_ = event->position().toPoint();
    wheel_zoom_(notches);
    zoom_anchor_ = QPoint(-1, -1);
}

void LinkedPdfView::resizeEvent(QResizeEvent* event) {
    QPdfView::resizeEvent(event);
    // In the fit modes a resize scales every page.
    if (zoomMode() != QPdfView::ZoomMode::Custom) keep_in_place(QPoint(0, 0));
    if (status_note_->isVisible()) place_status_note();
}

// ---- Painting --------------------------------------------------------------

void LinkedPdfView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Dark));
    if (!document_ready() || document()->pageCount() <= 0) {
        last_frame_ = {};
        return;
    }
    ensure_page_sizes();
    shown_.input = layout_input();
    shown_.scroll = scroll_offset();
    shown_.valid = true;
    const QHash<int, pdf_highlight::PageSlot> placed = pdf_highlight::layout_pages(shown_.input);
    const QPoint scroll = shown_.scroll;
    const QRect visible(scroll, viewport()->size());
    painter.translate(-scroll);
    paint_pages(painter, placed, visible);
    paint_search_highlight(painter, placed, visible);
}

void LinkedPdfView::paint_pages(QPainter& painter, const QHash<int, pdf_highlight::PageSlot>& placed,
                                const QRect& visible) {
    const qreal ratio = devicePixelRatioF();
    const int band = PdfRenderCache::kBandHeight;
    last_frame_ = {};
    QList<PdfRenderCache::Want> wanted;
    QList<PdfRenderCache::Want> next;  // the rows just out of view, asked for after the ones in view
    int first_shown = -1;
    int last_shown = -1;
    const auto pixels_of = [ratio](const QRect& rect) {
        return QSize(pdf_highlight::nearest(rect.width() * ratio), pdf_highlight::nearest(rect.height() * ratio));
    };
    const int count = static_cast<int>(page_sizes_.size());
    for (int page = 0; page < count; ++page) {
        const auto slot = placed.constFind(page);
        if (slot == placed.constEnd() || !slot->rect.intersects(visible)) continue;
        if (first_shown < 0) first_shown = page;
        last_shown = page;
        const QRect& rect = slot->rect;
        const QSize pixels = pixels_of(rect);
        // The page's rows in view, in drawn pixels.
        const int top = pdf_highlight::nearest((std::max(visible.top(), rect.top()) - rect.top()) * ratio);
        const int bottom =
            pdf_highlight::nearest((std::min(visible.bottom(), rect.bottom()) - rect.top() + 1) * ratio) - 1;

        const QRect shown = rect.intersected(visible);
        painter.fillRect(shown, Qt::white);
        const QList<const PdfRenderCache::Render*> renders = renders_.find(page, pixels, top, bottom);
        // An earlier render drawn scaled is quick: smoothing waits for the sharp one.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (qsizetype layer = 0; layer < renders.size(); ++layer) {
            const PdfRenderCache::Render& render = *renders[layer];
            const double fx = static_cast<double>(rect.width()) / render.size.width();
            const double fy = static_cast<double>(rect.height()) / render.size.height();
            for (auto it = render.bands.constBegin(); it != render.bands.constEnd(); ++it) {
                const QRectF target(rect.x(), rect.y() + it.key() * band * fy, it->width() * fx, it->height() * fy);
                const QRectF part = target.intersected(QRectF(shown));
                if (part.isEmpty()) continue;
                // Renders are transparent around the ink: over a lower
                // layer a band first hides what that layer drew there.
                if (layer > 0) painter.fillRect(part, Qt::white);
                const QRectF source((part.x() - target.x()) / fx, (part.y() - target.y()) / fy, part.width() / fx,
                                    part.height() / fy);
                painter.drawImage(part, *it, source);
            }
        }
        ++last_frame_.pages;
        if (renders.isEmpty())
            ++last_frame_.blank;
        else if (renders_.has_rows(page, pixels, top, bottom))
            ++last_frame_.sharp;
        else
            ++last_frame_.scaled;
        wanted.append({page, pixels, top, bottom});
        next.append({page, pixels, top - band, top - 1});
        next.append({page, pixels, bottom + 1, bottom + band});
    }
    // The neighbours next, so that a scroll finds them ready.
    for (int page : {last_shown + 1, first_shown - 1}) {
        if (first_shown < 0) break;
        const auto slot = placed.constFind(page);
        if (slot == placed.constEnd()) continue;
        const QSize pixels = pixels_of(slot->rect);
        if (page > last_shown)
            next.append({page, pixels, 0, band - 1});
        else
            next.append({page, pixels, pixels.height() - band, pixels.height() - 1});
    }
    for (PdfRenderCache::Want& want : next) {
        want.top = std::max(want.top, 0);
        want.bottom = std::min(want.bottom, want.pixels.height() - 1);
        if (want.top <= want.bottom) wanted.append(want);
    }
    renders_.set_wanted(wanted);
}

void LinkedPdfView::paint_search_highlight(QPainter& painter, const QHash<int, pdf_highlight::PageSlot>& placed,
                                           const QRect& visible) {
    static const QColor kFill(QStringLiteral("#80B0C4DE"));
    QPdfSearchModel* model = highlight_model_.data();
    if (!model || model->searchString().isEmpty() || !document_ready()) return;

    const int rows = model->rowCount({});
    const bool has_current = current_result_ >= 0 && current_result_ < rows;
    const QPdfLink current = has_current ? model->resultAtIndex(current_result_) : QPdfLink();
    const auto on_page = [](const pdf_highlight::PageSlot& slot, const QRectF& r) {
        const double s = slot.scale;
        return QRectF(slot.rect.x() + (r.x() - 1) * s, slot.rect.y() + (r.y() - 1) * s, (r.width() + 2) * s,
                      (r.height() + 2) * s);
    };

    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        if (!it->rect.intersects(visible)) continue;
        const int page = it.key();
        for (const QPdfLink& result : model->resultsOnPage(page)) {
            for (const QRectF& line : pdf_highlight::merge_into_lines(result.rectangles()))
                painter.fillRect(on_page(*it, line), kFill);
        }
        if (has_current && current.page() == page) {
            QPen pen(QColor(Qt::cyan), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            for (const QRectF& line : pdf_highlight::merge_into_lines(current.rectangles()))
                painter.drawRect(on_page(*it, line));
        }
    }
}

}  // namespace zun_app
