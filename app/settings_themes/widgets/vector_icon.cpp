#include "app/settings_themes/widgets/vector_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace zun_app {
namespace {

// The compiled-in frame; %1 stroke, %2 stroke-opacity, %3 the body.
constexpr char kTemplate[] =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' stroke-opacity='%2' "
    "stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'>%3</svg>";

// QSvgRenderer logs parse errors; a malformed document is refused here
// first, quietly.
bool well_formed(const QByteArray& document) {
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) reader.readNext();
    return !reader.hasError();
}

}  // namespace

QByteArray stroked_svg_document(const QString& body, const QColor& color) {
    // One arg() call fills all three places in one pass, so the body's own
    // "%" sequences are never taken for places.
    return QString::fromLatin1(kTemplate)
        .arg(color.name(QColor::HexRgb), QString::number(color.alphaF(), 'f', 3), body)
        .toUtf8();
}

QPixmap render_vector_icon(const QString& body, const QColor& color, int size, qreal scale) {
    const QByteArray document = stroked_svg_document(body, color);
    if (!well_formed(document)) return {};
    QSvgRenderer renderer(document);
    if (!renderer.isValid()) return {};

    const int side = static_cast<int>(std::lround(scale * size));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0.5, 0.5, size - 1, size - 1));
    painter.end();
    return pixmap;
}

QIcon vector_icon(const QString& body, const QColor& color, int size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = std::max<qreal>(screen != nullptr ? screen->devicePixelRatio() : 1.0, 2.0);
    const QPixmap pixmap = render_vector_icon(body, color, size, scale);
    if (pixmap.isNull()) return {};
    return QIcon(pixmap);
}

}  // namespace zun_app
