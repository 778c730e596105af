// Keeps every cluster of a monospace font on exact cell boundaries: clusters
// whose shaped advance is not their cell count times the cell width get
// absolute letter spacing that makes up the difference. Code units already
// seen to be exactly one cell wide are remembered per font, so lines made of
// them (and of ASCII) skip the extra layout pass. Right-to-left runs keep
// their shaped advances, and a right-to-left paragraph is not snapped at all.
// Confined to one thread.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <unordered_set>

namespace zun_app {

class CellSnapCache {
public:
    static constexpr size_t kFlatLimit = 4096;

    // Format ranges for `text` in `font` with cells `cell_width` pixels wide;
    // empty when nothing needs snapping (or the cell width is 0 or less).
    // `base` are formats the text is drawn with besides these (the colour
    // emoji font): clusters are measured under them.
    QList<QTextLayout::FormatRange> formats(const QString& text, const QFont& font, double cell_width,
                                            const QList<QTextLayout::FormatRange>& base = {});

    // True when every code unit of `text` is ASCII or known to be one cell.
    bool all_known_flat(const QString& text) const;

    size_t known_flat() const { return flat_chars_.size(); }

private:
    QFont font_;
    bool valid_ = false;
    std::unordered_set<uint32_t> flat_chars_;
};

}  // namespace zun_app
