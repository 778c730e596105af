// Emoji drawn in colour: the clusters of a text that show as emoji, and a
// format that draws them from the colour emoji font, at the text's size.
// Without such a font installed there is nothing to format and emoji keep
// whatever font Qt falls back to.
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

namespace zun_app {

// The installed colour emoji font family; empty when there is none.
const QString& colour_emoji_family();

// Whether one grapheme cluster shows as an emoji: a pictograph of the emoji
// blocks, or any character followed by the emoji variation selector (and
// not by the text one).
bool shows_as_emoji(QStringView cluster);

// One format range per cluster of `text` with emoji presentation (a
// pictograph of the emoji blocks, or any character followed by the emoji
// variation selector), naming the colour emoji family first; empty without
// that font.
QList<QTextLayout::FormatRange> colour_emoji_formats(const QString& text);

}  // namespace zun_app
