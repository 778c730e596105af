// The text of the text view's visual rows. Each painted document line keeps
// a shaped Qt layout whose lines are the engine's rows of that line, so that
// glyphs stand where the caret stops are; lines too long to shape, and rows
// Qt cannot be made to break like the engine, are drawn run by run at the
// engine's positions. The renderer owns the cache of those layouts, each
// stamped with what it was built from, and reads everything else from a
// const source; it writes no state of the view.
#pragma once

#include <QFont>
#include <QPalette>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/text_view/measure/cell_snap_cache.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/layout/layout_manager.h"

class QPainter;
class QTextLayout;
class QTextLine;

namespace editor {
class PieceTable;
}

namespace zun_app {

class ViewDecorations;
struct Utf16Text;

// What rows are drawn from, read-only.
struct RowTextSource {
    const editor::PieceTable* table = nullptr;
    const editor::layout::LayoutManager* layout = nullptr;
    const ViewDecorations* decorations = nullptr;  // the syntax spans
    uint64_t measurer_generation = 0;
    QFont font;
    QPalette palette;
    int tab_width = 4;
    bool ligatures = true;
    bool cell_grid = true;
    editor::layout::WrapIndentMode wrap_indent_mode = editor::layout::WrapIndentMode::None;
    int char_width = 0;
    int ascent = 0;
    int gutter_width = 0;
    int text_area_width = 0;

    bool ready() const { return table && layout && decorations; }
};

class RowTextRenderer {
public:
    // The shaped text of one document line and the stamps it was built with.
    struct PaintLayout {
        std::unique_ptr<QTextLayout> layout;  // null: drawn by the fallback painter
        uint64_t layout_generation = 0;
        uint64_t measurer_generation = 0;
        double wrap_width = 0;
        uint64_t indent_generation = 0;
        uint64_t spans_generation = 0;
        std::vector<uint64_t> row_ends;  // the engine's rows it follows (byte ends within the line)
        // Set when the line holds right-to-left text: the UTF-16 unit where
        // each byte's code point starts (and one past the end), so carets
        // are placed where Qt's bidi ordering drew the text.
        std::vector<int> units_of_bytes;
        // With units_of_bytes: the byte offset of each UTF-16 unit's code
        // point (and the byte length last), and whether the paragraph is
        // ordered from the right (its first strong letter is right-to-left).
        std::vector<uint64_t> bytes_of_units;
        bool right_to_left = false;

        PaintLayout();
        ~PaintLayout();
        PaintLayout(PaintLayout&&) noexcept;
        PaintLayout& operator=(PaintLayout&&) noexcept;
    };

    RowTextRenderer();
    ~RowTextRenderer();
    RowTextRenderer(const RowTextRenderer&) = delete;
    RowTextRenderer& operator=(const RowTextRenderer&) = delete;

    // The line's current paint layout, rebuilt when stale; null for the
    // fallback painter or when the source is not ready.
    QTextLayout* layout_of(const RowTextSource& source, uint32_t line);
    // With `row_ends` (the byte ends of the engine's rows of the line) the
    // layout's lines cover exactly those rows, as far as Qt can be made to;
    // without them Qt wraps at `wrap_width` itself.
    std::unique_ptr<QTextLayout> build(const RowTextSource& source, std::string_view text,
                                       const std::vector<EditorTokenSpan>* bucket, double wrap_width,
                                       const std::vector<uint64_t>& row_ends = {});
    // Draws one row at `y`, its text starting at `x_origin` less the
    // horizontal scroll.
    void draw(QPainter& painter, const RowTextSource& source, const editor::layout::RowRef& row, int y, int x_origin,
              int64_t horizontal_scroll);
    void draw_fallback(QPainter& painter, const RowTextSource& source, const editor::layout::RowRef& row, int y,
                       int x_origin, int64_t horizontal_scroll);
    // The x (from the row's start, indent excluded) where a caret at
    // line-relative byte `column` is drawn on a shaped row holding
    // right-to-left text, from the visual order Qt drew it in; nothing for
    // other rows, whose caret stops are the engine's.
    // Without `may_shape` only a layout already cached is used.
    std::optional<double> bidi_caret_x(const RowTextSource& source, const editor::layout::RowRef& row,
                                       uint64_t column, bool may_shape);
    // Whether `line` is shaped and holds right-to-left text (shapes it).
    bool holds_right_to_left(const RowTextSource& source, uint32_t line);
    // On such a row, the line-relative byte a point `x` from the row's start
    // (indent excluded) lands on: the cluster boundary nearest to it in the
    // visual order, within the row.
    std::optional<uint64_t> bidi_column_at(const RowTextSource& source, const editor::layout::RowRef& row, double x,
                                           bool may_shape);
    // On such a row, the x extents (from the row's start, indent excluded;
    // ascending and merged) of the glyphs of line-relative bytes [from, to),
    // which the bidi order may draw apart; with `line_break`, one cell more
    // at the row's visual end (left of a right-to-left paragraph, else right).
    using Spans = std::vector<std::pair<double, double>>;
    std::optional<Spans> bidi_spans(const RowTextSource& source, const editor::layout::RowRef& row, uint64_t from,
                                    uint64_t to, bool line_break, bool may_shape);

    // The cache ------------------------------------------------------------------------

    void drop_all() { layouts_.clear(); }
    void drop_line(uint32_t line) { layouts_.erase(line); }
    // Drops the layouts of lines outside [from, to].
    void keep_lines(uint32_t from, uint64_t to);
    const std::unordered_map<uint32_t, PaintLayout>& cached() const { return layouts_; }

private:
    friend class TextViewProbe;

    // The cached layout entry and Qt line of a shaped row holding
    // right-to-left text, or null.
    const PaintLayout* bidi_row(const RowTextSource& source, const editor::layout::RowRef& row, bool may_shape,
                                QTextLine& line);
    // build from the text already decoded to UTF-16 (`utf16` is `text`'s).
    std::unique_ptr<QTextLayout> build(const RowTextSource& source, std::string_view text, const Utf16Text& utf16,
                                       const std::vector<EditorTokenSpan>* bucket, double wrap_width,
                                       const std::vector<uint64_t>& row_ends);

    std::unordered_map<uint32_t, PaintLayout> layouts_;
    CellSnapCache cell_snap_;
};

}  // namespace zun_app
