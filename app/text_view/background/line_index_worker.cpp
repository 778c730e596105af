#include "app/text_view/background/line_index_worker.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <cstdint>
#include <limits>
#include <string_view>

#include "editor/buffer/piece_table.h"

namespace zun_app {

namespace {

void register_result_type() {
    static const int id = qRegisterMetaType<LineIndexWorker::Result>();
    (void)id;
}

}  // namespace

LineIndexWorker::LineIndexWorker(QObject* parent) : QObject(parent) {}

LineIndexWorker::~LineIndexWorker() { cancel_and_drain(); }

std::vector<uint64_t> LineIndexWorker::visit_order(uint64_t block_count, uint64_t centre_block) {
    std::vector<uint64_t> order;
    if (block_count == 0) return order;
    order.reserve(static_cast<size_t>(block_count));
    const uint64_t c = std::min(centre_block, block_count - 1);
    order.push_back(c);
    for (uint64_t k = 1; k < block_count; ++k) {
        if (c + k < block_count) order.push_back(c + k);
        if (k <= c) order.push_back(c - k);
    }
    return order;
}

// One job's blocks in visit order and the next one to take: the job's tasks
// take blocks from it in turn, so the nearest blocks are scanned first
// however many tasks run.
struct LineIndexWorker::Shared {
    std::vector<uint64_t> order;
    std::atomic<size_t> next{0};
    // Reports go out under the lock, so none follows a failed read.
    std::mutex report;
    std::atomic<bool> failed{false};
};

int LineIndexWorker::task_count(int scheduler_threads) {
    // One thread is left for the layout and syntax work of the screen.
    return std::clamp(scheduler_threads - 1, 1, 8);
}

void LineIndexWorker::start(const Job& job) {
    if (!scheduler_) return;
    register_result_type();
    ++job_generation_;
    scheduler_->bump_generation(TaskClass::LineIndex, job_generation_);
    if (job.size == 0 || job.block_size == 0 || job.data == nullptr) return;
    // Block-relative offsets are 32-bit.
    if (job.block_size > uint64_t{std::numeric_limits<uint32_t>::max()} + 1) return;

    auto shared = std::make_shared<Shared>();
    const uint64_t blocks = job.size / job.block_size + (job.size % job.block_size != 0 ? 1 : 0);
    shared->order = visit_order(blocks, job.centre_block);
    const int tasks = static_cast<int>(std::min<uint64_t>(blocks, static_cast<uint64_t>(task_count(scheduler_->max_threads()))));
    for (int t = 0; t < tasks; ++t) {
        BackgroundScheduler::TaskSpec spec;
        spec.task_class = TaskClass::LineIndex;
        spec.band = 0;
        spec.distance = 0;
        spec.generation = job_generation_;
        spec.exclusive = false;
        spec.line = 0;
        spec.body = [this, job, shared](const CancelFlag& cancel) { run(job, *shared, cancel); };
        scheduler_->submit(std::move(spec));
    }
}

void LineIndexWorker::cancel_and_drain() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::LineIndex);
}

void LineIndexWorker::run(const Job& job, Shared& shared, const CancelFlag& cancel) {
    const std::vector<uint64_t>& order = shared.order;
    for (;;) {
        if (cancel->load() || shared.failed.load(std::memory_order_relaxed)) return;
        const size_t i = shared.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= order.size()) return;
        const uint64_t b = order[i];
        const uint64_t start = b * job.block_size;
        const uint64_t length = std::min(job.block_size, job.size - start);
        Result result;
        result.index_generation = job.index_generation;
        result.block = b;
        result.last = i + 1 == order.size();
        // The mapping may have shrunk underneath; the guarded scan turns the
        // fault into a failed read instead of a dead process.
        if (!editor::scan_mapped_block(std::string_view(job.data + start, static_cast<size_t>(length)),
                                       result.newlines)) {
            // Reported once, by the task that met it; the others stop.
            const std::lock_guard lock(shared.report);
            if (!shared.failed.exchange(true)) emit read_failed(job.index_generation, b);
            return;
        }
        const std::lock_guard lock(shared.report);
        if (shared.failed.load()) return;
        emit block_ready(result);
    }
}

}  // namespace zun_app
