#include "app/format_views/diff/diff_columns_header.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/format_views/diff/diff_fonts.h"
#include "app/format_views/diff/diff_icons.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

DiffColumnsHeader::DiffColumnsHeader(const DiffModel* model, QWidget* parent) : QWidget(parent), model_(model) {}

DiffColumnsHeader::Cell DiffColumnsHeader::left_cell() const {
    if (model_->staged == 1) return {QStringLiteral("HEAD"), model_->revision};
    return {tr("Index"), tr("staged")};
}

DiffColumnsHeader::Cell DiffColumnsHeader::right_cell() const {
    if (model_->staged == 1) return {tr("Index"), tr("staged")};
    return {tr("Working Tree"), tr("● unstaged")};
}

void DiffColumnsHeader::paintEvent(QPaintEvent*) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), tokens.chrome2);
    painter.fillRect(QRect(0, h - 1, w, 1), tokens.border);
    painter.fillRect(QRect(w / 2, 0, 1, h), tokens.border);
    paint_cell(painter, 0, w / 2, left_cell());
    paint_cell(painter, w / 2, w, right_cell());
}

void DiffColumnsHeader::paint_cell(QPainter& painter, int x0, int x1, const Cell& cell) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int h = height();
    const int m = h / 2;
    paint_diff_icon(painter, QRect(QPoint(x0 + 14, m - 7), QPoint(x0 + 27, m + 6)), kHistoryIcon, tokens.textFaint, 14);

    const QFont title_font = diff_ui_font(12);
    painter.setFont(title_font);
    painter.setPen(tokens.textDim);
    painter.drawText(QPoint(x0 + 36, m + QFontMetrics(title_font).ascent() / 2 - 1), cell.title);

    if (!cell.subtitle.isEmpty()) {
        painter.setFont(diff_mono_font(11));
        painter.setPen(tokens.textFaint);
        painter.drawText(QRect(QPoint(x0, 0), QPoint(x1 - 15, h - 1)), Qt::AlignRight | Qt::AlignVCenter,
                         cell.subtitle);
    }
}

}  // namespace zun_app
