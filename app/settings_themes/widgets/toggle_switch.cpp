#include "app/settings_themes/widgets/toggle_switch.h"

#include <QPainter>
#include <QPen>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize ToggleSwitch::sizeHint() const {
    return {kWidth, kHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const qreal w = width();
    const qreal h = height();
    const bool on = isChecked();
    const qreal radius = h / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(0, 0, w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? t.accent : t.elevated);
    painter.drawRoundedRect(track, radius, radius);

    if (!on) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(t.border, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

    const qreal d = h - 4;
    const qreal x = on ? w - 2 - d : 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? t.accentText : t.text);
    painter.drawEllipse(QRectF(x, 2, d, d));
}

}  // namespace zun_app
