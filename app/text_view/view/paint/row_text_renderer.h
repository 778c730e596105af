// The text of the text view's visual rows. Each painted document line keeps
// a shaped Qt layout whose lines are the engine's rows of that line, so that
// glyphs stand where the caret stops are; lines too long to shape, and rows
// Qt cannot be made to break like the engine, are drawn run by run at the
// engine's positions. On such a long line, a row's text that holds
// right-to-left letters is cut into pieces of about a kilobyte (at fixed
// places, so scrolling does not reorder them), and each piece in view is
// laid out alone and drawn in Qt's bidi order from the engine's x of its
// first byte; carets, clicks and fills there follow that order too. The renderer owns the cache of those layouts, each
// stamped with what it was built from, and reads everything else from a
// const source; it writes no state of the view.
#pragma once

#include <QFont>
#include <QPalette>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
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

    // Rows of lines too long to shape. Lays out the pieces of the row in
    // view (the text area from `x_origin` less the scroll) that hold
    // right-to-left text and gives the line-relative bytes of all the
    // pieces in view, or nothing when none holds such text; paint calls it
    // before a row's fills, and bidi_caret_x and bidi_column_at then answer
    // on those pieces.
    std::optional<std::pair<uint64_t, uint64_t>> prepare_long_row(const RowTextSource& source,
                                                                  const editor::layout::RowRef& row, int x_origin,
                                                                  int64_t horizontal_scroll);
    // On a row prepare_long_row found such pieces in: the x extents of bytes
    // [from, to) within line-relative `shown` (what it gave), where the
    // pieces drew them and elsewhere at the engine's x.
    Spans long_row_spans(const RowTextSource& source, const editor::layout::RowRef& row, uint64_t from, uint64_t to,
                         bool line_break, std::pair<uint64_t, uint64_t> shown);

    // The cache ------------------------------------------------------------------------

    void drop_all() {
        layouts_.clear();
        pieces_.clear();
    }
    void drop_line(uint32_t line);
    // Drops the layouts of lines outside [from, to].
    void keep_lines(uint32_t from, uint64_t to);
    const std::unordered_map<uint32_t, PaintLayout>& cached() const { return layouts_; }

private:
    friend class TextViewProbe;

    // One piece of a long line's row: line-relative bytes [first, last), the
    // engine's x of both ends (row-relative, indent excluded), the stamps it
    // was laid out with, and its layout (null when it holds no
    // right-to-left text, so it is drawn run by run).
    struct Piece {
        uint64_t first = 0;
        uint64_t last = 0;
        double x = 0;
        double end_x = 0;
        uint64_t row_start = 0;
        uint64_t row_end = 0;
        uint64_t layout_generation = 0;
        uint64_t measurer_generation = 0;
        uint64_t spans_generation = 0;
        PaintLayout shaped;
    };
    using PieceKey = std::tuple<uint32_t, int, uint64_t>;  // line, sub row, first byte

    // The pieces of the row that meet line-relative bytes [from, to], laid
    // out where missing or stale.
    std::vector<const Piece*> pieces_between(const RowTextSource& source, const editor::layout::RowRef& row,
                                             uint64_t from, uint64_t to);
    // The cached piece of the row holding line-relative `byte` (the row's
    // last piece also holds its end), current and laid out, or null.
    const Piece* laid_out_piece_at(const RowTextSource& source, const editor::layout::RowRef& row,
                                   uint64_t byte) const;
    bool is_current(const RowTextSource& source, const editor::layout::RowRef& row, const Piece& piece) const;

    // The cached layout entry and Qt line of a shaped row holding
    // right-to-left text, or null.
    const PaintLayout* bidi_row(const RowTextSource& source, const editor::layout::RowRef& row, bool may_shape,
                                QTextLine& line);
    // build from the text already decoded to UTF-16 (`utf16` is `text`'s).
    std::unique_ptr<QTextLayout> build(const RowTextSource& source, std::string_view text, const Utf16Text& utf16,
                                       const std::vector<EditorTokenSpan>* bucket, double wrap_width,
                                       const std::vector<uint64_t>& row_ends);

    std::unordered_map<uint32_t, PaintLayout> layouts_;
    std::map<PieceKey, Piece> pieces_;
    CellSnapCache cell_snap_;
};

}  // namespace zun_app
