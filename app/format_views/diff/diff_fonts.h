// The two fonts of the diff tab at a pixel size (the default interface font,
// and the system's fixed-pitch font that line text, numbers and hunk headers
// are set in), and how much of a text a width can show.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <algorithm>

#include "app/settings_themes/widgets/control_painting.h"

namespace zun_app {

inline QFont diff_ui_font(int pixel_size) { return pixel_font(pixel_size); }

inline QFont diff_mono_font(int pixel_size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixel_size);
    return font;
}

// The start of `text` that `width` pixels can show: one code unit per pixel
// and a few more (every character but zero-width marks is wider than a
// pixel), never ending inside a surrogate pair. What is measured or drawn of
// a line of megabytes.
inline QString shown_part(const QString& text, int width) {
    const qsizetype limit = std::max(0, width) + 16;
    if (text.size() <= limit) return text;
    qsizetype end = limit;
    if (text[end - 1].isHighSurrogate()) --end;
    return text.left(end);
}

}  // namespace zun_app
