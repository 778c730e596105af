// Bold that would push columns out of line: in a monospace font the bold
// glyphs of ASCII keep the cell width, but bold forms of other characters
// (or their fallback fonts) may be wider or narrower. These find the
// clusters whose advance changes under a list of formats and take the bold
// off exactly those clusters, leaving the rest of each bold range bold.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace zun_app {

// The (start, end) UTF-16 ranges of the grapheme clusters of `text` whose
// advance with `formats` differs from their plain advance in `font` by more
// than 0.01 px, in text order. Empty at once unless some range of weight 700
// or more covers a code unit above 127.
std::vector<std::pair<int, int>> drifted_bold_clusters(const QString& text, const QFont& font,
                                                       const QList<QTextLayout::FormatRange>& formats);

// `formats` with the font weight cleared where a bold range (weight 700 or
// more) meets one of `clusters`; the bold range is cut into pieces around
// them. Other ranges are copied unchanged.
QList<QTextLayout::FormatRange> drop_bold_on(const QList<QTextLayout::FormatRange>& formats,
                                             std::vector<std::pair<int, int>> clusters);

}  // namespace zun_app
