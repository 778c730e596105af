#include "app/format_views/image/checker_view.h"

#include <QPainter>
#include <QRegion>

namespace zun_app {

CheckerView::CheckerView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {}

QColor CheckerView::second_color(const QColor& base) {
    return base.lightness() <= 127 ? base.lighter(135) : base.darker(112);
}

void CheckerView::drawBackground(QPainter* painter, const QRectF& exposed) {
    const QRect area = mapFromScene(exposed).boundingRect().intersected(viewport()->rect());
    if (area.isEmpty()) return;
    const QColor base = palette().color(QPalette::Base);
    if (tile_.isNull() || tile_base_ != base.rgba()) {
        // The cell at (x, y) of the viewport's grid takes the second colour
        // when x / 12 + y / 12 is even.
        tile_ = QPixmap(2 * kCell, 2 * kCell);
        tile_.fill(base);
        QPainter tile(&tile_);
        const QColor second = second_color(base);
        tile.fillRect(0, 0, kCell, kCell, second);
        tile.fillRect(kCell, kCell, kCell, kCell, second);
        tile_base_ = base.rgba();
    }
    QRegion board(area);
    if (!covered_.isNull()) {
        // A pixel in from the mapped edges: a smoothed edge blends with
        // what lies under it.
        board -= mapFromScene(covered_).boundingRect().adjusted(1, 1, -1, -1);
    }
    painter->save();
    painter->resetTransform();
    painter->setBrushOrigin(0, 0);
    const QBrush cells(tile_);
    for (const QRect& part : board) painter->fillRect(part, cells);
    painter->restore();
}

}  // namespace zun_app
