// SVG bytes made safe to decode: an SVG may name other files, which the
// decoder would read (a device or a FIFO among them); only references inside
// the picture itself are kept.
#pragma once

#include <QByteArray>

namespace richtext {

// True when the bytes begin, after an optional XML prologue, like an SVG
// document (an "<svg" element within the first 4 KiB).
bool looks_like_svg(const QByteArray& bytes);

// `svg` with every href and xlink:href attribute removed whose value is not
// a "data:" URL or a "#" fragment.
QByteArray svg_without_outside_references(const QByteArray& svg);

}  // namespace richtext
