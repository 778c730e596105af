// Where the PDF view's pages lie and how far one point reaches on each, for
// painting search highlights and hit-testing links over pages that QPdfView
// places itself; and a match's glyph boxes folded into one box per line.
// Pure functions, GUI thread or any other.
#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPdfView>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace zun_app::pdf_highlight {

// The view's state at the time of painting.
struct LayoutInput {
    QList<QSizeF> page_sizes;                                   // points, page 0 first
    double screen_resolution = 1.0;                             // pixels per point at zoom 1
    QPdfView::ZoomMode zoom_mode = QPdfView::ZoomMode::Custom;  // other values count as custom
    double zoom_factor = 1.0;                                   // custom mode only
    QSize viewport;
    QMargins margins;
    int page_spacing = 0;
    QPdfView::PageMode page_mode = QPdfView::PageMode::SinglePage;
    int current_page = 0;  // the page shown in single-page mode
};

// One laid-out page: its rectangle in document pixels (before scrolling) and
// the pixels one PDF point covers on it. A point p in page points lies at
// rect.topLeft() + p * scale.
struct PageSlot {
    QRect rect;
    double scale = 0;
};

// The placement QPdfView gives the pages for these settings: one slot per
// page of the laid-out range (the current page in single-page mode, every
// page otherwise), keyed by page index; empty when that range is empty or
// out of bounds.
QHash<int, PageSlot> layout_pages(const LayoutInput& input);

// The rectangles of one match merged into one rectangle per text line,
// sorted by their top edge. Two rectangles share a line when their vertical
// overlap is more than half the smaller height; horizontal positions play
// no part.
QList<QRectF> merge_into_lines(const QList<QRectF>& rects);

// The nearest integer, halves away from zero, saturated to the int range
// (NaN gives 0).
int nearest(double value);

}  // namespace zun_app::pdf_highlight
