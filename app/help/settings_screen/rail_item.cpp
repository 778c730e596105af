#include "app/help/settings_screen/rail_item.h"

#include <QPainter>

#include "app/help/settings_screen/settings_categories.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

RailItem::RailItem(const QString& icon, const QString& label, bool selected, QWidget* parent)
    : QWidget(parent), icon_(icon), label_(label), selected_(selected) {}

void RailItem::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        const int radius = inner_radius(2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.accentDim);
        painter.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
        painter.setBrush(t.accent);
        painter.drawRoundedRect(QRectF(0, 6, 2, h - 12), 1, 1);
    }
    const QPixmap icon = vector_icon(icon_, selected_ ? t.accent : t.textFaint, 16).pixmap(16, 16);
    painter.drawPixmap(10, (h - 16) / 2, icon);

    painter.setPen(selected_ ? t.text : t.textDim);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(selected_ ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.drawText(QRect(35, 0, w - 9 - 35, h), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

}  // namespace zun_app
