#include "app/format_views/pdf/pdf_highlight_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zun_app::pdf_highlight {

int nearest(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

namespace {

QSize nearest_size(double width, double height) { return QSize(nearest(width), nearest(height)); }

// The page's pixel size and its factor over the zoom-1 size, as the view's
// zoom mode makes them.
QSize page_pixels(const LayoutInput& in, QSizeF points, double* factor) {
    const QSize base = nearest_size(points.width() * in.screen_resolution, points.height() * in.screen_resolution);
    switch (in.zoom_mode) {
    case QPdfView::ZoomMode::FitToWidth: {
        const int available = in.viewport.width() - in.margins.left() - in.margins.right();
        *factor = base.width() != 0 ? static_cast<double>(available) / base.width() : 0.0;
        return nearest_size(base.width() * *factor, base.height() * *factor);
    }
    case QPdfView::ZoomMode::FitInView: {
        const QSize available(in.viewport.width() - in.margins.left() - in.margins.right(),
                              in.viewport.height() - in.page_spacing);
        const QSize fitted = base.scaled(available, Qt::KeepAspectRatio);
        *factor = base.width() != 0 ? static_cast<double>(fitted.width()) / base.width() : 0.0;
        return fitted;
    }
    case QPdfView::ZoomMode::Custom:
    default:
        *factor = in.zoom_factor;
        return nearest_size(points.width() * in.screen_resolution * in.zoom_factor,
                            points.height() * in.screen_resolution * in.zoom_factor);
    }
}

bool same_line(const QRectF& a, const QRectF& b) {
    const double overlap = std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y());
    return overlap > 0.5 * std::min(a.height(), b.height());
}

}  // namespace

QHash<int, PageSlot> layout_pages(const LayoutInput& in) {
    QHash<int, PageSlot> placed;
    const int count = static_cast<int>(in.page_sizes.size());
    int first = 0;
    int end = count;
    if (in.page_mode == QPdfView::PageMode::SinglePage) {
        first = in.current_page;
        end = in.current_page + 1;
    }
    if (first < 0 || end > count || first >= end) return placed;

    placed.reserve(end - first);
    int widest = 0;
    for (int page = first; page < end; ++page) {
        double factor = 0;
        const QSize size = page_pixels(in, in.page_sizes[page], &factor);
        placed.insert(page, PageSlot{QRect(QPoint(0, 0), size), in.screen_resolution * factor});
        widest = std::max(widest, size.width());
    }

    const int total_width = widest + in.margins.left() + in.margins.right();
    const int span = std::max(total_width, in.viewport.width());
    int y = in.margins.top();
    for (int page = first; page < end; ++page) {
        QRect& rect = placed[page].rect;
        rect.moveTo((span - rect.width()) / 2, y);
        y += rect.height() + in.page_spacing;
    }
    return placed;
}

QList<QRectF> merge_into_lines(const QList<QRectF>& rects) {
    QList<QRectF> lines;
    for (const QRectF& rect : rects) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QRectF& l) { return same_line(l, rect); });
        if (line != lines.end())
            *line = line->united(rect);
        else
            lines.append(rect);
    }
    // A union can reach a line it did not reach before: close over that.
    for (bool merged = true; merged;) {
        merged = false;
        for (qsizetype i = 0; i < lines.size() && !merged; ++i) {
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                if (!same_line(lines[i], lines[j])) continue;
                lines[i] = lines[i].united(lines[j]);
                lines.removeAt(j);
                merged = true;
                break;
            }
        }
    }
    std::sort(lines.begin(), lines.end(), [](const QRectF& a, const QRectF& b) { return a.y() < b.y(); });
    return lines;
}

}  // namespace zun_app::pdf_highlight
