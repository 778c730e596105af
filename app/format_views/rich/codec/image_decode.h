// Turning the encoded pictures of a rich document into images: SVG (plain
// or gzip-compressed) rasterised at a readable size, everything else through
// Qt's image readers, the format found from the content.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zun_app {

namespace image_decode_detail {

// True for the MIME type "image/svg+xml" (any case), data starting with the
// gzip magic 1F 8B (taken as compressed SVG), or "<svg" within the first 512
// bytes (any case).
bool looks_like_svg(const QByteArray& data, const QString& mime);

// The SVG rendered so that its larger side is at least 1280 px (a larger
// picture keeps its size) and at most 2048 px, in premultiplied ARGB on
// transparent; 512 x 512 before scaling when the SVG has no size. Null for an
// SVG the renderer refuses.
QImage render_svg(const QByteArray& data);

}  // namespace image_decode_detail

// The picture in `data`: rendered as SVG when it looks like SVG and renders,
// else decoded by Qt's image readers; null when neither gives an image.
QImage decode_picture(const QByteArray& data, const QString& mime);

}  // namespace zun_app
