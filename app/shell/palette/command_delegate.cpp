#include "app/shell/palette/command_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/palette/command_collect.h"

namespace zun_app {
namespace {

constexpr int kIconSize = 16;
constexpr int kIconLeft = 11;
constexpr int kLabelLeft = 38;
constexpr int kBadgePadding = 12;
constexpr int kLabelGapBeforeBadge = 8;
constexpr int kLabelRightWithoutBadge = 11;

QFont mono_font(const QString& families, int pixel_size) {
    QFont font;
    const QStringList list = font_families(families);
    if (!list.isEmpty()) font.setFamilies(list);
    font.setPixelSize(pixel_size);
    return font;
}

}  // namespace

CommandDelegate::CommandDelegate(const QList<Command>* shown, QObject* parent)
    : QStyledItemDelegate(parent), shown_(shown) {}

QSize CommandDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

void CommandDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (shown_ == nullptr || index.row() < 0 || index.row() >= shown_->size()) return;
    const Command& command = shown_->at(index.row());
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QRect r = option.rect;
    const int x = r.x();
    const int w = r.width();
    const int cy = r.y() + r.height() / 2;
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (selected) {
        QPainterPath path;
        const qreal radius = std::max(0, t.radius - 1);
        path.addRoundedRect(QRectF(x + 2, r.y() + 1, w - 4, r.height() - 2), radius, radius);
        painter->fillPath(path, t.accentDim);
    }

    const int icon_top = cy - kIconSize / 2;
    const QIcon icon = command_icon(command.glyph, selected ? t.accent : t.textFaint, kIconSize);
    icon.paint(painter, QRect(x + kIconLeft, icon_top, kIconSize, kIconSize));

    int label_limit = x + w - kLabelRightWithoutBadge;
    if (!command.shortcut.isEmpty()) {
        const QFont badge_font = mono_font(t.mono, 11);
        const int tw = QFontMetrics(badge_font).horizontalAdvance(command.shortcut);
        const QRectF badge(x + w - tw - 23, icon_top, tw + kBadgePadding, kIconSize);
        painter->setFont(badge_font);
        painter->setPen(t.border);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter->setPen(t.textFaint);
        painter->drawText(badge, Qt::AlignCenter, command.shortcut);
        label_limit = static_cast<int>(badge.left()) - kLabelGapBeforeBadge;
    }

    QFont label_font = option.font;
    label_font.setPixelSize(13);
    label_font.setWeight(selected ? QFont::Medium : QFont::Normal);
    QTextLayout layout(command.label, label_font);
    QList<QTextLayout::FormatRange> ranges;
    for (int position : command.positions) {
        QTextLayout::FormatRange range;
        range.start = position;
        range.length = 1;
        range.format.setForeground(t.accent);
        ranges.append(range);
    }
    layout.setFormats(ranges);
    QTextOption text_option;
    text_option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(text_option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    const qreal line_width = std::max(0, label_limit - (x + kLabelLeft));
    if (line.isValid()) line.setLineWidth(line_width);
    layout.endLayout();
    if (line.isValid()) {
        painter->setPen(selected ? t.text : t.textDim);
        const qreal top = cy - line.height() / 2;
        painter->save();
        // What does not fit on the line is not drawn.
        painter->setClipRect(QRectF(x + kLabelLeft, r.y(), line_width, r.height()), Qt::IntersectClip);
        line.draw(painter, QPointF(x + kLabelLeft, top));
        painter->restore();
    }
    painter->restore();
}

}  // namespace zun_app
