#include "app/format_views/diff/diff_top_bar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/format_views/diff/diff_fonts.h"
#include "app/format_views/diff/diff_icons.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/file_type_marks.h"

namespace zun_app {

DiffTopBar::DiffTopBar(const DiffModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setMouseTracking(true);
}

QString DiffTopBar::extension_of(const QString& file_name) {
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file_name.mid(dot + 1);
}

QString DiffTopBar::axis_label() const {
    return model_->staged == 1 ? tr("HEAD ↔ Index") : tr("Index ↔ Working Tree");
}

void DiffTopBar::paintEvent(QPaintEvent*) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int w = width();
    const int h = height();
    const bool staged = model_->staged == 1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), tokens.bg);
    painter.fillRect(QRect(0, h - 1, w, 1), tokens.border);
    const int m = h / 2;

    draw_file_type_mark(painter, 14, m, extension_of(model_->file_name), ThemeManager::instance().mode(), tokens);

    const QFont name_font = diff_ui_font(13);
    const QFontMetrics name_metrics(name_font);
    // A file name has at most a few hundred bytes, but the model may come
    // from anywhere: what the bar measures is bounded by its width.
    const QString name = shown_part(model_->file_name, w);
    const QString folder = shown_part(model_->folder_name, w);
    const int name_width = name_metrics.horizontalAdvance(name);
    const int folder_width = name_metrics.horizontalAdvance(folder);
    painter.setFont(name_font);
    painter.setPen(tokens.text);
    painter.drawText(QPoint(31, m + name_metrics.ascent() / 2 - 1), name);
    painter.setPen(tokens.textFaint);
    painter.drawText(QPoint(name_width + 39, m - 1 + name_metrics.ascent() / 2), folder);

    const QFont count_font = diff_mono_font(12);
    const QFontMetrics count_metrics(count_font);
    const QString plus = QStringLiteral("+%1").arg(model_->added);
    const QString minus = QStringLiteral("\u2212%1").arg(model_->removed);
    const int count_baseline = m - 1 + count_metrics.ascent() / 2;
    const int plus_x = name_width + folder_width + 51;
    const int minus_x = plus_x + count_metrics.horizontalAdvance(plus) + 8;
    painter.setFont(count_font);
    painter.setPen(tokens.add);
    painter.drawText(QPoint(plus_x, count_baseline), plus);
    painter.setPen(tokens.del);
    painter.drawText(QPoint(minus_x, count_baseline), minus);

    const QFont pill_font = diff_ui_font(11);
    const QString label = axis_label();
    const int label_width = QFontMetrics(pill_font).horizontalAdvance(label);
    const int x1 = minus_x + count_metrics.horizontalAdvance(minus) + 10;
    const QRect pill(QPoint(x1, m - 9), QPoint(x1 + label_width + 15, m + 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(staged ? tokens.accentDim : tokens.diffPillUnstaged);
    painter.drawRoundedRect(pill, 9, 9);
    painter.setFont(pill_font);
    painter.setPen(staged ? tokens.accent : tokens.textDim);
    painter.drawText(pill, Qt::AlignCenter, label);

    if (model_->added != 0 || model_->removed != 0) {
        button_rect_ = paint_icon_button(painter, tokens, staged ? kUnstageOutIcon : kStageInIcon, w - 42, m - 11, false,
                                         blocked_ ? BtnState::Disabled : BtnState::Normal);
    } else {
        button_rect_ = QRect(QPoint(0, 0), QPoint(-1, -1));
    }
}

void DiffTopBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || blocked_) return;
    if (button_rect_.contains(event->position().toPoint()) && action_) action_();
}

void DiffTopBar::mouseMoveEvent(QMouseEvent* event) {
    if (button_rect_.contains(event->position().toPoint()) && !blocked_) {
        setCursor(Qt::PointingHandCursor);
        QToolTip::showText(event->globalPosition().toPoint(),
                           model_->staged == 1 ? tr("Unstage File") : tr("Stage File"), this);
    } else {
        setCursor(Qt::ArrowCursor);
        QToolTip::hideText();
    }
}

}  // namespace zun_app
