// The text view's own caret operations: the offset under a viewport point,
// visual (soft-wrapped) up, down, Home and End of the primary caret, select
// line, and semantic selection, which asks the syntax worker for chains of
// enclosing ranges, queues grow steps while the answer is on its way and
// replays them once it arrives.
//
// No caret stop lands between a CR and its LF: the layout's rows end before
// a line's break, and every offset made here is snapped out of a pair as well,
// so typing in a raw CRLF file never splits a line ending.
#include <QScrollBar>

#include <algorithm>
#include <cstdint>

#include "app/text_view/view/paint/caret_row.h"
#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

namespace {

// The most levels of enclosing ranges one chain request asks for.
constexpr std::size_t kMaxChainDepth = 64;

// Marks the chain requests as stepping for the lifetime of the guard.
class SteppingGuard {
public:
    explicit SteppingGuard(ChainRequests& chains) : chains_(chains) { chains_.set_stepping(true); }
    ~SteppingGuard() { chains_.set_stepping(false); }
    SteppingGuard(const SteppingGuard&) = delete;
    SteppingGuard& operator=(const SteppingGuard&) = delete;

private:
    ChainRequests& chains_;
};

// Where a caret's head stands: its line and byte column, and the row it is on.
struct HeadPlace {
    editor::Location at;
    editor::layout::RowRef row;
};

HeadPlace place_of(const editor::layout::LayoutManager& layout, const editor::PieceTable& table, const Caret& caret) {
    const editor::Location at = table.to_location(caret.head);
    return {at, layout.row_at(caret_row(layout, at.line, at.column, caret.end_affinity))};
}

// The document offset of a landing position, never inside a CR LF pair.
uint64_t offset_of(const editor::PieceTable& table, const editor::layout::VisualPos& v) {
    return snap_out_of_crlf(table, std::min(table.offset_of_line(v.line) + v.byte, table.size()));
}

// Whether `byte` of a landing position is the end of a row that the same
// line continues below: a caret placed there keeps to the upper row.
bool at_wrap_end(const editor::layout::LayoutManager& layout, const editor::layout::VisualPos& v) {
    const editor::layout::VisualPos end = layout.home_end_visual(v.line, v.sub_row, true);
    if (end.sub_row != v.sub_row || end.byte != v.byte) return false;
    const editor::layout::VisualPos next = layout.home_end_visual(v.line, v.sub_row + 1, false);
    return next.sub_row == v.sub_row + 1 && next.byte == v.byte;
}

}  // namespace

// The offset under a point ------------------------------------------------------------

int64_t TextView::row_at_y(int y) const { return int64_t{y / metrics_.row_height()} + verticalScrollBar()->value(); }

uint64_t TextView::position_at(const QPoint& point) const {
    const editor::layout::LayoutManager* layout = layout_.get();
    if (!doc_ || !layout) return 0;
    const editor::PieceTable& table = doc_->table;
    const int64_t row = row_at_y(point.y());
    if (row < 0) return 0;
    if (row >= static_cast<int64_t>(layout->total_rows())) return table.size();

    const editor::layout::RowRef r = layout->row_at(static_cast<int>(row));
    const double x = std::max(
        0.0, static_cast<double>(horizontal_offset() + point.x() - metrics_.gutter_width()) - r.indent);
    // A row holding right-to-left text is hit where Qt drew its glyphs.
    const std::optional<uint64_t> bidi = renderer_.bidi_column_at(row_text_source(), r, x, true);
    const uint64_t offset = table.offset_of_line(r.line) + (bidi ? *bidi : layout->byte_at_x(r.line, r.sub_row, x));
    return snap_out_of_crlf(table, std::min(offset, table.size()));
}

uint32_t TextView::click_affinity(const QPoint& point, uint64_t pos) const {
    const editor::layout::LayoutManager* layout = layout_.get();
    if (!doc_ || !layout) return 0;
    const int64_t row = row_at_y(point.y());
    if (row < 0 || row >= static_cast<int64_t>(layout->total_rows())) return 0;
    const editor::layout::RowRef r = layout->row_at(static_cast<int>(row));
    const uint64_t line_start = doc_->table.offset_of_line(r.line);
    if (pos < line_start) return 0;
    // Past the end of a row that its line continues below: the caret stays
    // at the end of the clicked row instead of the start of the next one.
    return at_wrap_end(*layout, {r.line, r.sub_row, pos - line_start}) ? 1 : 0;
}

// Visual moves of the primary caret ------------------------------------------------------

void TextView::move_caret_visual(int delta, bool extend) {
    const editor::layout::LayoutManager* layout = layout_.get();
    if (!doc_ || !layout) return;
    const editor::PieceTable& table = doc_->table;
    CaretSet& carets = input_.carets();
    const Caret before = carets.primary();
    const HeadPlace place = place_of(*layout, table, before);
    const editor::layout::RowRef& r = place.row;
    const double x = before.preferred_x >= 0 ? before.preferred_x : layout->x_at(r.line, r.sub_row, place.at.column);

    const editor::layout::VisualPos v = layout->move_visual(r.line, r.sub_row, delta, x);
    const uint64_t target = offset_of(table, v);
    carets.set_primary_range(extend ? before.anchor : target, target);
    Caret& primary = carets.primary();
    primary.preferred_x = x;
    // Landing past the end of a wrapped row stays on that row.
    primary.end_affinity = at_wrap_end(*layout, v) ? 1 : 0;
}

void TextView::move_caret_visual_home_end(bool end, bool extend) {
    const editor::layout::LayoutManager* layout = layout_.get();
    if (!doc_ || !layout) return;
    const editor::PieceTable& table = doc_->table;
    CaretSet& carets = input_.carets();
    const Caret before = carets.primary();
    const HeadPlace place = place_of(*layout, table, before);
    const editor::layout::VisualPos v = layout->home_end_visual(place.row.line, place.row.sub_row, end);
    const uint64_t target = offset_of(table, v);
    carets.set_primary_range(extend ? before.anchor : target, target);
    carets.primary().end_affinity = end ? 1 : 0;
}

void TextView::select_line() {
    if (!doc_) return;
    input_.carets().expand_selection_to_line(*doc_);
    after_user_action(true);
}

// Semantic selection ---------------------------------------------------------------------------

void TextView::expand_selection_semantic() {
    if (!doc_) return;
    CaretSet& carets = input_.carets();
    ChainRequests& requests = input_.chains();
    if (!carets.chains.empty()) {
        SteppingGuard stepping(requests);
        if (carets.expand_selection_semantic()) {
            after_user_action(true);
            return;
        }
        if (!carets.chains.empty()) return;  // the outermost range is selected
    }
    const bool outstanding = requests.outstanding();
    if (outstanding && requests.stale()) {
        // The answer on its way was made for carets that have moved since and
        // will be dropped with the steps queued for it: ask again for where
        // the carets are now, so that this grow is not lost with them.
        requests.restart_with_one_step();
        request_selection_chains();
        return;
    }
    requests.add_step();
    if (!outstanding) request_selection_chains();
}

void TextView::shrink_selection_semantic() {
    if (!doc_) return;
    CaretSet& carets = input_.carets();
    if (carets.chains.empty()) {
        input_.chains().take_back_step();
        return;
    }
    SteppingGuard stepping(input_.chains());
    if (carets.shrink_selection_semantic()) after_user_action(true);
}

bool TextView::apply_semantic_steps(int n) {
    if (n == 0) return false;
    CaretSet& carets = input_.carets();
    SteppingGuard stepping(input_.chains());
    bool moved = false;
    for (int i = 0; i < n; ++i) moved = carets.expand_selection_semantic() || moved;
    for (int i = 0; i > n; --i) moved = carets.shrink_selection_semantic() || moved;
    if (moved) after_user_action(true);
    return moved;
}

void TextView::request_selection_chains() {
    const uint64_t serial = input_.chains().open_request();
    const std::vector<Caret>& items = input_.carets().items;
    std::vector<std::size_t> points;
    points.reserve(items.size());
    for (const Caret& caret : items) points.push_back(static_cast<std::size_t>(caret.head));
    emit selectionChainsRequested(serial, points, kMaxChainDepth);
}

void TextView::apply_selection_chains(uint64_t serial, const SelectionChains& chains,
                                      const std::vector<std::size_t>& points) {
    const std::optional<ChainRequests::Answer> answer = input_.chains().answer(serial);
    if (!answer) return;
    const int steps = answer->steps;
    if (answer->stale || chains.empty()) return;

    CaretSet& carets = input_.carets();
    const std::vector<Caret>& items = carets.items;
    if (points.size() != items.size() || chains.size() != items.size()) return;
    for (size_t i = 0; i < items.size(); ++i) {
        if (points[i] != items[i].head) return;
    }

    std::vector<CaretSet::SelectionChain> installed;
    installed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        CaretSet::SelectionChain chain;
        chain.ranges = chains[i];
        chain.seed_anchor = items[i].anchor;
        chain.seed_head = items[i].head;
        installed.push_back(std::move(chain));
    }
    carets.set_selection_chains(std::move(installed));
    apply_semantic_steps(steps);
}

}  // namespace zun_app
