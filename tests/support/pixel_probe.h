// Pixel checks for painted widgets: a parent that paints one fixed colour
// (so blends under translucent fills are known), source-over blending, and
// colour comparison with a tolerance for antialiasing.
#pragma once

#include <QColor>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace zun_test {

// A widget that fills itself with one colour whatever the theme.
class SolidHost : public QWidget {
public:
    explicit SolidHost(QColor color = QColor(0, 255, 0)) : color_(color) {}
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// `over` (with its alpha times `opacity`) painted onto the opaque `under`.
inline QColor blend(const QColor& over, const QColor& under, double opacity = 1.0) {
    const double a = over.alphaF() * opacity;
    const auto mix = [a](int top, int bottom) { return static_cast<int>(top * a + bottom * (1.0 - a) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// Every channel within `tolerance`.
inline bool near_color(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The widget as painted (children included), at one image pixel per pixel.
inline QImage grab_image(QWidget& widget) {
    QPixmap pixmap = widget.grab();
    pixmap.setDevicePixelRatio(1.0);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `area` are within `tolerance` of `color`.
inline int count_near(const QImage& image, const QRect& area, const QColor& color, int tolerance = 2) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (near_color(image.pixelColor(x, y), color, tolerance)) ++count;
    return count;
}

}  // namespace zun_test
