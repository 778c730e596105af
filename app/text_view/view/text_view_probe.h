// Test-only access to a text view's inside, for tests and benchmarks: its
// state groups (each changed only through the group's own operations, which
// keep its invariants), the layout manager and measurer it built, the
// painter's renderer, and the internal steps tests drive one at a time (a
// viewport tick, a worker's result, a gutter press). Its constness is
// shallow: a const probe still reaches the view. No source of the program
// includes this header.
#pragma once

#include <QPoint>

#include <memory>
#include <string_view>
#include <vector>

#include "app/text_view/view/text_view.h"

class QPainter;
class QTextLayout;
class QTimer;

namespace zun_app {

class TextViewProbe {
public:
    explicit TextViewProbe(TextView& view) : view_(view) {}

    // The state groups.
    ViewMetrics& metrics() const { return view_.metrics_; }
    ViewDecorations& decorations() const { return view_.decorations_; }
    FoldState& folds() const { return view_.folds_; }
    InputState& input() const { return view_.input_; }
    FeedState& feed() const { return view_.feed_; }
    CaretSet& carets() const { return view_.input_.carets(); }

    // What the view built over its document; null without one.
    editor::layout::LayoutManager* layout() const { return view_.layout_.get(); }
    QtWidthMeasurer* measurer() const { return view_.measurer_.get(); }
    const QtGraphemeSegmenter& segmenter() const { return view_.segmenter_; }
    QTimer* blink_timer() const { return view_.blink_timer_; }
    LayoutWorker& layout_worker() const { return view_.layout_worker_; }
    LineIndexWorker& index_worker() const { return view_.index_worker_; }

    // Folds.
    editor::FoldView current_fold_view() const { return view_.current_fold_view(); }
    void push_fold_view_to_layout() const { view_.push_fold_view_to_layout(); }

    // Geometry and input steps.
    void recompute_scrollbars() const { view_.recompute_scrollbars(); }
    bool recompute_gutter_metrics() const { return view_.recompute_gutter_metrics(); }
    bool try_emit_gutter_click(const QPoint& pos) const { return view_.try_emit_gutter_click(pos); }
    bool handle_gutter_press(const QPoint& pos) const { return view_.handle_gutter_press(pos); }
    uint32_t click_affinity(const QPoint& point, uint64_t pos) const { return view_.click_affinity(point, pos); }
    bool arm_end_reveal() const { return view_.arm_end_reveal(); }
    void request_selection_chains() const { view_.request_selection_chains(); }
    bool apply_semantic_steps(int n) const { return view_.apply_semantic_steps(n); }
    void on_blink_tick() const { view_.on_blink_tick(); }

    // The background feed.
    void on_viewport_tick() const { view_.on_viewport_tick(); }
    void kick_rowcount_sweep(bool restart) const { view_.kick_rowcount_sweep(restart); }
    void on_layout_ready(const LayoutWorker::Result& result) const { view_.on_layout_ready(result); }
    void on_rowcount_ready(const RowCountWorker::Result& result) const { view_.on_rowcount_ready(result); }

    // The row text, as the painter draws it.
    RowTextRenderer& renderer() const { return view_.renderer_; }
    // The cached entry of `line`, stamps and all (it must exist).
    RowTextRenderer::PaintLayout& paint_layout_entry(uint32_t line) const { return view_.renderer_.layouts_.at(line); }
    RowTextSource row_text_source() const { return view_.row_text_source(); }
    QTextLayout* paint_layout(uint32_t line) const { return view_.renderer_.layout_of(view_.row_text_source(), line); }
    std::unique_ptr<QTextLayout> build_paint_layout(std::string_view text, const std::vector<EditorTokenSpan>* bucket,
                                                    double wrap_width,
                                                    const std::vector<uint64_t>& row_ends = {}) const {
        return view_.renderer_.build(view_.row_text_source(), text, bucket, wrap_width, row_ends);
    }
    void draw_row_text(QPainter& painter, const editor::layout::RowRef& row, int y, int x_origin, int hscroll) const {
        view_.renderer_.draw(painter, view_.row_text_source(), row, y, x_origin, hscroll);
    }
    void draw_row_text_fallback(QPainter& painter, const editor::layout::RowRef& row, int y, int x_origin,
                                int hscroll) const {
        view_.renderer_.draw_fallback(painter, view_.row_text_source(), row, y, x_origin, hscroll);
    }

private:
    TextView& view_;
};

}  // namespace zun_app
