#include "app/text_view/measure/qt_paragraph_shaper.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "app/text_view/measure/font_traits.h"
#include "app/text_view/measure/line_stops.h"
#include "app/text_view/measure/utf16_clusters.h"

namespace zun_app {

namespace {

using editor::layout::ParagraphLayout;
using editor::layout::VisualLine;
using editor::layout::WrapIndentMode;

// Sets up `layout` with the shaper's options and returns the snapping
// formats it was given.
QList<QTextLayout::FormatRange> prepare(QTextLayout& layout, const QFont& font, double space_advance,
                                        int tab_width, double cell_width, CellSnapCache& snap) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(space_advance * tab_width);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> ranges;
    if (cell_width > 0) {
        ranges = snap.formats(layout.text(), font, cell_width);
        if (!ranges.isEmpty()) layout.setFormats(ranges);
    }
    return ranges;
}

}  // namespace

double compute_indent(std::string_view text, int tab_width, double space_advance, double wrap_width,
                      WrapIndentMode mode) {
    if (mode != WrapIndentMode::Same && mode != WrapIndentMode::Deep) return 0;
    const double pitch = tab_width * space_advance;
    double x = 0;
    for (const char c : text) {
        if (c == ' ') {
            x += space_advance;
        } else if (c == '\t') {
            x = pitch <= 0 ? x + space_advance : std::floor(x / pitch) * pitch + pitch;
        } else {
            break;
        }
    }
    if (mode == WrapIndentMode::Deep) x += pitch;
    return std::max(0.0, std::min(0.5 * wrap_width, x));
}

QtParagraphShaper::QtParagraphShaper(const QFont& font, int tab_width, bool cell_grid)
    : font_(font),
      tab_width_(tab_width),
      space_advance_(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '))),
      cell_width_(cell_grid && is_monospace(font) ? space_advance_ : 0) {}

ParagraphLayout QtParagraphShaper::layout(std::string_view text, double width, WrapIndentMode mode) const {
    const Utf16Text utf16 = to_utf16_keeping_offsets(text);
    const std::vector<int> bounds = grapheme_boundaries(utf16.text);

    // UTF-16 position to byte offset; a position inside a cluster maps to the
    // cluster's start.
    std::vector<uint64_t> byte_at(size_t(utf16.text.size()) + 1);
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        for (int p = bounds[k]; p < bounds[k + 1]; ++p) byte_at[size_t(p)] = utf16.byte_of_unit[size_t(bounds[k])];
    byte_at.back() = text.size();

    ParagraphLayout result;
    const double indent = compute_indent(text, tab_width_, space_advance_, width, mode);
    result.width = width;
    result.indent = static_cast<double>(indent);

    QTextLayout layout(utf16.text, font_);
    layout.setCacheEnabled(true);  // else every query after endLayout shapes the text again
    const QList<QTextLayout::FormatRange> formats =
        prepare(layout, font_, space_advance_, tab_width_, cell_width_, snap_);
    layout.beginLayout();
    double y = 0;
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(first ? width : width - indent);
        line.setPosition(QPointF(first ? 0 : indent, y));
        y += line.height();
    }
    layout.endLayout();

    LineStops stops(utf16.text, bounds, font_, formats, space_advance_);
    std::vector<int> stop_unit;
    result.lines.reserve(size_t(layout.lineCount()));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        VisualLine row;
        stops.of_line(line, row.stop_x, stop_unit);
        row.stop_byte.reserve(stop_unit.size());
        for (const int unit : stop_unit) row.stop_byte.push_back(byte_at[size_t(unit)]);
        row.start = row.stop_byte.front();
        row.end = row.stop_byte.back();
        row.width = row.stop_x.back();
        row.indent = i == 0 ? 0.0f : static_cast<double>(indent);
        result.lines.push_back(std::move(row));
    }
    if (result.lines.empty()) {
        VisualLine row;
        row.stop_x.push_back(0);
        row.stop_byte.push_back(0);
        result.lines.push_back(std::move(row));
    }
    return result;
}

int QtParagraphShaper::line_count(std::string_view text, double width, WrapIndentMode mode) const {
    const Utf16Text utf16 = to_utf16_keeping_offsets(text);
    const double indent = compute_indent(text, tab_width_, space_advance_, width, mode);
    QTextLayout layout(utf16.text, font_);
    prepare(layout, font_, space_advance_, tab_width_, cell_width_, snap_);
    layout.beginLayout();
    int count = 0;
    for (;; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(count == 0 ? width : width - indent);
    }
    layout.endLayout();
    return std::max(count, 1);
}

}  // namespace zun_app
