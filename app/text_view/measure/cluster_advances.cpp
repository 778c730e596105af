#include "app/text_view/measure/cluster_advances.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextOption>

#include <limits>

namespace zun_app {

namespace {

// Pieces grow to at least this many code units and end after a space that
// comes before a character of a script of its own; a text without such
// places is cut at a cluster boundary at the upper size.
constexpr int kPieceUnits = 64;
constexpr int kMaxPieceUnits = 256;

// A TAB, an object or a separator is an item of its own; its glyph, and in
// wrapped lines the glyphs after it, need not stand at their cursor
// positions.
bool is_special_unit(QChar unit) {
    return unit == u'\t' || unit == QChar::ObjectReplacementCharacter || unit == QChar::LineSeparator ||
           unit == QChar::ParagraphSeparator;
}

// Widths of the clusters bounds[first..last) laid out as one line from
// bounds[first]: from the glyph positions when they map one to one, else
// (unless `ask_each` is false, which then gives false) by asking Qt for the
// cursor x at each boundary.
bool measure_piece(const QString& text, const QFont& font, const std::vector<int>& bounds,
                   const QList<QTextLayout::FormatRange>& formats, size_t first, size_t last,
                   std::vector<double>& out, bool ask_each) {
    const int from = bounds[first];
    const int to = bounds[last];
    QTextLayout layout(text.mid(from, to - from), font);
    layout.setCacheEnabled(true);  // else every query after endLayout shapes the text again
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> local;
    for (const QTextLayout::FormatRange& range : formats) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, to);
        if (start < end) local.append({start - from, end - start, range.format});
    }
    if (!local.isEmpty()) layout.setFormats(local);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return ask_each;  // nothing to measure: all widths stay 0
    }
    line.setLineWidth(1000000);
    layout.endLayout();

    std::vector<double> x;
    const int covered = glyph_positions(line, QStringView(text).mid(from, to - from), x);
    if (covered < 0 && !ask_each) return false;
    const auto x_at = [&](int unit) { return unit < covered ? x[size_t(unit)] : line.cursorToX(unit); };
    double pen = x_at(0);
    for (size_t k = first; k < last; ++k) {
        const double next = x_at(bounds[k + 1] - from);
        out[k] = next - pen;
        pen = next;
    }
    return true;
}

// Whether the character at `pos` has a script of its own. Spaces, punctuation
// and marks take the script of what precedes them, so a cut before one would
// shape it in another script (and perhaps another font) than the whole line.
bool starts_own_script(const QString& text, int pos) {
    char32_t cp = text[pos].unicode();
    if (QChar::isHighSurrogate(cp) && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        cp = QChar::surrogateToUcs4(text[pos], text[pos + 1]);
    const QChar::Script script = QChar::script(cp);
    return script != QChar::Script_Common && script != QChar::Script_Inherited && script != QChar::Script_Unknown;
}

}  // namespace

int glyph_positions(const QTextLine& line, QStringView text, std::vector<double>& x) {
    x.clear();
    x.reserve(size_t(text.size()));
    int covered = 0;
    double last_x = -std::numeric_limits<double>::infinity();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (covered + glyphs.size() > text.size()) return -1;
        if (run.rawFont().glyphIndexesForString(text.mid(covered, glyphs.size()).toString()) != glyphs) return -1;
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < positions.size(); ++g) {
            if (is_special_unit(text[covered + g])) return -1;
            if (positions[g].x() < last_x) return -1;
            last_x = positions[g].x();
            x.push_back(last_x);
        }
        covered += int(glyphs.size());
    }
    for (qsizetype p = covered; p < text.size(); ++p)
        if (text[p] != u' ' && text[p] != u'\t') return -1;
    return covered;
}

bool has_right_to_left(const QString& text) {
    for (const QChar unit : text) {
        if (unit.unicode() < 0x0590) continue;
        switch (unit.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
                return true;
            default:
                break;
        }
    }
    return false;
}

std::vector<double> cluster_advances(const QString& text, const QFont& font, const std::vector<int>& bounds,
                                     const QList<QTextLayout::FormatRange>& formats, std::vector<bool>* piece_starts) {
    const size_t clusters = bounds.empty() ? 0 : bounds.size() - 1;
    std::vector<double> out(clusters, 0.0);
    if (piece_starts) piece_starts->assign(clusters, false);
    if (clusters == 0) return out;
    if (piece_starts) (*piece_starts)[0] = true;
    // Right-to-left text is measured as one line whatever it costs, and so is
    // text whose glyphs map one to one (its glyph runs give every position
    // at once); anything else piece by piece.
    if (has_right_to_left(text)) {
        measure_piece(text, font, bounds, formats, 0, clusters, out, true);
        return out;
    }
    if (measure_piece(text, font, bounds, formats, 0, clusters, out, false)) return out;
    size_t first = 0;
    for (size_t k = 0; k < clusters; ++k) {
        const int length = bounds[k + 1] - bounds[first];
        const bool last_cluster = k + 1 == clusters;
        const bool clean_cut = !last_cluster && bounds[k + 1] - bounds[k] == 1 && text[bounds[k]] == u' ' &&
                               starts_own_script(text, bounds[k + 1]);
        if ((length >= kPieceUnits && clean_cut) || length >= kMaxPieceUnits || last_cluster) {
            measure_piece(text, font, bounds, formats, first, k + 1, out, true);
            if (piece_starts && k + 1 < clusters) (*piece_starts)[k + 1] = true;
            first = k + 1;
        }
    }
    return out;
}

}  // namespace zun_app
