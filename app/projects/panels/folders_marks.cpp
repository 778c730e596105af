#include "app/projects/panels/folders_marks.h"

#include <QPainter>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/file_type_marks.h"

namespace zun_app {

void DotsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    painter.setBrush(underMouse() ? tokens.textDim : tokens.textFaint);
    const QPointF centre(width() / 2.0, height() / 2.0);
    constexpr double kRadius = 1.25;
    for (const double dx : {-4.5, 0.0, 4.5}) painter.drawEllipse(centre + QPointF(dx, 0), kRadius, kRadius);
}

void ProjectIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw_project_mark(painter, QRectF(0, 0, 14, 14), ThemeManager::instance().tokens().projectMark);
}

void UnsavedMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeManager::instance().tokens().warn, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF triangle[] = {{7, 2}, {13, 12.5}, {1, 12.5}};
    painter.drawPolygon(triangle, 3);
    painter.drawLine(QPointF(7, 6), QPointF(7, 9));
    painter.drawPoint(QPointF(7, 10.8));
}

}  // namespace zun_app
