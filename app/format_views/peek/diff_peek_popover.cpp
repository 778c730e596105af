#include "app/format_views/peek/diff_peek_popover.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "app/format_views/diff/diff_fonts.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

// Pinned, the buttons make room for the close button.
constexpr int kCloseRoom = 22;
constexpr int kButtonHeight = 20;
constexpr int kRadius = 6;

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;

QRect span(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

}  // namespace

DiffPeekPopover::DiffPeekPopover(QWidget* parent) : FloatingCard(parent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

DiffPeekPopover::~DiffPeekPopover() = default;

QList<PeekRow> DiffPeekPopover::rows_for(const PeekModel& model) {
    QList<PeekRow> rows;
    const qsizetype total = model.removed.size() + model.added.size();
    for (const QString& line : model.removed) {
        if (rows.size() == kMostLines) break;
        rows.append({PeekRow::Kind::Removed, line});
    }
    for (const QString& line : model.added) {
        if (rows.size() == kMostLines) break;
        rows.append({PeekRow::Kind::Added, line});
    }
    if (total > kMostLines) {
        const int hidden = static_cast<int>(std::min<qsizetype>(total - kMostLines, INT_MAX));
        rows.append({PeekRow::Kind::Overflow, tr("+%n more lines", nullptr, hidden)});
    }
    if (model.kind != 1) {
        const qsizetype count = model.kind == 0 ? model.added.size() : model.removed.size();
        const int shown = static_cast<int>(std::min<qsizetype>(count, INT_MAX));
        rows.append({PeekRow::Kind::Footer, model.kind == 0
                                                ? tr("added %n lines · Revert removes them", nullptr, shown)
                                                : tr("removed %n lines · Revert restores them", nullptr, shown)});
    }
    return rows;
}

void DiffPeekPopover::set_model(const PeekModel& model) {
    model_ = model;
    setToolTip(model_.can_stage ? tr("Stage hunk") : tr("Save the file to stage this hunk"));
    relayout();
    update();
}

void DiffPeekPopover::relayout() {
    const int font_height = QFontMetrics(font()).height();
    header_height_ = font_height + 12;
    row_height_ = font_height + 4;
    updateGeometry();
}

void DiffPeekPopover::set_pinned(bool pinned) {
    model_.pinned = pinned;
    update();
}

void DiffPeekPopover::apply_active_mode() {
    if (!model_.pinned) {
        remove_dismiss_filter();
        return;
    }
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    install_dismiss_filter();
}

QSize DiffPeekPopover::sizeHint() const {
    const auto rows = static_cast<int>(rows_for(model_).size());
    return {kWidth, rows * row_height_ + header_height_ + 16};
}

int DiffPeekPopover::buttons_right() const { return (width() - 1) - (model_.pinned ? kCloseRoom : 0); }

QRect DiffPeekPopover::stage_rect() const {
    const int r = buttons_right();
    const int by = (header_height_ - kButtonHeight) / 2;
    return span(r - 157, by, r - 94, by + 19);
}

QRect DiffPeekPopover::revert_rect() const {
    const int r = buttons_right();
    const int by = (header_height_ - kButtonHeight) / 2;
    return span(r - 87, by, r - 10, by + 19);
}

QRect DiffPeekPopover::close_rect() const {
    if (!model_.pinned) return QRect();
    const int by = (header_height_ - kButtonHeight) / 2;
    return span((width() - 1) - 31, by, (width() - 1) - 10, by + 19);
}

void DiffPeekPopover::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double pen_width = model_.pinned ? 1.5 : 1.0;
    painter.setPen(QPen(model_.pinned ? t.accent : t.borderStrong, pen_width));
    painter.setBrush(t.overlay);
    const QRectF frame(pen_width / 2, pen_width / 2, w - pen_width, h - pen_width);
    paint_face(painter, frame, t.overlay, kRadius);

    painter.setPen(t.textDim);
    painter.drawText(span(10, 0, 209, header_height_ - 1), kTextFlags, tr("HEAD · %1").arg(shown_part(model_.title, 200)));

    const int r = buttons_right();
    const int by = (header_height_ - kButtonHeight) / 2;
    const QColor stage_outline = model_.can_stage ? t.border : t.textFaint;
    const QColor stage_label = model_.can_stage ? t.text : t.textFaint;
    const QColor stage_glyph = model_.can_stage ? t.add : t.textFaint;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(stage_outline, 1));
    painter.drawRoundedRect(QRectF(r - 157 + 0.5, by + 0.5, 63, 19), 4, 4);
    QPen glyph(stage_glyph, 1.7);
    glyph.setCapStyle(Qt::RoundCap);
    painter.setPen(glyph);
    painter.drawLine(QPointF(r - 152, by + 10), QPointF(r - 144, by + 10));
    painter.drawLine(QPointF(r - 148, by + 6), QPointF(r - 148, by + 14));
    painter.setPen(stage_label);
    painter.drawText(span(r - 139, by, r - 95, by + 19), kTextFlags, tr("Stage"));

    if (model_.can_revert) {
        painter.setPen(QPen(t.border, 1));
        painter.drawRoundedRect(QRectF(r - 87 + 0.5, by + 0.5, 77, 19), 4, 4);
        painter.setPen(t.text);
        painter.drawText(revert_rect(), Qt::AlignCenter, tr("Revert"));
    }
    if (model_.pinned) {
        painter.setPen(t.textDim);
        painter.drawText(close_rect(), Qt::AlignCenter, QStringLiteral("\u00D7"));
    }

    int y = header_height_ + 4;
    const int text_right = (w - 1) - 10;
    for (const PeekRow& row : rows_for(model_)) {
        const int bottom = y + row_height_ - 1;
        switch (row.kind) {
        case PeekRow::Kind::Removed:
        case PeekRow::Kind::Added: {
            const bool removed = row.kind == PeekRow::Kind::Removed;
            painter.fillRect(span(1, y, w - 2, bottom), removed ? t.delBg : t.addBg);
            painter.setPen(removed ? t.del : t.add);
            painter.drawText(span(0, y, 19, bottom), Qt::AlignCenter,
                             removed ? QStringLiteral("\u2212") : QStringLiteral("+"));
            painter.setPen(t.text);
            // A line of megabytes costs what the card can show of it.
            painter.drawText(span(20, y, text_right, bottom), kTextFlags, shown_part(row.text, text_right - 20));
            break;
        }
        case PeekRow::Kind::Overflow:
            painter.setPen(t.textFaint);
            painter.drawText(span(20, y, text_right, bottom), kTextFlags, row.text);
            break;
        case PeekRow::Kind::Footer:
            painter.setPen(t.textFaint);
            painter.drawText(span(10, y, text_right, bottom), kTextFlags, row.text);
            break;
        }
        y += row_height_;
    }
}

void DiffPeekPopover::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (model_.can_stage && stage_rect().contains(point)) {
        emit stageRequested();
    } else if (model_.can_revert && revert_rect().contains(point)) {
        emit revertRequested();
    } else if (model_.pinned && close_rect().contains(point)) {
        dismiss();
    } else {
        QWidget::mousePressEvent(event);
    }
}

void DiffPeekPopover::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool live = (model_.can_revert && revert_rect().contains(point)) ||
                      (model_.can_stage && stage_rect().contains(point)) ||
                      (model_.pinned && close_rect().contains(point));
    setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

bool DiffPeekPopover::event(QEvent* event) {
    // With the focus in the card, Escape is the card's, not a shortcut of
    // the window under it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace zun_app
