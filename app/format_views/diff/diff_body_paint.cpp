// Painting the diff body: the background, then either the empty state or
// the items that meet the viewport, top to bottom. A row side's text is
// measured and drawn only as far as its column can show, so a line of
// megabytes costs what a short one does.
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "app/format_views/diff/diff_body.h"
#include "app/format_views/diff/diff_fonts.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

// Qt's raster engine hands a fill taller than about a hundred scan lines to
// its thread pool and waits for it, which costs more than the fill on a busy
// machine: the background goes in bands below that.
void fill_background(QPainter& painter, const QRect& area, const QColor& color) {
    constexpr int kBand = 64;
    for (int y = area.top(); y <= area.bottom(); y += kBand) {
        painter.fillRect(QRect(area.left(), y, area.width(), std::min(kBand, area.bottom() + 1 - y)), color);
    }
}

QColor with_alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace

void DiffBody::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int width = viewport()->width();
    const int height = viewport()->height();
    fill_background(painter, viewport()->rect(), tokens.bg);
    chips_.clear();
    if (model_->added == 0 && model_->removed == 0) {
        paint_empty_state(painter);
        return;
    }

    const QFont body_font = diff_mono_font(std::max(11, static_cast<int>(tokens.fontSize)));
    const int half = width / 2;
    const int64_t scroll = verticalScrollBar()->value();
    const int64_t first = item_at(scroll);
    if (first < 0) return;
    int64_t y = item_top(static_cast<size_t>(first)) - scroll;
    for (size_t i = static_cast<size_t>(first); i < items_.size() && y < height; ++i) {
        const Item& item = items_[i];
        const int h = item.kind == kItemBand ? kBandHeight : row_height_;
        if (y + h > 0) {
            if (item.kind == kItemBand) {
                paint_band(painter, item.index, static_cast<int>(y), width);
            } else if (item.index >= 0 && item.index < model_->rows.size()) {
                painter.setFont(body_font);
                paint_row(painter, model_->rows[item.index], static_cast<int>(y), half, width);
            }
        }
        y += h;
    }
}

void DiffBody::paint_empty_state(QPainter& painter) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int width = viewport()->width();
    const int cx = (width - 1) / 2;
    const int cy = (viewport()->height() - 1) / 2;
    paint_diff_icon(painter, QRect(QPoint(cx - 13, cy - 34), QPoint(cx + 12, cy - 9)), kGitIcon, tokens.textFaint, 26);
    painter.setFont(diff_ui_font(13));
    painter.setPen(tokens.textDim);
    painter.drawText(QRect(QPoint(0, cy - 4), QPoint(width - 1, cy + 13)), Qt::AlignHCenter | Qt::AlignTop,
                     tr("No changes"));
    painter.setFont(diff_ui_font(11));
    painter.setPen(tokens.textFaint);
    painter.drawText(QRect(QPoint(0, cy + 16), QPoint(width - 1, cy + 33)), Qt::AlignHCenter | Qt::AlignTop,
                     model_->staged == 1 ? tr("Index matches HEAD") : tr("Working tree matches the index"));
}

void DiffBody::paint_row(QPainter& painter, const DiffRow& row, int y, int half, int width) const {
    paint_side(painter, row, true, 0, half, y);
    paint_side(painter, row, false, half, width, y);
    painter.fillRect(QRect(half, y, 1, row_height_ + 1), ThemeManager::instance().tokens().border);
}

void DiffBody::paint_side(QPainter& painter, const DiffRow& row, bool left, int x0, int x1, int y) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int h = row_height_;
    const bool added = row.kind == kDiffRowAdded;
    const bool removed = row.kind == kDiffRowRemoved;
    const bool filler = left ? added : removed;
    const bool coloured = left ? removed : added;
    const QColor tint = left ? tokens.delBg : tokens.addBg;

    if (filler) painter.fillRect(QRect(x0, y, x1 - x0, h), tokens.diffFiller);
    if (coloured) painter.fillRect(QRect(x0, y, x1 - x0, h), tint);
    painter.fillRect(QRect(x0 + 48, y, 1, h + 1), tokens.border);
    const int line = left ? row.left_line : row.right_line;
    if (line > 0) {
        painter.setPen(tokens.gutter);
        painter.drawText(QRect(x0, y, 36, h), Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
    }
    if (filler) return;

    if (coloured) {
        painter.setPen(left ? tokens.del : tokens.add);
        painter.drawText(QRect(x0 + 48, y, 16, h), Qt::AlignCenter,
                         left ? QStringLiteral("\u2212") : QStringLiteral("+"));
    }
    const QRect text_box(QPoint(x0 + 64, y), QPoint(x1 - 11, y + h - 1));
    const QString shown = shown_part(row.text, text_box.width());
    if (coloured && !row.spans.isEmpty() && tint.isValid()) {
        const QColor edge = with_alpha(left ? tokens.del : tokens.add, 85);
        const QFontMetrics metrics(painter.font());
        const bool cut = shown.size() < row.text.size();
        painter.save();
        painter.setClipRect(QRect(x0, y, x1 - x0, h));
        for (const DiffSpan& span : row.spans) {
            // A span past what the column shows is out of sight.
            if (cut && span.start >= shown.size()) continue;
            const qsizetype start = std::min<qsizetype>(span.start, shown.size());
            const int x = x0 + 64 + metrics.horizontalAdvance(shown.left(start));
            const int w = metrics.horizontalAdvance(shown.mid(start, std::max(0, span.length)));
            const QRect mark(x, y + 2, w, h - 4);
            painter.fillRect(mark, tint);
            painter.setPen(edge);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(mark.adjusted(0, 0, -1, -1));
        }
        painter.restore();
    }
    painter.setPen(tokens.text);
    painter.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void DiffBody::paint_band(QPainter& painter, int hunk, int y, int width) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    painter.fillRect(QRect(0, y, width, kBandHeight), tokens.chrome2);
    painter.fillRect(QRect(0, y, width + 1, 1), tokens.border);
    painter.fillRect(QRect(0, y + kBandHeight - 1, width + 1, 1), tokens.border);

    const BandPlan plan = band_plan(hunk, y, width);
    const QFont label_font = diff_mono_font(11);
    painter.setFont(label_font);
    const QFontMetrics label_metrics(label_font);
    const int baseline = y + 12 + label_metrics.ascent() / 2;
    painter.setPen(tokens.textDim);
    painter.drawText(QPoint(14, baseline), plan.label);

    for (const BandChip& chip : plan.chips) {
        const QRect rect = paint_icon_button(painter, tokens, *chip.icon, chip.rect.left(), chip.rect.top(),
                                             chip.destructive, chip.state);
        chips_.push_back({rect, chip.op, hunk});
    }

    if (!plan.pill.isNull()) {
        QColor fill = tokens.warn;
        fill.setAlphaF(ThemeManager::instance().mode() == ThemeMode::Dark ? 0.12f : 0.10f);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(plan.pill, 9, 9);
        painter.restore();
        const int px = plan.pill.left();
        paint_diff_icon(painter, QRect(QPoint(px + 8, y + 7), QPoint(px + 19, y + 18)), kWarnIcon, tokens.warn, 12);
        painter.setFont(diff_ui_font(11));
        painter.setPen(tokens.warn);
        painter.drawText(QRect(QPoint(px + 25, y + 4), QPoint(plan.chips_left - 13, y + 21)),
                         Qt::AlignLeft | Qt::AlignVCenter, plan.reason);
        painter.setFont(label_font);
    }

    if (!plan.context.isEmpty() && plan.context_width >= 11) {
        const int label_width = label_metrics.horizontalAdvance(plan.label);
        painter.setPen(tokens.textFaint);
        painter.drawText(QPoint(label_width + 24, baseline),
                         label_metrics.elidedText(plan.context, Qt::ElideRight, plan.context_width));
    }
}

}  // namespace zun_app
