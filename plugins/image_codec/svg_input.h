// An SVG picture made safe for Qt's SVG reader, which would otherwise read
// the files a picture names (a device or a FIFO among them) while decoding.
#pragma once

#include <QByteArray>

namespace image_codec {

// The most bytes a compressed SVG is inflated to.
inline constexpr qsizetype kMaxInflatedSvg = 64 * 1024 * 1024;

// The SVG document in `svg` (plain, or gzip-compressed as .svgz files are)
// as plain bytes with every reference outside the picture removed; empty
// when compressed bytes do not inflate to at most kMaxInflatedSvg bytes.
QByteArray svg_without_outside_files(const QByteArray& svg);

}  // namespace image_codec
