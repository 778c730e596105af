#include "app/settings_themes/widgets/control_painting.h"

#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

const ThemeTokens& active_tokens() { return ThemeManager::instance().tokens(); }

bool slate_base() { return ThemeManager::instance().direction() == ThemeDirection::Slate; }

QFont pixel_font(int pixel_size, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixel_size);
    font.setWeight(weight);
    return font;
}

QPen border_pen(const QColor& color) { return QPen(QBrush(color), 1.0, Qt::SolidLine); }

QRectF outline_rect(const QWidget& widget) {
    return QRectF(0.5, 0.5, widget.width() - 1, widget.height() - 1);
}

int corner_radius(int less) { return std::max(0, active_tokens().radius - less); }

int mouse_x(const QMouseEvent* event) { return static_cast<int>(std::lround(event->position().x())); }

int clamp_value(long long value, int minimum, int maximum) {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return static_cast<int>(value);
}

void init_painted_control(QWidget* control) {
    control->setCursor(Qt::PointingHandCursor);
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, control,
                     [control] { control->update(); });
}

void show_dimmed(QWidget* control, bool dimmed) {
    control->setCursor(dimmed ? Qt::ArrowCursor : Qt::PointingHandCursor);
    control->update();
}

void paint_glyph(QPainter& painter, const QRect& target, const QString& body, const QColor& color, int size) {
    const QIcon icon = vector_icon(body, color, size);
    if (icon.isNull()) return;
    const QRect square(target.left() + (target.width() - size) / 2, target.top() + (target.height() - size) / 2,
                       size, size);
    icon.paint(&painter, square, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

}  // namespace zun_app
