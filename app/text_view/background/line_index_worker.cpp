#include "app/text_view/background/line_index_worker.h"

#include <algorithm>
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

void LineIndexWorker::start(const Job& job) {
    if (!scheduler_) return;
    register_result_type();
    ++job_generation_;
    scheduler_->bump_generation(TaskClass::LineIndex, job_generation_);

    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::LineIndex;
    spec.band = 0;
    spec.distance = 0;
    spec.generation = job_generation_;
    spec.exclusive = false;
    spec.line = 0;
    spec.body = [this, job](const CancelFlag& cancel) { run(job, cancel); };
    scheduler_->submit(std::move(spec));
}

void LineIndexWorker::cancel_and_drain() {
    if (scheduler_) scheduler_->drain_to_quiescent(TaskClass::LineIndex);
}

void LineIndexWorker::run(const Job& job, const CancelFlag& cancel) {
    if (job.size == 0 || job.block_size == 0 || job.data == nullptr) return;
    // Block-relative offsets are 32-bit.
    if (job.block_size > uint64_t{std::numeric_limits<uint32_t>::max()} + 1) return;
    const uint64_t blocks = job.size / job.block_size + (job.size % job.block_size != 0 ? 1 : 0);
    const std::vector<uint64_t> order = visit_order(blocks, job.centre_block);
    for (size_t i = 0; i < order.size(); ++i) {
        if (cancel->load()) return;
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
            emit read_failed(job.index_generation, b);
            return;
        }
        emit block_ready(result);
    }
}

}  // namespace zun_app
