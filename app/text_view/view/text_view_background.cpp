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
    if (attached == scheduler) return;
    disconnect(tick_connection);
    tick_connection = {};
    scheduler = attached;
    layout_worker.set_scheduler(attached);
    index_worker.set_scheduler(attached);
    rowcount_worker.set_scheduler(attached);
    long_pass_worker.set_scheduler(attached);
    if (attached) tick_connection = connect(attached, &BackgroundScheduler::tick, this, &TextView::on_viewport_tick);
}

ViewportSnapshot TextView::current_viewport_snapshot() const {
    return {first_visible_line(), visible_line_count(), line_count()};
}

bool TextView::rowcount_sweep_applicable() const {
    return word_wrap && layout && doc && doc->mode != editor::DocumentMode::HugeSlice;
}

void TextView::on_viewport_tick() {
    if (!doc) return;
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
        const bool reveal_sweep = jump_reveal_pending || end_reveal_pending;
        uint32_t anchor = jump_reveal_line;
        if (end_reveal_pending) anchor = snapshot.total == 0 ? 0 : snapshot.total - 1;
        scheduler->reprioritize([&](const BackgroundScheduler::TaskSpec& spec) {
            return viewport_priority(spec, snapshot, reveal_sweep, anchor);
        });
    }
    enqueue_layout_around_viewport();
    if (layout_due) {
        layout_due = false;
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
    if (!scheduler || !layout || !doc || row_height < 1 || layout->total_rows() < 1) return;
    if (long_pass_running && long_pass_stamps == layout->stamps()) return;
    const int top = verticalScrollBar()->value();
    const int rows = viewport()->height() / row_height + 1;
    const int64_t end_row = std::min<int64_t>(int64_t{top} + rows, layout->total_rows());
    if (end_row <= top) return;
    const uint32_t first = layout->row_at(top).line;
    const uint32_t last = layout->row_at(static_cast<int>(end_row - 1)).line;
    // Few lines are in view when one of them is long; a view of short lines
    // is passed over quickly.
    for (uint32_t line = first; line <= last && line - first < 256; ++line) {
        if (!layout->long_line_pass_pending(line)) continue;
        const editor::PieceTable& table = doc->table;
        const uint64_t start = table.offset_of_line(line);
        // Edited bytes are copied for the pass; past this the estimate stays.
        constexpr uint64_t kCopyLimit = uint64_t{64} << 20;
        std::shared_ptr<const LineSlices> bytes = LineSlices::of_line(table, start, layout->line_length(line), kCopyLimit);
        if (!bytes) return;
        if (!long_pass_connected) {
            connect(&long_pass_worker, &LongLinePassWorker::progressed, this, &TextView::on_long_line_pass,
                    Qt::QueuedConnection);
            long_pass_connected = true;
        }
        LongLinePassWorker::Job job;
        job.line = line;
        job.stamps = layout->stamps();
        job.font = font().toString();
        job.settings = {layout->wrap_enabled(), layout->effective_wrap_width(), layout->tab_width(),
                        layout->wrap_indent_mode(), layout->cell_grid()};
        job.limits = layout->long_line_limits();
        job.bytes = std::move(bytes);
        long_pass_line = line;
        long_pass_stamps = job.stamps;
        long_pass_running = true;
        long_pass_worker.start(std::move(job));
        return;
    }
}

void TextView::on_long_line_pass(const LongLinePassWorker::Progress& progress) {
    if (progress.serial != long_pass_worker.serial() || !layout || !progress.pass) return;
    if (progress.pass->complete) long_pass_running = false;
    if (!(progress.stamps == layout->stamps())) {
        long_pass_running = false;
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
    if (!word_wrap || !layout || !doc || row_height < 1 || layout->total_rows() < 1) return;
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
    const editor::layout::LayoutStamps stamps = layout->stamps();
    WrapRequestFields request;
    request.revision = stamps.revision;
    request.layout_generation = stamps.layout_generation;
    request.measurer_generation = stamps.measurer_generation;
    request.width = stamps.width;
    request.indent_generation = stamps.indent_generation;
    request.font = font().toString();
    request.tab_width = layout->tab_width();
    request.ligatures = ligatures;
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
    if (!word_wrap || !layout || !doc || end_line <= first_line) return;
    LineTextBatch batch = collect_line_texts(doc->table, first_line, end_line);
    if (batch.texts.empty()) return;  // a line too long to copy: the manager lays it out in windows
    WrapRequestFields request = wrap_request(first_line, band, priority_line, std::move(batch.texts));
    request.generation = current_generation(scheduler, TaskClass::Layout);
    layout_worker.enqueue(std::move(request));
}

int TextView::enqueue_rowcount_range(uint32_t first_line, uint32_t end_line, PriorityBand band, bool viewport,
                                     uint32_t priority_line) {
    if (!layout || !doc || end_line <= first_line) return 0;
    LineTextBatch batch = collect_line_texts(doc->table, first_line, end_line);
    if (batch.texts.empty()) return batch.stopped_at_long_line ? -1 : 0;
    const int lines = static_cast<int>(batch.texts.size());
    RowCountWorker::Request request;
    static_cast<WrapRequestFields&>(request) = wrap_request(first_line, band, priority_line, std::move(batch.texts));
    request.sweep_epoch = sweep_epoch;
    request.viewport = viewport;
    request.generation = current_generation(scheduler, TaskClass::RowCount);
    rowcount_worker.enqueue(std::move(request));
    return lines;
}

void TextView::on_layout_ready(const LayoutWorker::Result& result) {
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
    if (!rowcount_connected) {
        connect(&rowcount_worker, &RowCountWorker::ready, this, &TextView::on_rowcount_ready, Qt::QueuedConnection);
        rowcount_connected = true;
    }
    if (restart) sweep_counted = 0;
    ++sweep_epoch;
    // Row counts of the previous epoch would be ignored on arrival.
    retire_queued(scheduler, TaskClass::RowCount);
    pump_rowcount_sweep();
}

void TextView::pump_rowcount_sweep() {
    const uint32_t lines = line_count();
    const PriorityBand band = jump_reveal_pending || end_reveal_pending ? PriorityBand::Near : PriorityBand::Far;
    while (sweep_counted < lines) {
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(lines, uint64_t{sweep_counted} + kSweepBatchLines));
        // A line too long to copy keeps the count the manager has for it;
        // the sweep goes on after it.
        if (enqueue_rowcount_range(sweep_counted, end, band, false, sweep_counted) != -1) return;
        ++sweep_counted;
    }
}

void TextView::pump_rowcount_viewport(const ViewportSnapshot& snapshot) {
    const uint32_t lines = line_count();
    if (!rowcount_sweep_applicable() || snapshot.first < sweep_counted || sweep_counted >= lines) return;
    const uint64_t from = snapshot.first > kViewportBatchMargin ? snapshot.first - kViewportBatchMargin : 0;
    const uint64_t to = std::min<uint64_t>(uint64_t{snapshot.first} + std::max(snapshot.count, 0) + kViewportBatchMargin,
                                           lines - 1) + 1;
    enqueue_rowcount_range(static_cast<uint32_t>(from), static_cast<uint32_t>(to), PriorityBand::Visible, true,
                           snapshot.first);
}

void TextView::pump_prefetch(const ViewportSnapshot& snapshot) {
    const uint32_t previous_first = last_viewport.first;
    last_viewport = snapshot;
    const std::optional<LineSpanRange> window = prefetch_window(snapshot, previous_first);
    if (!window || !rowcount_sweep_applicable()) return;
    enqueue_rowcount_range(window->first, window->end, PriorityBand::Prefetch, true, window->first);
    enqueue_layout_for_range(window->first, window->end, PriorityBand::Prefetch, window->first);
}

void TextView::on_rowcount_ready(const RowCountWorker::Result& result) {
    if (!layout || !doc || result.sweep_epoch != sweep_epoch) return;
    const int n = layout->ingest_row_counts(result.first_line, result.counts, stamps_of_result(result));
    if (n == 0) return;
    recompute_scrollbars();
    viewport()->update();
    if (result.viewport) return;
    sweep_counted = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{result.first_line} + n, UINT32_MAX));
    const uint32_t lines = line_count();
    if (jump_reveal_pending && sweep_counted > jump_reveal_line) {
        ensure_visible(carets.primary());
        jump_reveal_pending = false;
    }
    if (end_reveal_pending) {
        if (carets.primary().head >= doc->table.size()) {
            ensure_visible(carets.primary());
            if (sweep_counted >= lines) end_reveal_pending = false;
        } else {
            end_reveal_pending = false;
        }
    }
    if (rowcount_sweep_applicable() && sweep_counted < lines) pump_rowcount_sweep();
}

void TextView::start_line_index_job(uint64_t centre_block) {
    if (!doc || !doc->table.is_progressive()) return;
    const editor::PieceTable& table = doc->table;
    LineIndexWorker::Job job;
    job.index_generation = table.version();
    job.data = table.original_data();
    job.size = table.size();
    job.block_size = table.index_block_size();
    job.centre_block = centre_block;
    index_worker.start(job);
}

void TextView::on_index_block(const LineIndexWorker::Result& result) {
    if (!doc) return;
    if (doc->ingest_index_block(result.block, result.newlines, result.index_generation)) finish_line_index();
}

void TextView::finish_line_index() {
    // Reached once per binding: from the block that completed the index, or
    // after the first edit completed it.
    if (!index_building || !doc || doc->table.is_progressive()) return;
    index_building = false;
    if (layout) layout->on_line_count_changed();
    recompute_gutter_metrics();
    relayout_width();
    recompute_scrollbars();
    viewport()->update();
    kick_rowcount_sweep(true);
    index_worker.cancel_and_drain();
    // A pass may be reading the mapping in place.
    long_pass_worker.cancel_and_drain();
    long_pass_running = false;
    doc->table.release_mmap_to_owned(kOwnedCopyLimit);
    // The blocks' offsets were allocated on the pool threads and freed here
    // once stored: their arenas keep that memory (hundreds of MiB for a file
    // of many GiB) unless it is handed back.
    ::malloc_trim(0);
    emit index_finalized();
}

void TextView::recompute_scrollbars() {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (!doc || row_height < 1) {
        vertical->setRange(0, 0);
        horizontal->setRange(0, 0);
        return;
    }
    const int64_t total = layout ? layout->total_rows() : 1;
    const int visible = viewport()->height() / row_height;
    vertical->setRange(0, static_cast<int>(std::clamp<int64_t>(total - visible, 0, INT32_MAX)));
    vertical->setPageStep(std::max(visible, 2) - 1);
    vertical->setSingleStep(1);
    if (word_wrap) {
        horizontal->setRange(0, 0);
        return;
    }
    const int text_width = text_area_width();
    horizontal->setRange(0, horizontal_range_end());
    horizontal->setPageStep(text_width);
    horizontal->setSingleStep(std::max(char_width, 1));
}

int TextView::horizontal_range_end() const {
    // Room after the widest row for a caret at its end and one more cell.
    const int room = caret_width + std::max(char_width, 1);
    return std::max(0, widest_row + room - text_area_width());
}

}  // namespace zun_app
