// The text view's side of folding: the folds shown, handed to the layout
// manager, opened around the caret and toggled from the gutter or the
// keyboard; plus the widths of the gutter columns that depend on the
// document's size mode. What is collapsed is the fold state's.
#include <QScrollBar>

#include <cstdint>
#include <utility>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

bool TextView::folding_active() const { return doc_ && doc_->limits.folding; }

int TextView::breakpoint_col_width() const {
    return doc_ && doc_->limits.breakpoints ? metrics_.char_width() : 0;
}

int TextView::fold_marker_width() const {
    return folding_active() && metrics_.fold_markers_on() ? metrics_.char_width() : 0;
}

int TextView::diff_gutter_x0() const { return kGutterLeftMargin + breakpoint_col_width() + fold_marker_width(); }

editor::FoldView TextView::current_fold_view() {
    if (!doc_) return editor::FoldView({}, 0);
    return folds_.view_of(*doc_);
}

bool TextView::auto_expand_caret() {
    if (!doc_ || !doc_->limits.folding || folds_.collapsed().empty()) return false;
    return folds_.open_around(line_of(input_.carets().primary().head));
}

void TextView::push_fold_view_to_layout() {
    if (!layout_) return;
    const editor::FoldView view = current_fold_view();
    if (layout_->set_fold_view(&view)) request_tick();
}

void TextView::set_structural_folds(std::vector<editor::FoldRange> ranges, uint64_t version) {
    folds_.set_supplied(std::move(ranges), version);
    push_fold_view_to_layout();
    recompute_scrollbars();
    viewport()->update();
}

void TextView::clear_structural_folds() {
    if (!folds_.clear_supplied()) return;
    push_fold_view_to_layout();
    recompute_scrollbars();
    viewport()->update();
}

void TextView::toggle_fold_for_header(uint32_t line, bool from_gutter) {
    if (!doc_) return;
    current_fold_view();
    if (!folds_.open(line)) {
        if (const auto fold = folds_.source().range_at(doc_->table, line, kFoldIndentWidth)) {
            folds_.collapse(*fold);
            // Carets in the hidden body would be lost from sight: they go to
            // the start of the header line.
            const uint64_t header_start = doc_->table.offset_of_line(fold->header);
            CaretSet& carets = input_.carets();
            carets.apply_per_caret([&](Caret& caret) {
                const uint32_t head_line = line_of(caret.head);
                if (head_line > fold->header && head_line <= fold->last) caret = Caret::at(header_start);
            });
            carets.normalize_and_dedup();
            if (controller_) controller_->on_caret_moved_externally();
        }
    }
    push_fold_view_to_layout();
    recompute_scrollbars();
    after_user_action(!from_gutter);
}

void TextView::toggle_fold_at_caret() {
    if (!folding_active()) return;
    const uint32_t line = line_of(input_.carets().primary().head);
    const editor::FoldView view = current_fold_view();
    const editor::FoldSource& source = folds_.source();
    if (source.is_header(doc_->table, line, kFoldIndentWidth)) {
        toggle_fold_for_header(line, false);
    } else if (const auto closed = view.enclosing(line)) {
        toggle_fold_for_header(closed->header, false);
    } else if (const auto fold = source.enclosing(doc_->table, line, kFoldIndentWidth)) {
        toggle_fold_for_header(fold->header, false);
    }
}

}  // namespace zun_app
