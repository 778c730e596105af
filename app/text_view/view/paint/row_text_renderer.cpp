#include "app/text_view/view/paint/row_text_renderer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/settings_themes/themes/syntax_theme.h"
#include "app/text_view/measure/bold_drift.h"
#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/colour_emoji.h"
#include "app/text_view/measure/font_traits.h"
#include "app/text_view/measure/qt_paragraph_shaper.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "app/text_view/view/paint/caret_row.h"
#include "app/text_view/view/state/view_decorations.h"
#include "editor/buffer/piece_table.h"
#include "editor/layout/permissive_utf8.h"

namespace zun_app {

namespace {

using editor::layout::RowRef;

// A line of this many bytes with its line break, or of kUnshapedText bytes
// without it, is drawn by the fallback painter.
constexpr uint64_t kUnshapedLineBytes = 8195;
constexpr size_t kUnshapedText = 8193;

uint64_t saturating_end(uint64_t start, uint64_t length) {
    return length > std::numeric_limits<uint64_t>::max() - start ? std::numeric_limits<uint64_t>::max()
                                                                 : start + length;
}

// The UTF-16 length of one code point as to_utf16_keeping_offsets decodes
// it, and its byte length.
std::pair<int, size_t> units_of_code_point(std::string_view text, size_t pos) {
    const editor::layout::PermissiveCodePoint step = editor::layout::decode_permissive_at(text, pos);
    if (step.length == 1) return {1, 1};
    if (step.code_point >= 0x110000 || (step.code_point >= 0xD800 && step.code_point <= 0xDFFF)) return {1, 1};
    return {step.code_point > 0xFFFF ? 2 : 1, step.length};
}

// The UTF-16 position of each byte offset in `ends` (ascending, within the
// text; a byte inside a code point counts from that code point's start),
// read in one pass.
std::vector<int> units_at(std::string_view text, const std::vector<uint64_t>& ends) {
    std::vector<int> out;
    out.reserve(ends.size());
    size_t pos = 0;
    int units = 0;
    for (const uint64_t end : ends) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(end, text.size()));
        while (pos < want) {
            const auto [n, length] = units_of_code_point(text, pos);
            if (pos + length > want) break;
            units += n;
            pos += length;
        }
        out.push_back(units);
    }
    return out;
}

// For every byte offset of the text (and one past its end) the UTF-16 unit
// where its code point starts.
std::vector<int> unit_of_byte(const Utf16Text& utf16) {
    const size_t bytes = static_cast<size_t>(utf16.byte_of_unit.back());
    std::vector<int> map(bytes + 1, 0);
    const int units = static_cast<int>(utf16.text.size());
    int first = 0;
    for (int u = 0; u < units; ++u) {
        if (u == 0 || utf16.byte_of_unit[size_t(u)] != utf16.byte_of_unit[size_t(u) - 1]) first = u;
        for (uint64_t b = utf16.byte_of_unit[size_t(u)]; b < utf16.byte_of_unit[size_t(u) + 1]; ++b)
            map[size_t(b)] = first;
    }
    map[bytes] = units;
    return map;
}

bool is_right_to_left(std::string_view cluster) {
    return has_right_to_left(QString::fromUtf8(cluster.data(), static_cast<qsizetype>(cluster.size())));
}

// The caret stops of a row that meet the text area starting at `x_origin`
// less the scroll, two cells beyond it on each side.
void row_stops_in_view(const RowTextSource& source, const RowRef& row, int x_origin, int64_t horizontal_scroll,
                       std::vector<editor::layout::RowStop>& stops) {
    const double margin = 2.0 * static_cast<double>(std::max(source.char_width, 1));
    const double x_from =
        static_cast<double>(horizontal_scroll - (x_origin - source.gutter_width)) - row.indent - margin;
    const double x_to = x_from + static_cast<double>(source.text_area_width) + 2 * margin;
    source.layout->row_stops_between(row.line, row.sub_row, x_from, x_to, stops);
}

// The editor font as rows are drawn with it.
QFont paint_font(const QFont& base, bool ligatures) {
    QFont font = base;
    if (!ligatures) disable_ligatures(font);
    return font;
}

// The style of a syntax class; class 0, and a colour Qt cannot use, take the
// palette's text colour.
SyntaxStyle style_of_class(uint32_t syntax_class, const QPalette& palette) {
    if (syntax_class == 0) return SyntaxStyle{palette.color(QPalette::Text)};
    SyntaxStyle style = SyntaxTheme::style_for(syntax_class, palette);
    if (!style.color.isValid()) style.color = palette.color(QPalette::Text);
    return style;
}

QTextCharFormat char_format(const SyntaxStyle& style) {
    QTextCharFormat format;
    format.setForeground(style.color);
    if (style.bold) format.setFontWeight(QFont::Bold);
    if (style.italic) format.setFontItalic(true);
    if (style.underline) format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    return format;
}

// Lays `line` out over exactly `want` code units when Qt allows it. Qt counts
// glyphs, not code units, and hangs the blanks after a break on the line, so
// the glyph count is searched for; false when no count gives `want`.
bool fit_line(QTextLine& line, int want) {
    const auto length_with = [&line](int glyphs) {
        line.setNumColumns(glyphs);
        return line.textLength();
    };
    if (length_with(want) == want) return true;
    if (want <= 0) return false;
    // The smallest glyph count whose line reaches `want` units.
    int lo = 1;
    int hi = want;
    if (line.textLength() < want) {
        lo = want + 1;
        hi = 2 * want + 8;
        if (length_with(hi) < want) return false;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (length_with(mid) >= want) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return length_with(lo) == want;
}

// Creates one line per engine row (their UTF-16 ends in `row_units`), at most
// `limit`; gives how many lines cover their row exactly.
int lay_out_rows(QTextLayout& layout, const std::vector<int>& row_units, size_t limit) {
    layout.beginLayout();
    double y = 0;
    int start = 0;
    int matched = 0;
    for (size_t k = 0; k < std::min(limit, row_units.size()); ++k) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        const bool fits = fit_line(line, row_units[k] - start);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (!fits) break;
        start = row_units[k];
        ++matched;
    }
    layout.endLayout();
    return matched;
}

std::vector<uint64_t> row_ends_of(const editor::layout::ParagraphLayout& rows) {
    std::vector<uint64_t> ends;
    ends.reserve(rows.lines.size());
    for (const editor::layout::VisualLine& row : rows.lines) ends.push_back(row.end);
    return ends;
}

}  // namespace

RowTextRenderer::PaintLayout::PaintLayout() = default;
RowTextRenderer::PaintLayout::~PaintLayout() = default;
RowTextRenderer::PaintLayout::PaintLayout(PaintLayout&&) noexcept = default;
RowTextRenderer::PaintLayout& RowTextRenderer::PaintLayout::operator=(PaintLayout&&) noexcept = default;

RowTextRenderer::RowTextRenderer() = default;
RowTextRenderer::~RowTextRenderer() = default;

void RowTextRenderer::keep_lines(uint32_t from, uint64_t to) {
    std::erase_if(layouts_, [&](const auto& entry) { return entry.first < from || entry.first > to; });
    std::erase_if(pieces_, [&](const auto& entry) {
        const uint32_t line = std::get<0>(entry.first);
        return line < from || line > to;
    });
}

QTextLayout* RowTextRenderer::layout_of(const RowTextSource& source, uint32_t line) {
    if (!source.ready()) return nullptr;
    const editor::PieceTable& table = *source.table;
    const editor::layout::LayoutManager& layout = *source.layout;
    const uint32_t lines = table.line_count();
    if (line >= lines) return nullptr;

    const uint64_t layout_stamp = layout.layout_generation();
    const uint64_t measurer_stamp = source.measurer_generation;
    const double width = layout.effective_wrap_width();
    const uint64_t indent_stamp = layout.indent_generation();
    const uint64_t spans_stamp = source.decorations->spans_generation();
    PaintLayout& entry = layouts_[line];
    // A line too long to shape is drawn by the fallback painter; its rows
    // are never listed whole (a long line's are found in windows).
    if (layout.line_length(line) >= kUnshapedText) {
        entry.layout.reset();
        return nullptr;
    }
    const bool stamps_hold = entry.layout && entry.layout_generation == layout_stamp &&
                             entry.measurer_generation == measurer_stamp && entry.wrap_width == width &&
                             entry.indent_generation == indent_stamp && entry.spans_generation == spans_stamp;

    // The stamps cover everything the layout was built from except the
    // engine's rows themselves, which a background result may replace under
    // the same stamps: the rows it was built for are compared too. Edits drop
    // the layouts of the lines they touch, so the text need not be re-read.
    std::vector<uint64_t> row_ends = row_ends_of(layout.layout_of(line));
    if (stamps_hold && entry.row_ends == row_ends) return entry.layout.get();

    const uint64_t start = table.offset_of_line(line);
    const uint64_t next = table.next_line_start(line);
    const uint64_t bytes = next > start ? next - start : 0;
    if (bytes >= kUnshapedLineBytes) {
        entry.layout.reset();
        return nullptr;
    }
    std::string text = table.substr(start, bytes);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() >= kUnshapedText) {
        entry.layout.reset();
        return nullptr;
    }

    Utf16Text utf16 = to_utf16_keeping_offsets(text);
    entry.layout = build(source, text, utf16, source.decorations->spans_of_line(line), width, row_ends);
    entry.units_of_bytes.clear();
    entry.bytes_of_units.clear();
    entry.right_to_left = false;
    if (entry.layout && has_right_to_left(entry.layout->text())) {
        entry.units_of_bytes = unit_of_byte(utf16);
        entry.bytes_of_units = std::move(utf16.byte_of_unit);
        entry.right_to_left = entry.layout->text().isRightToLeft();
    }
    entry.layout_generation = layout_stamp;
    entry.measurer_generation = measurer_stamp;
    entry.wrap_width = width;
    entry.indent_generation = indent_stamp;
    entry.spans_generation = spans_stamp;
    entry.row_ends = std::move(row_ends);
    return entry.layout.get();
}

std::unique_ptr<QTextLayout> RowTextRenderer::build(const RowTextSource& source, std::string_view text,
                                                    const std::vector<EditorTokenSpan>* bucket, double wrap_width,
                                                    const std::vector<uint64_t>& row_ends) {
    return build(source, text, to_utf16_keeping_offsets(text), bucket, wrap_width, row_ends);
}

std::unique_ptr<QTextLayout> RowTextRenderer::build(const RowTextSource& source, std::string_view text,
                                                    const Utf16Text& utf16,
                                                    const std::vector<EditorTokenSpan>* bucket, double wrap_width,
                                                    const std::vector<uint64_t>& row_ends) {
    const QFont font = paint_font(source.font, source.ligatures);
    auto shaped = std::make_unique<QTextLayout>(utf16.text, font);
    shaped->setCacheEnabled(true);
    const double space = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    const double tab = source.tab_width * space;

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tab);
    shaped->setTextOption(option);

    QList<QTextLayout::FormatRange> formats;
    if (bucket && !bucket->empty()) {
        const std::vector<int> unit = unit_of_byte(utf16);
        for (const EditorTokenSpan& span : *bucket) {
            if (span.start >= text.size()) continue;
            const uint64_t end = std::min<uint64_t>(saturating_end(span.start, span.length), text.size());
            if (span.start >= end) continue;
            const int from = unit[size_t(span.start)];
            const int to = unit[size_t(end)];
            if (from >= to) continue;
            formats.append({from, to - from, char_format(style_of_class(span.syntax_class, source.palette))});
        }
        const std::vector<std::pair<int, int>> drifted = drifted_bold_clusters(utf16.text, font, formats);
        if (!drifted.empty()) formats = drop_bold_on(formats, drifted);
    }
    // Emoji come from the colour font at the text's size, and are measured
    // in it for the cell grid.
    const QList<QTextLayout::FormatRange> emoji = colour_emoji_formats(utf16.text);
    formats.append(emoji);
    if (source.cell_grid && is_monospace(font)) formats.append(cell_snap_.formats(utf16.text, font, space, emoji));
    if (!formats.isEmpty()) shaped->setFormats(formats);

    if (!row_ends.empty()) {
        // The engine's rows: one line each, broken wherever the engine broke
        // them. When Qt cannot be made to break a row like the engine, the
        // layout keeps only the rows before it and the rest are drawn by the
        // fallback painter.
        option.setWrapMode(QTextOption::WrapAnywhere);
        shaped->setTextOption(option);
        const std::vector<int> row_units = units_at(text, row_ends);
        const int matched = lay_out_rows(*shaped, row_units, row_units.size());
        if (static_cast<size_t>(matched) < row_units.size()) {
            shaped->clearLayout();
            lay_out_rows(*shaped, row_units, static_cast<size_t>(matched));
        }
        return shaped;
    }

    const double indent = compute_indent(text, source.tab_width, space, wrap_width, source.wrap_indent_mode);
    shaped->beginLayout();
    double y = 0;
    for (bool first = true;; first = false) {
        QTextLine line = shaped->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(first ? wrap_width : wrap_width - indent);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    shaped->endLayout();
    return shaped;
}

const RowTextRenderer::PaintLayout* RowTextRenderer::bidi_row(const RowTextSource& source, const RowRef& row,
                                                               bool may_shape, QTextLine& line) {
    if (!may_shape && layouts_.find(row.line) == layouts_.end()) return nullptr;
    QTextLayout* shaped = layout_of(source, row.line);
    if (!shaped || row.sub_row < 0 || row.sub_row >= shaped->lineCount()) return nullptr;
    const PaintLayout& entry = layouts_.at(row.line);
    if (entry.units_of_bytes.empty()) return nullptr;
    line = shaped->lineAt(row.sub_row);
    return &entry;
}

bool RowTextRenderer::holds_right_to_left(const RowTextSource& source, uint32_t line) {
    return layout_of(source, line) != nullptr && !layouts_.at(line).units_of_bytes.empty();
}

namespace {

// Text laid out on one Qt line and drawn in its bidi order: a shaped row, or
// a piece of a long line's row. Bytes are line-relative, the piece's first
// at `byte_base`; x is row-relative, the line's start at `x_base`.
struct BidiText {
    const QTextLayout* layout = nullptr;
    QTextLine line;
    const RowTextRenderer::PaintLayout* entry = nullptr;
    uint64_t byte_base = 0;
    double x_base = 0;
};

int unit_of_column(const BidiText& t, uint64_t column) {
    const std::vector<int>& units = t.entry->units_of_bytes;
    const uint64_t local = column > t.byte_base ? column - t.byte_base : 0;
    const int unit = units[static_cast<size_t>(std::min<uint64_t>(local, units.size() - 1))];
    // A caret at the end of a wrapped row stands at that row's edge.
    return std::clamp(unit, t.line.textStart(), t.line.textStart() + t.line.textLength());
}

double caret_x_in(const BidiText& t, uint64_t column) {
    return t.x_base + t.line.cursorToX(unit_of_column(t, column)) - t.line.x();
}

// The line-relative byte nearest x in the visual order.
uint64_t column_in(const BidiText& t, double x, int char_width) {
    const QTextLine& line = t.line;
    const int from = line.textStart();
    const int to = from + line.textLength();
    const double want = x - t.x_base + line.x();
    int unit = std::clamp(line.xToCursor(want, QTextLine::CursorBetweenCharacters), from, to);
    // Where direction runs meet, Qt may answer with a place whose caret it
    // draws at the run's other end: then the place whose caret stands
    // nearest the point is looked for along the row.
    if (std::abs(line.cursorToX(unit) - want) > std::max(char_width, 1)) {
        double best = std::abs(line.cursorToX(unit) - want);
        for (int p = from; p <= to; p = p < to ? std::min(t.layout->nextCursorPosition(p), to) : to + 1) {
            const double distance = std::abs(line.cursorToX(p) - want);
            if (distance < best) {
                best = distance;
                unit = p;
            }
        }
    }
    return t.byte_base + t.entry->bytes_of_units[static_cast<size_t>(unit)];
}

// The x extents of the glyphs of line-relative bytes [from, to). Glyph runs
// come one per direction run (and font), each covering its glyphs in the
// range only; a TAB has no glyph, so its advance is taken from the caret
// places around it. All of a line is one extent: a line laid out to a
// column count is left-aligned, its text from its x on.
void spans_in(const BidiText& t, uint64_t from, uint64_t to, RowTextRenderer::Spans& out) {
    const int a = unit_of_column(t, from);
    const int b = unit_of_column(t, to);
    if (b <= a) return;
    const QTextLine& line = t.line;
    if (a <= line.textStart() && b >= line.textStart() + line.textLength()) {
        out.emplace_back(t.x_base, t.x_base + line.naturalTextWidth());
        return;
    }
    const double shift = t.x_base - line.x();
    for (const QGlyphRun& run : line.glyphRuns(a, b - a)) {
        const QRectF box = run.boundingRect();
        if (box.width() > 0) out.emplace_back(box.left() + shift, box.right() + shift);
    }
    const QString text = t.layout->text();
    for (int u = a; u < b; ++u) {
        if (text[u] != QLatin1Char('\t')) continue;
        const double x0 = line.cursorToX(u);
        const double x1 = line.cursorToX(u + 1);
        if (x0 != x1) out.emplace_back(std::min(x0, x1) + shift, std::max(x0, x1) + shift);
    }
}

RowTextRenderer::Spans merged_spans(RowTextRenderer::Spans spans) {
    std::sort(spans.begin(), spans.end());
    RowTextRenderer::Spans merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 0.5) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

}  // namespace

std::optional<double> RowTextRenderer::bidi_caret_x(const RowTextSource& source, const RowRef& row,
                                                    uint64_t column, bool may_shape) {
    QTextLine line;
    if (const PaintLayout* entry = bidi_row(source, row, may_shape, line)) {
        return caret_x_in({layouts_.at(row.line).layout.get(), line, entry, 0, 0}, column);
    }
    if (const Piece* piece = laid_out_piece_at(source, row, column)) {
        return caret_x_in({piece->shaped.layout.get(), piece->shaped.layout->lineAt(0), &piece->shaped, piece->first,
                           piece->x},
                          column);
    }
    return std::nullopt;
}

std::optional<uint64_t> RowTextRenderer::bidi_column_at(const RowTextSource& source, const RowRef& row, double x,
                                                        bool may_shape) {
    QTextLine line;
    if (const PaintLayout* entry = bidi_row(source, row, may_shape, line)) {
        const uint64_t byte = column_in({layouts_.at(row.line).layout.get(), line, entry, 0, 0}, x, source.char_width);
        return std::clamp(byte, row.start, std::max(row.start, row.end));
    }
    // On a long line's row, a point over a piece drawn in bidi order.
    if (!source.ready() || source.layout->line_length(row.line) < kUnshapedText) return std::nullopt;
    const auto first = pieces_.lower_bound({row.line, row.sub_row, 0});
    for (auto it = first; it != pieces_.end() && std::get<0>(it->first) == row.line &&
                          std::get<1>(it->first) == row.sub_row;
         ++it) {
        const Piece& piece = it->second;
        if (!piece.shaped.layout || !is_current(source, row, piece)) continue;
        const QTextLine piece_line = piece.shaped.layout->lineAt(0);
        const double right = std::max(piece.end_x, piece.x + piece_line.naturalTextWidth());
        if (x < piece.x || x >= right) continue;
        const uint64_t byte = column_in({piece.shaped.layout.get(), piece_line, &piece.shaped, piece.first, piece.x},
                                        x, source.char_width);
        return std::clamp(byte, piece.first, piece.last);
    }
    return std::nullopt;
}

std::optional<RowTextRenderer::Spans> RowTextRenderer::bidi_spans(const RowTextSource& source, const RowRef& row,
                                                                  uint64_t from, uint64_t to, bool line_break,
                                                                  bool may_shape) {
    QTextLine line;
    const PaintLayout* entry = bidi_row(source, row, may_shape, line);
    if (!entry) return std::nullopt;
    Spans spans;
    spans_in({layouts_.at(row.line).layout.get(), line, entry, 0, 0}, from, to, spans);
    if (line_break) {
        // The row's visual end; a row laid out to a column count is
        // left-aligned, so a whole row's end needs no caret place.
        const bool whole = from <= row.start && to >= row.end;
        const double end = whole ? (entry->right_to_left ? 0.0 : line.naturalTextWidth())
                                 : line.cursorToX(line.textStart() + line.textLength()) - line.x();
        const double cell = std::max(source.char_width, 1);
        spans.emplace_back(entry->right_to_left ? end - cell : end, entry->right_to_left ? end : end + cell);
    }
    return merged_spans(std::move(spans));
}

// Long lines' rows in pieces ------------------------------------------------------------

namespace {

// A piece's nominal size, and how far its start may move on to follow a
// space (so that words stay whole).
constexpr uint64_t kPieceBytes = 1024;
constexpr uint64_t kPieceSlack = 64;
// Pieces kept at most; more are dropped all at once.
constexpr size_t kMaxPieces = 512;

// The line-relative start of piece k of a row: the row's start for the
// first, else after the first space from the nominal place on (within the
// slack), or the first code point start there.
uint64_t piece_start(const editor::PieceTable& table, uint64_t line_start, const RowRef& row, uint64_t k) {
    if (k == 0) return row.start;
    const uint64_t nominal = row.start + k * kPieceBytes;
    if (nominal >= row.end) return row.end;
    const uint64_t span = std::min(kPieceSlack, row.end - nominal);
    const std::string bytes = table.substr(line_start + nominal, span);
    const size_t space = bytes.find(' ');
    if (space != std::string::npos) return nominal + space + 1;
    size_t lead = 0;
    while (lead < bytes.size() && (static_cast<unsigned char>(bytes[lead]) & 0xC0) == 0x80) ++lead;
    return nominal + lead;
}

}  // namespace

void RowTextRenderer::drop_line(uint32_t line) {
    layouts_.erase(line);
    pieces_.erase(pieces_.lower_bound({line, std::numeric_limits<int>::min(), 0}),
                  pieces_.lower_bound({line + 1, std::numeric_limits<int>::min(), 0}));
}

bool RowTextRenderer::is_current(const RowTextSource& source, const RowRef& row, const Piece& piece) const {
    return piece.layout_generation == source.layout->layout_generation() &&
           piece.measurer_generation == source.measurer_generation &&
           piece.spans_generation == source.decorations->spans_generation() && piece.row_start == row.start &&
           piece.row_end == row.end;
}

std::vector<const RowTextRenderer::Piece*> RowTextRenderer::pieces_between(const RowTextSource& source,
                                                                           const RowRef& row, uint64_t from,
                                                                           uint64_t to) {
    std::vector<const Piece*> out;
    if (!source.ready() || row.end <= row.start) return out;
    const editor::PieceTable& table = *source.table;
    const uint64_t line_start = table.offset_of_line(row.line);
    // A piece's start moves on by less than the slack, so the piece holding
    // `from` is its nominal one or the one before.
    uint64_t k = from > row.start ? (from - row.start) / kPieceBytes : 0;
    if (k > 0) --k;
    if (pieces_.size() > kMaxPieces) pieces_.clear();
    uint64_t first = piece_start(table, line_start, row, k);
    for (; first < row.end && first <= to; ++k) {
        const uint64_t last = std::max(first, piece_start(table, line_start, row, k + 1));
        if (last <= from && last < row.end) {
            first = last;
            continue;
        }
        Piece& piece = pieces_[{row.line, row.sub_row, first}];
        if (!is_current(source, row, piece) || piece.first != first || piece.last != last) {
            piece = Piece{};
            piece.first = first;
            piece.last = last;
            piece.row_start = row.start;
            piece.row_end = row.end;
            piece.layout_generation = source.layout->layout_generation();
            piece.measurer_generation = source.measurer_generation;
            piece.spans_generation = source.decorations->spans_generation();
            piece.x = source.layout->x_at(row.line, row.sub_row, first);
            piece.end_x = source.layout->x_at(row.line, row.sub_row, last);
            const std::string text = table.substr(line_start + first, last - first);
            Utf16Text utf16 = to_utf16_keeping_offsets(text);
            if (has_right_to_left(utf16.text)) {
                // The spans of the piece, from its own first byte.
                std::vector<EditorTokenSpan> bucket;
                if (const std::vector<EditorTokenSpan>* spans = source.decorations->spans_of_line(row.line)) {
                    for (const EditorTokenSpan& span : *spans) {
                        const uint64_t end = saturating_end(span.start, span.length);
                        if (end <= first || span.start >= last) continue;
                        EditorTokenSpan local = span;
                        local.start = std::max(span.start, first) - first;
                        local.length = std::min(end, last) - first - local.start;
                        bucket.push_back(local);
                    }
                }
                piece.shaped.layout = build(source, text, utf16, &bucket, 1e9, {text.size()});
                piece.shaped.units_of_bytes = unit_of_byte(utf16);
                piece.shaped.bytes_of_units = std::move(utf16.byte_of_unit);
                piece.shaped.right_to_left = piece.shaped.layout->text().isRightToLeft();
                if (piece.shaped.layout->lineCount() < 1) piece.shaped = PaintLayout{};
            }
        }
        out.push_back(&piece);
        first = last;
        if (last >= row.end) break;
    }
    return out;
}

const RowTextRenderer::Piece* RowTextRenderer::laid_out_piece_at(const RowTextSource& source, const RowRef& row,
                                                                  uint64_t byte) const {
    if (!source.ready()) return nullptr;
    auto it = pieces_.upper_bound({row.line, row.sub_row, byte});
    if (it == pieces_.begin()) return nullptr;
    --it;
    if (std::get<0>(it->first) != row.line || std::get<1>(it->first) != row.sub_row) return nullptr;
    const Piece& piece = it->second;
    const bool holds = byte < piece.last || (byte == piece.last && piece.last >= row.end);
    if (!holds || !piece.shaped.layout || !is_current(source, row, piece)) return nullptr;
    return &piece;
}

std::optional<std::pair<uint64_t, uint64_t>> RowTextRenderer::prepare_long_row(const RowTextSource& source,
                                                                               const RowRef& row, int x_origin,
                                                                               int64_t horizontal_scroll) {
    if (!source.ready() || row.end <= row.start || source.layout->line_length(row.line) < kUnshapedText) return {};
    std::vector<editor::layout::RowStop> stops;
    row_stops_in_view(source, row, x_origin, horizontal_scroll, stops);
    if (stops.size() < 2) return {};
    const std::vector<const Piece*> pieces = pieces_between(source, row, stops.front().byte, stops.back().byte);
    if (std::none_of(pieces.begin(), pieces.end(), [](const Piece* p) { return p->shaped.layout != nullptr; }))
        return {};
    return std::make_pair(pieces.front()->first, pieces.back()->last);
}

RowTextRenderer::Spans RowTextRenderer::long_row_spans(const RowTextSource& source, const RowRef& row,
                                                       uint64_t from, uint64_t to, bool line_break,
                                                       std::pair<uint64_t, uint64_t> shown) {
    Spans spans;
    const editor::layout::LayoutManager& layout = *source.layout;
    const uint64_t lo = std::max({from, row.start, shown.first});
    const uint64_t hi = std::min({to, row.end, shown.second});
    // Segment by segment: a piece laid out in bidi order, else the engine's x.
    for (uint64_t at = lo; at < hi;) {
        auto it = pieces_.upper_bound({row.line, row.sub_row, at});
        const Piece* piece = nullptr;
        if (it != pieces_.begin()) {
            const auto& [key, candidate] = *std::prev(it);
            if (std::get<0>(key) == row.line && std::get<1>(key) == row.sub_row && at < candidate.last &&
                is_current(source, row, candidate))
                piece = &candidate;
        }
        uint64_t end = hi;
        if (piece) {
            end = std::min(hi, piece->last);
        } else if (it != pieces_.end() && std::get<0>(it->first) == row.line &&
                   std::get<1>(it->first) == row.sub_row) {
            end = std::min(hi, std::get<2>(it->first));
        }
        if (piece && piece->shaped.layout) {
            spans_in({piece->shaped.layout.get(), piece->shaped.layout->lineAt(0), &piece->shaped, piece->first,
                      piece->x},
                     at, end, spans);
        } else {
            const double x0 = layout.x_at(row.line, row.sub_row, at);
            const double x1 = layout.x_at(row.line, row.sub_row, end);
            if (x1 > x0) spans.emplace_back(x0, x1);
        }
        at = end;
    }
    if (line_break && row.end <= shown.second) {
        const double end = layout.x_at(row.line, row.sub_row, row.end);
        spans.emplace_back(end, end + std::max(source.char_width, 1));
    }
    return merged_spans(std::move(spans));
}

void RowTextRenderer::draw(QPainter& painter, const RowTextSource& source, const RowRef& row, int y, int x_origin,
                           int64_t horizontal_scroll) {
    QTextLayout* shaped = layout_of(source, row.line);
    if (!shaped || row.sub_row < 0 || row.sub_row >= shaped->lineCount()) {
        draw_fallback(painter, source, row, y, x_origin, horizontal_scroll);
        return;
    }
    const QTextLine line = shaped->lineAt(row.sub_row);
    painter.setPen(source.palette.color(QPalette::Text));
    // The baseline is the editor font's whatever the fonts the line falls
    // back to: a taller fallback (CJK, emoji) neither moves the text down
    // nor makes its row look taller.
    line.draw(&painter,
              QPointF(double(x_origin - horizontal_scroll) + row.indent, y + source.ascent - line.ascent() - line.y()));
}

void RowTextRenderer::draw_fallback(QPainter& painter, const RowTextSource& source, const RowRef& row, int y,
                                    int x_origin, int64_t horizontal_scroll) {
    if (!source.ready() || row.end <= row.start) return;
    const editor::PieceTable& table = *source.table;
    const std::vector<EditorTokenSpan>* bucket = source.decorations->spans_of_line(row.line);
    // Only the clusters that meet the text area, each run placed at the x
    // of its first caret stop, so glyphs stand where the caret stops are.
    std::vector<editor::layout::RowStop> stops;
    row_stops_in_view(source, row, x_origin, horizontal_scroll, stops);
    if (stops.size() < 2) return;
    const uint64_t line_start = table.offset_of_line(row.line);
    const uint64_t first = stops.front().byte;
    const std::string bytes = table.substr(line_start + first, stops.back().byte - first);
    // Pieces holding right-to-left text are drawn whole, in bidi order.
    std::vector<const Piece*> bidi_pieces;
    for (const Piece* piece : pieces_between(source, row, first, stops.back().byte)) {
        if (piece->shaped.layout) bidi_pieces.push_back(piece);
    }
    const auto in_bidi_piece = [&](uint64_t byte) {
        return std::any_of(bidi_pieces.begin(), bidi_pieces.end(),
                           [byte](const Piece* p) { return byte >= p->first && byte < p->last; });
    };

    const QFont editor_font = paint_font(source.font, source.ligatures);
    const bool snap_clusters = source.cell_grid && is_monospace(editor_font);
    const QPalette& colours = source.palette;
    constexpr uint32_t kNoClass = std::numeric_limits<uint32_t>::max();
    uint32_t current = kNoClass;
    const int baseline = y + source.ascent;
    const auto screen_x = [&](double x) {
        return saturated_px(double(px64(x + row.indent) + x_origin - horizontal_scroll));
    };
    const auto set_class = [&](uint32_t syntax_class) {
        if (syntax_class == current) return;
        const SyntaxStyle style = style_of_class(syntax_class, colours);
        QFont styled = editor_font;
        if (style.bold) styled.setWeight(QFont::Bold);
        if (style.italic) styled.setItalic(true);
        if (style.underline) styled.setUnderline(true);
        painter.setFont(styled);
        painter.setPen(style.color);
        current = syntax_class;
    };
    // The class of each byte from the spans (sorted by start), read forward.
    size_t span_index = 0;
    const auto class_at = [&](uint64_t byte) -> uint32_t {
        if (!bucket) return 0;
        while (span_index < bucket->size() && saturating_end((*bucket)[span_index].start,
                                                             (*bucket)[span_index].length) <= byte)
            ++span_index;
        if (span_index < bucket->size() && (*bucket)[span_index].start <= byte)
            return (*bucket)[span_index].syntax_class;
        return 0;
    };

    // Runs of clusters drawn with one drawText each: short, so that Qt's own
    // advances cannot drift from the stops; one class; no TAB (it draws
    // nothing); right-to-left text stays in one run so it is shaped and
    // ordered together; on the cell grid other non-ASCII clusters are placed
    // one by one.
    constexpr size_t kRunClusters = 32;
    size_t run_from = 0;
    size_t run_clusters = 0;
    bool run_rtl = false;
    uint32_t run_class = 0;
    // Emoji are drawn one by one from the colour font at the text's size.
    const QString& emoji_family = colour_emoji_family();
    const auto draw_emoji = [&](size_t k, const QString& cluster) {
        set_class(class_at(stops[k].byte));
        painter.save();
        QFont emoji_font = painter.font();
        emoji_font.setFamilies(QStringList{emoji_family});
        painter.setFont(emoji_font);
        painter.drawText(QPointF(screen_x(stops[k].x), baseline), cluster);
        painter.restore();
    };
    const auto flush = [&](size_t to) {
        if (to > run_from) {
            set_class(run_class);
            const std::string_view run(bytes.data() + (stops[run_from].byte - first),
                                       stops[to].byte - stops[run_from].byte);
            painter.drawText(QPointF(screen_x(stops[run_from].x), baseline), to_utf16_keeping_offsets(run).text);
        }
        run_from = to;
        run_clusters = 0;
    };
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        const std::string_view cluster(bytes.data() + (stops[k].byte - first), stops[k + 1].byte - stops[k].byte);
        const uint32_t syntax_class = class_at(stops[k].byte);
        if (cluster == "\t" || in_bidi_piece(stops[k].byte)) {
            flush(k);
            run_from = k + 1;
            continue;
        }
        const bool non_ascii = static_cast<unsigned char>(cluster.front()) >= 0x80;
        if (non_ascii && !emoji_family.isEmpty()) {
            const QString units = to_utf16_keeping_offsets(cluster).text;
            if (shows_as_emoji(units)) {
                flush(k);
                draw_emoji(k, units);
                run_from = k + 1;
                continue;
            }
        }
        const bool rtl = non_ascii && is_right_to_left(cluster);
        const bool alone = snap_clusters && non_ascii && !rtl;
        if (run_clusters > 0 && (syntax_class != run_class || rtl != run_rtl || alone ||
                                 (run_clusters >= kRunClusters && !rtl)))
            flush(k);
        if (run_clusters == 0) {
            run_class = syntax_class;
            run_rtl = rtl;
        }
        ++run_clusters;
        if (alone) flush(k + 1);
    }
    flush(stops.size() - 1);

    for (const Piece* piece : bidi_pieces) {
        const QTextLine line = piece->shaped.layout->lineAt(0);
        painter.save();
        painter.setPen(colours.color(QPalette::Text));
        line.draw(&painter, QPointF(double(screen_x(piece->x)) - line.x(), y + source.ascent - line.ascent() - line.y()));
        painter.restore();
    }

    if (current != 0) {
        painter.setFont(editor_font);
        painter.setPen(colours.color(QPalette::Text));
    }
}

}  // namespace zun_app
