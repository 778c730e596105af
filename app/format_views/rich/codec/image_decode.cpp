#include "app/format_views/rich/codec/image_decode.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace zun_app {

namespace image_decode_detail {
namespace {

constexpr int kSvgSniffBytes = 512;
constexpr int kSvgUnsizedSide = 512;
constexpr double kSvgMinSide = 1280.0;
constexpr double kSvgMaxSide = 2048.0;

}  // namespace

bool looks_like_svg(const QByteArray& data, const QString& mime) {
    if (mime.compare(QLatin1String("image/svg+xml"), Qt::CaseInsensitive) == 0) return true;
    if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1F && static_cast<unsigned char>(data[1]) == 0x8B)
        return true;
    return data.left(kSvgSniffBytes).toLower().contains("<svg");
}

QImage render_svg(const QByteArray& data) {
    QSvgRenderer renderer;
    if (!renderer.load(data) || !renderer.isValid()) return {};
    QSizeF size = renderer.defaultSize();
    if (size.width() <= 0 || size.height() <= 0) size = QSizeF(kSvgUnsizedSide, kSvgUnsizedSide);

    const double scale = std::max(1.0, kSvgMinSide / std::max(size.width(), size.height()));
    double width = std::trunc(size.width() * scale + 0.5);
    double height = std::trunc(size.height() * scale + 0.5);
    const double larger = std::max(width, height);
    if (larger > kSvgMaxSide) {
        width = std::round(width * kSvgMaxSide / larger);
        height = std::round(height * kSvgMaxSide / larger);
    }
    // A sliver keeps one pixel of its short side.
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();
    return image;
}

}  // namespace image_decode_detail

QImage decode_picture(const QByteArray& data, const QString& mime) {
    if (image_decode_detail::looks_like_svg(data, mime)) {
        QImage image = image_decode_detail::render_svg(data);
        if (!image.isNull()) return image;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

}  // namespace zun_app
