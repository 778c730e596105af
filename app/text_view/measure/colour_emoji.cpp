#include "app/text_view/measure/colour_emoji.h"

#include <QFontDatabase>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>

namespace zun_app {

namespace {

constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kTextSelector = 0xFE0E;

// Pictographs shown as emoji by default: the supplementary emoji blocks and
// the regional indicators.
bool emoji_by_default(char32_t c) {
    return (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F680 && c <= 0x1F6FF) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x1FA70 && c <= 0x1FAFF);
}

}  // namespace

bool shows_as_emoji(QStringView cluster) {
    const QList<uint> points = cluster.toUcs4();
    if (points.isEmpty()) return false;
    if (points.contains(kTextSelector)) return false;
    return points.contains(kEmojiSelector) || emoji_by_default(points.front());
}

const QString& colour_emoji_family() {
    static const QString family = [] {
        for (const char* name : {"Noto Color Emoji", "Twemoji", "JoyPixels"}) {
            const QString candidate = QString::fromLatin1(name);
            if (QFontDatabase::hasFamily(candidate)) return candidate;
        }
        return QString();
    }();
    return family;
}

QList<QTextLayout::FormatRange> colour_emoji_formats(const QString& text) {
    QList<QTextLayout::FormatRange> ranges;
    const QString& family = colour_emoji_family();
    if (family.isEmpty()) return ranges;
    // Only text beyond Latin-1 can hold an emoji: most lines return here.
    bool wide = false;
    for (const QChar unit : text) wide = wide || unit.isSurrogate() || unit.unicode() == kEmojiSelector;
    if (!wide) return ranges;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        if (shows_as_emoji(QStringView(text).mid(start, end - start))) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(start);
            range.length = static_cast<int>(end - start);
            range.format.setFontFamilies(QStringList{family});
            if (!ranges.isEmpty() && ranges.back().start + ranges.back().length == range.start) {
                ranges.back().length += range.length;
            } else {
                ranges.append(range);
            }
        }
        start = end;
    }
    return ranges;
}

}  // namespace zun_app
