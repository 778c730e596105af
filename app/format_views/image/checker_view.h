// The graphics view of the image tab: its background is a checkerboard of
// 12-pixel cells in the palette's Base colour and a lighter (or, on a light
// Base, darker) second colour, fixed to the viewport, so that transparent
// parts of a picture show whatever the zoom and keep their cells' size.
#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>
#include <QRectF>

namespace zun_app {

class CheckerView : public QGraphicsView {
    Q_OBJECT

public:
    static constexpr int kCell = 12;

    explicit CheckerView(QGraphicsScene* scene, QWidget* parent = nullptr);

    // The second colour of the board for a Base colour.
    static QColor second_color(const QColor& base);
    // The scene area an opaque picture covers, where the board would never
    // show and is not painted; a null rectangle for none.
    void set_covered(const QRectF& scene_area) { covered_ = scene_area; }

protected:
    void drawBackground(QPainter* painter, const QRectF& exposed) override;

private:
    // Two cells by two, in viewport pixels; made again when Base changes.
    QPixmap tile_;
    QRgb tile_base_ = 0;
    QRectF covered_;
};

}  // namespace zun_app
