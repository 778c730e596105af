// The text view's side of painting: one frame is built from the state
// groups for every paint event and handed to the painter, which reads only
// that frame; what the painter measured (the widest row) is taken back here.
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/view/paint/text_view_paint_frame.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

RowTextSource TextView::row_text_source() const {
    RowTextSource source;
    if (doc_) source.table = &doc_->table;
    source.layout = layout_.get();
    source.decorations = &decorations_;
    source.measurer_generation = measurer_ ? measurer_->generation() : 0;
    source.font = font();
    source.palette = palette();
    source.tab_width = metrics_.tab_width();
    source.ligatures = metrics_.ligatures();
    source.cell_grid = metrics_.cell_grid();
    source.wrap_indent_mode = metrics_.wrap_indent_mode();
    source.char_width = metrics_.char_width();
    source.ascent = metrics_.ascent();
    source.gutter_width = metrics_.gutter_width();
    source.text_area_width = text_area_width();
    return source;
}

PaintFrame TextView::build_paint_frame(const QRect& area) {
    PaintFrame frame;
    frame.area = area;
    frame.text = row_text_source();
    if (!doc_) return frame;

    const EditorSettings& settings = EditorSettings::instance();
    const editor::PieceTable& table = doc_->table;
    const CaretSet& carets = input_.carets();
    const int row_height = metrics_.row_height();

    frame.doc = doc_;
    frame.layout = layout_.get();
    frame.decorations = &decorations_;
    frame.fold_source = &folds_.source();
    frame.carets = &carets;
    frame.preedit = &input_.preedit();
    frame.tokens = &ThemeManager::instance().tokens();
    frame.viewport_height = viewport()->height();
    frame.row_height = row_height;
    frame.first = verticalScrollBar()->value();
    frame.hval = horizontal_offset();
    const int rows = (frame.viewport_height - 1) / row_height + 2;
    const int64_t total = layout_ ? int64_t{layout_->total_rows()} : 1;
    frame.end = static_cast<int>(std::min<int64_t>(total, int64_t{frame.first} + rows));
    // Collapsed folds are checked against the ranges of the moment here,
    // before the painter reads them.
    frame.folds = current_fold_view();
    frame.gutter = metrics_.gutter_width();
    frame.text_width = text_area_width();
    frame.primary_line = table.line_at(std::min(carets.primary().head, table.size()));
    if (layout_ && frame.has_rows()) {
        frame.first_line = layout_->row_at(frame.first).line;
        frame.last_line = layout_->row_at(frame.end - 1).line;
        frame.bytes_start = table.offset_of_line(frame.first_line);
        frame.bytes_end = table.next_line_start(frame.last_line);
    }
    frame.current_line_on = settings.currentLineVisible();
    for (const Caret& caret : carets.items) {
        if (!caret.has_selection()) continue;
        const editor::Range range{caret.start(), caret.end()};
        if (range.start < frame.bytes_end && range.end > frame.bytes_start) frame.selections.push_back(range);
    }
    frame.brackets = bracket_match_at_caret();
    frame.cell = measurer_ ? static_cast<int>(measurer_->space_advance()) : metrics_.char_width();
    frame.font_height = QFontMetricsF(frame.text.font).height();
    frame.eol_marks_on = settings.eolMarkersVisible();
    frame.whitespace = settings.whitespaceMode();
    frame.caret_px = settings.caretWidth();
    frame.caret_visible = input_.caret_visible();
    frame.line_numbers_on = metrics_.line_numbers_on();
    frame.folding_active = folding_active();
    frame.breakpoint_col_width = breakpoint_col_width();
    frame.fold_marker_width = fold_marker_width();
    frame.hovered_diff = input_.hovered_diff();
    return frame;
}

void TextView::paintEvent(QPaintEvent* event) {
    if (!doc_) {
        QPainter(viewport()).fillRect(event->rect(), palette().brush(QPalette::Base));
        return;
    }
    if (doc_->table.is_progressive()) {
        // Scanning may scroll the view to keep its text; this frame is drawn
        // at the new place, so nothing is moved inside the paint.
        indexing_in_paint_ = true;
        index_blocks_in_view();
        indexing_in_paint_ = false;
    }
    const PaintFrame frame = build_paint_frame(event->rect());
    QPainter painter(viewport());
    const PaintOutcome outcome = paint_frame(painter, frame, renderer_);
    if (metrics_.widen_to(outcome.widest_row) && !metrics_.word_wrap()) apply_horizontal_range();
}

std::optional<std::pair<int, int>> TextView::caret_spot(const Caret& caret, const editor::FoldView& folds) const {
    if (!doc_ || !layout_) return std::nullopt;
    const RowTextSource source = row_text_source();
    return zun_app::caret_spot(doc_->table, *layout_, caret, folds, metrics_.gutter_width(), horizontal_offset(),
                               &renderer_, &source, true);
}

}  // namespace zun_app
