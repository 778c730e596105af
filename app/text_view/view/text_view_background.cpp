// The text view's side of background work: it feeds the editor's scheduler
// and its workers from what the viewport shows (layouts of the visible lines
// and around them, the row-count sweep of a wrapped document, prefetch after
// a scroll, the line index of a mapped file) and folds their results back
// into the document, the layout manager and the scroll bars. Every request
// carries the layout manager's stamps, and a result is taken only under the
// stamps of the moment.
#include <QScrollBar>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/background/line_text_batch.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

namespace {

constexpr uint32_t kSweepBatchLines = 2000;
constexpr uint32_t kViewportBatchMargin = 200;
// A mapped file below this is copied into memory once its index is complete.
constexpr uint64_t kOwnedCopyLimit = uint64_t{64} << 20;

// The generation new tasks of a class are queued under.
uint64_t current_generation(const BackgroundScheduler* scheduler, TaskClass task_class) {
    return scheduler ? scheduler->generation(task_class) : 0;
}

// Drops the class's queued tasks and cancels its running ones.
void retire_queued(BackgroundScheduler* scheduler, TaskClass task_class) {
    if (scheduler) scheduler->bump_generation(task_class, scheduler->generation(task_class) + 1);
}

editor::layout::LayoutStamps stamps_of_result(const WrapResultStamps& result) {
    return {result.revision, result.layout_generation, result.width, result.measurer_generation,
            result.indent_generation};
}

}  // namespace

void TextView::set_scheduler(BackgroundScheduler* attached) {
    if (attached == feed_.scheduler()) return;
    disconnect(tick_connection_);
    tick_connection_ = {};
    feed_.set_scheduler(attached);
    layout_worker_.set_scheduler(attached);
    index_worker_.set_scheduler(attached);
    rowcount_worker_.set_scheduler(attached);
    long_pass_worker_.set_scheduler(attached);
    if (attached) tick_connection_ = connect(attached, &BackgroundScheduler::tick, this, &TextView::on_viewport_tick);
}

ViewportSnapshot TextView::current_viewport_snapshot() const {
    return {first_visible_line(), visible_line_count(), line_count()};
}

bool TextView::rowcount_sweep_applicable() const {
    return metrics_.word_wrap() && layout_ && doc_ && doc_->mode != editor::DocumentMode::HugeSlice;
}

void TextView::on_viewport_tick() {
    if (!doc_) return;
    BackgroundScheduler* scheduler = feed_.scheduler();
    const ViewportSnapshot snapshot = current_viewport_snapshot();
    // Layouts and row counts still queued from earlier ticks are for
    // viewports gone by. They are retired before this tick queues its own,
    // so that scrolling faster than the workers never piles work up; when
    // none of them waits, the tasks running now are left to finish. Other
    // classes waiting (the line index, syntax) do not count: they must not
    // keep cancelling the sweep.
    const bool work_queued = scheduler && scheduler->pending_count(TaskClass::Layout) +
                                                  scheduler->pending_count(TaskClass::RowCount) >
                                              0;
    if (work_queued) retire_queued(scheduler, TaskClass::Layout);
    if (scheduler) {
        const bool reveal_sweep = feed_.reveal_pending();
        uint32_t anchor = feed_.jump_reveal_line();
        if (feed_.end_reveal_pending()) anchor = snapshot.total == 0 ? 0 : snapshot.total - 1;
        scheduler->reprioritize([&](const BackgroundScheduler::TaskSpec& spec) {
            return viewport_priority(spec, snapshot, reveal_sweep, anchor);
        });
    }
    enqueue_layout_around_viewport();
    if (feed_.take_layout_due()) {
        kick_rowcount_sweep(true);
    } else {
        // A new epoch retires the row counts of earlier ticks and puts the
        // sweep's own batch back in the queue.
        if (work_queued) kick_rowcount_sweep(false);
        pump_rowcount_viewport(snapshot);
    }
    pump_prefetch(snapshot);
    kick_long_line_pass();
}

void TextView::kick_long_line_pass() {
    editor::layout::LayoutManager* layout = layout_.get();
    if (!feed_.scheduler() || !layout || !doc_ || layout->total_rows() < 1) return;
    if (feed_.long_pass_runs_under(layout->stamps())) return;
    const int top = verticalScrollBar()->value();
    const int rows = viewport()->height() / metrics_.row_height() + 1;
    const int64_t end_row = std::min<int64_t>(int64_t{top} + rows, layout->total_rows());
    if (end_row <= top) return;
    const uint32_t first = layout->row_at(top).line;
    const uint32_t last = layout->row_at(static_cast<int>(end_row - 1)).line;
    // Few lines are in view when one of them is long; a view of short lines
    // is passed over quickly.
    for (uint32_t line = first; line <= last && line - first < 256; ++line) {
        if (!layout->long_line_pass_pending(line)) continue;
        const editor::PieceTable& table = doc_->table;
        const uint64_t start = table.offset_of_line(line);
        // Edited bytes are copied for the pass; past this the estimate stays.
        constexpr uint64_t kCopyLimit = uint64_t{64} << 20;
        std::shared_ptr<const LineSlices> bytes = LineSlices::of_line(table, start, layout->line_length(line), kCopyLimit);
        if (!bytes) return;
        LongLinePassWorker::Job job;
        job.line = line;
        job.stamps = layout->stamps();
        job.font = font().toString();
        job.settings = {layout->wrap_enabled(), layout->effective_wrap_width(), layout->tab_width(),
                        layout->wrap_indent_mode(), layout->cell_grid()};
        job.limits = layout->long_line_limits();
        job.bytes = std::move(bytes);
        feed_.long_pass_started(line, job.stamps);
        long_pass_worker_.start(std::move(job));
        return;
    }
}

void TextView::on_long_line_pass(const LongLinePassWorker::Progress& progress) {
    editor::layout::LayoutManager* layout = layout_.get();
    if (progress.serial != long_pass_worker_.serial() || !layout || !progress.pass) return;
    if (progress.pass->complete) feed_.long_pass_stopped();
    if (!(progress.stamps == layout->stamps())) {
        feed_.long_pass_stopped();
        request_tick();
        return;
    }
    if (!layout->ingest_long_line_pass(progress.line, *progress.pass, progress.stamps)) return;
    recompute_scrollbars();
    viewport()->update();
    emit longLinePassProgress(progress.line, layout->long_line_pass_reached(progress.line),
                              layout->line_length(progress.line));
}

void TextView::enqueue_layout_around_viewport() {
    const editor::layout::LayoutManager* layout = layout_.get();
    if (!metrics_.word_wrap() || !layout || !doc_ || layout->total_rows() < 1) return;
    const int row_height = metrics_.row_height();
    const int height = viewport()->height();
    const int top = verticalScrollBar()->value();
    const int on_screen = (height + row_height - 1) / row_height + 1;
    const int total = static_cast<int>(std::min<uint32_t>(layout->total_rows(), INT32_MAX));
    const int end_row = std::min<int64_t>(total, int64_t{top} + on_screen);
    if (end_row <= top) return;
    const uint32_t first_line = layout->row_at(top).line;
    const uint32_t last_line = layout->row_at(end_row - 1).line;
    const int64_t margin = std::max(1, 2 * (height / row_height));
    const int64_t lines = line_count();
    const int64_t from = std::max<int64_t>(0, std::min<int64_t>(lines - 1, int64_t{first_line} - margin));
    const int64_t to = std::min<int64_t>(lines - 1, int64_t{last_line} + margin) + 1;
    enqueue_layout_for_range(static_cast<uint32_t>(from), static_cast<uint32_t>(to), PriorityBand::Visible,
                             first_line);
}

WrapRequestFields TextView::wrap_request(uint32_t first_line, PriorityBand band, uint32_t priority_line,
                                         std::vector<std::string> texts) const {
    const editor::layout::LayoutManager* layout = layout_.get();
    const editor::layout::LayoutStamps stamps = layout->stamps();
    WrapRequestFields request;
    request.revision = stamps.revision;
    request.layout_generation = stamps.layout_generation;
    request.measurer_generation = stamps.measurer_generation;
    request.width = stamps.width;
    request.indent_generation = stamps.indent_generation;
    request.font = font().toString();
    request.tab_width = layout->tab_width();
    request.ligatures = metrics_.ligatures();
    request.cell_grid = layout->cell_grid();
    request.wrap_indent_mode = layout->wrap_indent_mode();
    request.first_line = first_line;
    request.band = static_cast<int32_t>(band);
    request.distance = 0;
    request.line = priority_line;
    request.texts = std::move(texts);
    return request;
}

void TextView::enqueue_layout_for_range(uint32_t first_line, uint32_t end_line, PriorityBand band,
                                        uint32_t priority_line) {
    if (!metrics_.word_wrap() || !layout_ || !doc_ || end_line <= first_line) return;
    LineTextBatch batch = collect_line_texts(doc_->table, first_line, end_line);
    if (batch.texts.empty()) return;  // a line too long to copy: the manager lays it out in windows
    WrapRequestFields request = wrap_request(first_line, band, priority_line, std::move(batch.texts));
    request.generation = current_generation(feed_.scheduler(), TaskClass::Layout);
    layout_worker_.enqueue(std::move(request));
}

int TextView::enqueue_rowcount_range(uint32_t first_line, uint32_t end_line, PriorityBand band, bool viewport,
                                     uint32_t priority_line) {
    if (!layout_ || !doc_ || end_line <= first_line) return 0;
    LineTextBatch batch = collect_line_texts(doc_->table, first_line, end_line);
    if (batch.texts.empty()) return batch.stopped_at_long_line ? -1 : 0;
    const int lines = static_cast<int>(batch.texts.size());
    RowCountWorker::Request request;
    static_cast<WrapRequestFields&>(request) = wrap_request(first_line, band, priority_line, std::move(batch.texts));
    request.sweep_epoch = feed_.sweep_epoch();
    request.viewport = viewport;
    request.generation = current_generation(feed_.scheduler(), TaskClass::RowCount);
    rowcount_worker_.enqueue(std::move(request));
    return lines;
}

void TextView::on_layout_ready(const LayoutWorker::Result& result) {
    editor::layout::LayoutManager* layout = layout_.get();
    if (!layout) return;
    const editor::layout::LayoutStamps stamps = stamps_of_result(result);
    bool accepted = false;
    for (size_t k = 0; k < result.layouts.size(); ++k) {
        const uint64_t line = uint64_t{result.first_line} + k;
        if (line > UINT32_MAX) break;
        accepted = layout->ingest(static_cast<uint32_t>(line), result.layouts[k], stamps) || accepted;
    }
    if (accepted) {
        recompute_scrollbars();
        viewport()->update();
    }
}

void TextView::kick_rowcount_sweep(bool restart) {
    if (!rowcount_sweep_applicable()) return;
    feed_.begin_sweep_epoch(restart);
    // Row counts of the previous epoch would be ignored on arrival.
    retire_queued(feed_.scheduler(), TaskClass::RowCount);
    pump_rowcount_sweep();
}

void TextView::pump_rowcount_sweep() {
    const uint32_t lines = line_count();
    const PriorityBand band = feed_.reveal_pending() ? PriorityBand::Near : PriorityBand::Far;
    while (feed_.sweep_counted() < lines) {
        const uint32_t counted = feed_.sweep_counted();
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(lines, uint64_t{counted} + kSweepBatchLines));
        // A line too long to copy keeps the count the manager has for it;
        // the sweep goes on after it.
        if (enqueue_rowcount_range(counted, end, band, false, counted) != -1) return;
        feed_.sweep_reached(counted + 1);
    }
}

void TextView::pump_rowcount_viewport(const ViewportSnapshot& snapshot) {
    const uint32_t lines = line_count();
    const uint32_t counted = feed_.sweep_counted();
    if (!rowcount_sweep_applicable() || snapshot.first < counted || counted >= lines) return;
    const uint64_t from = snapshot.first > kViewportBatchMargin ? snapshot.first - kViewportBatchMargin : 0;
    const uint64_t to = std::min<uint64_t>(uint64_t{snapshot.first} + std::max(snapshot.count, 0) + kViewportBatchMargin,
                                           lines - 1) + 1;
    enqueue_rowcount_range(static_cast<uint32_t>(from), static_cast<uint32_t>(to), PriorityBand::Visible, true,
                           snapshot.first);
}

void TextView::pump_prefetch(const ViewportSnapshot& snapshot) {
    const uint32_t previous_first = feed_.replace_viewport(snapshot).first;
    const std::optional<LineSpanRange> window = prefetch_window(snapshot, previous_first);
    if (!window || !rowcount_sweep_applicable()) return;
    enqueue_rowcount_range(window->first, window->end, PriorityBand::Prefetch, true, window->first);
    enqueue_layout_for_range(window->first, window->end, PriorityBand::Prefetch, window->first);
}

void TextView::on_rowcount_ready(const RowCountWorker::Result& result) {
    if (!layout_ || !doc_ || result.sweep_epoch != feed_.sweep_epoch()) return;
    const int n = layout_->ingest_row_counts(result.first_line, result.counts, stamps_of_result(result));
    if (n == 0) return;
    recompute_scrollbars();
    viewport()->update();
    if (result.viewport) return;
    feed_.sweep_reached(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{result.first_line} + n, UINT32_MAX)));
    const uint32_t counted = feed_.sweep_counted();
    const uint32_t lines = line_count();
    const Caret& primary = input_.carets().primary();
    if (feed_.jump_reveal_pending() && counted > feed_.jump_reveal_line()) {
        ensure_visible(primary);
        feed_.clear_jump_reveal();
    }
    if (feed_.end_reveal_pending()) {
        if (primary.head >= doc_->table.size()) {
            ensure_visible(primary);
            if (counted >= lines) feed_.clear_end_reveal();
        } else {
            feed_.clear_end_reveal();
        }
    }
    if (rowcount_sweep_applicable() && counted < lines) pump_rowcount_sweep();
}

void TextView::start_line_index_job(uint64_t centre_block) {
    if (!doc_ || !doc_->table.is_progressive()) return;
    const editor::PieceTable& table = doc_->table;
    LineIndexWorker::Job job;
    job.index_generation = table.version();
    job.data = table.original_data();
    job.size = table.size();
    job.block_size = table.index_block_size();
    job.centre_block = centre_block;
    index_worker_.start(job);
}

void TextView::on_index_block(const LineIndexWorker::Result& result) {
    if (!doc_) return;
    if (doc_->ingest_index_block(result.block, result.newlines, result.index_generation)) finish_line_index();
}

void TextView::finish_line_index() {
    // Reached once per binding: from the block that completed the index, or
    // after the first edit completed it.
    if (!feed_.index_building() || !doc_ || doc_->table.is_progressive()) return;
    feed_.set_index_building(false);
    // A view at the end of the estimated lines stays at the end of the real
    // ones: the scroll bar dragged to its end, or the caret sent there.
    QScrollBar* vertical = verticalScrollBar();
    const bool at_bottom = feed_.stuck_to_bottom();
    feed_.stick_to_bottom(false);
    const Caret& primary = input_.carets().primary();
    const bool follow = feed_.following_end() && primary.head >= doc_->table.size();
    feed_.follow_end(false);
    if (layout_) layout_->on_line_count_changed();
    recompute_gutter_metrics();
    relayout_width();
    recompute_scrollbars();
    if (follow) {
        ensure_visible(primary);
        // The line number of the end is known now.
        emit caretMoved();
    } else if (at_bottom) {
        vertical->setValue(vertical->maximum());
    }
    viewport()->update();
    kick_rowcount_sweep(true);
    index_worker_.cancel_and_drain();
    // A pass may be reading the mapping in place; it starts again on the
    // next tick, which nothing else may bring (a single line with wrap off).
    long_pass_worker_.cancel_and_drain();
    feed_.long_pass_stopped();
    request_tick();
    doc_->table.release_mmap_to_owned(kOwnedCopyLimit);
    // The blocks' offsets were allocated on the pool threads and freed here
    // once stored: their arenas keep that memory (hundreds of MiB for a file
    // of many GiB) unless it is handed back.
    ::malloc_trim(0);
    emit index_finalized();
}

void TextView::recompute_scrollbars() {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (!doc_) {
        vertical->setRange(0, 0);
        horizontal->setRange(0, 0);
        return;
    }
    const int64_t total = layout_ ? layout_->total_rows() : 1;
    const int visible = viewport()->height() / metrics_.row_height();
    const bool stuck = feed_.stuck_to_bottom();
    vertical->setRange(0, static_cast<int>(std::clamp<int64_t>(total - visible, 0, INT32_MAX)));
    vertical->setPageStep(std::max(visible, 2) - 1);
    vertical->setSingleStep(1);
    if (stuck) vertical->setValue(vertical->maximum());
    if (metrics_.word_wrap()) {
        horizontal->setRange(0, 0);
        return;
    }
    apply_horizontal_range();
}

int64_t TextView::horizontal_range_end() const {
    // Room after the widest row for a caret at its end and one more cell.
    const int room = metrics_.caret_width() + std::max(metrics_.char_width(), 1);
    return std::max<int64_t>(0, metrics_.widest_row() + room - text_area_width());
}

void TextView::apply_horizontal_range() {
    QScrollBar* horizontal = horizontalScrollBar();
    const int64_t offset = horizontal_offset();
    const int64_t end = horizontal_range_end();
    // Beyond what an int counts, one step of the bar is several pixels.
    constexpr int64_t kSteps = int64_t{1} << 30;
    const int scale = static_cast<int>(std::min<int64_t>(end / kSteps + 1, INT32_MAX));
    metrics_.set_horizontal_scale(scale);
    horizontal->setRange(0, static_cast<int>((end + scale - 1) / scale));
    horizontal->setPageStep(std::max(1, text_area_width() / scale));
    horizontal->setSingleStep(std::max(1, std::max(metrics_.char_width(), 1) / scale));
    set_horizontal_offset(offset);
}

int64_t TextView::horizontal_offset() const {
    return int64_t{horizontalScrollBar()->value()} * metrics_.horizontal_scale();
}

void TextView::set_horizontal_offset(int64_t px) {
    const int64_t scale = metrics_.horizontal_scale();
    const int64_t steps = (std::max<int64_t>(px, 0) + scale - 1) / scale;
    horizontalScrollBar()->setValue(static_cast<int>(std::min<int64_t>(steps, INT32_MAX)));
}

}  // namespace zun_app
