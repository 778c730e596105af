#include "app/text_view/background/long_line_pass_worker.h"

#include <QFont>

#include <algorithm>
#include <cstring>

#include "app/text_view/background/wrap_job.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "editor/buffer/piece_table.h"
#include "editor/io/mapping_guard.h"

namespace zun_app {

namespace {

void register_progress_type() {
    static const int id = qRegisterMetaType<LongLinePassWorker::Progress>();
    (void)id;
}

struct GuardedCopy {
    char* to;
    const char* from;
    size_t length;
};

}  // namespace

std::shared_ptr<const LineSlices> LineSlices::of_line(const editor::PieceTable& table, uint64_t start,
                                                      uint64_t length, uint64_t copy_limit) {
    auto slices = std::make_shared<LineSlices>();
    const std::string_view original = table.buffer_view(editor::BufferKind::Original);
    uint64_t copied = 0;
    bool refused = false;
    uint64_t at = 0;
    // The walk hands out views only; the original's bytes are not touched
    // here, and an edited slice is copied from the added buffer, which is
    // not mapped.
    table.for_each_chunk(start, length, [&](std::string_view chunk) {
        Slice slice;
        slice.offset = at;
        const bool in_original = !original.empty() && chunk.data() >= original.data() &&
                                 chunk.data() + chunk.size() <= original.data() + original.size();
        if (in_original) {
            slice.view = chunk;
        } else {
            copied += chunk.size();
            if (copied > copy_limit) {
                refused = true;
                return false;
            }
            slice.copy = std::make_shared<const std::string>(chunk);
            slice.view = *slice.copy;
        }
        at += chunk.size();
        slices->slices_.push_back(std::move(slice));
        return true;
    });
    if (refused || at != length) return nullptr;
    slices->length_ = length;
    return slices;
}

bool LineSlices::read(uint64_t from, uint64_t length, std::string& out) const {
    if (from > length_) return false;
    length = std::min(length, length_ - from);
    out.assign(static_cast<size_t>(length), '\0');
    auto it = std::upper_bound(slices_.begin(), slices_.end(), from,
                               [](uint64_t offset, const Slice& s) { return offset < s.offset; });
    if (it != slices_.begin()) --it;
    uint64_t done = 0;
    for (; it != slices_.end() && done < length; ++it) {
        const uint64_t inside = from + done - it->offset;
        if (inside >= it->view.size()) continue;
        const uint64_t n = std::min<uint64_t>(it->view.size() - inside, length - done);
        GuardedCopy copy{out.data() + done, it->view.data() + inside, static_cast<size_t>(n)};
        if (!editor::run_guarded([&copy] { std::memcpy(copy.to, copy.from, copy.length); })) return false;
        done += n;
    }
    return done == length;
}

LongLinePassWorker::LongLinePassWorker(QObject* parent) : QObject(parent) {}

LongLinePassWorker::~LongLinePassWorker() { cancel_and_drain(); }

void LongLinePassWorker::start(Job job) {
    if (!scheduler_ || !job.bytes) return;
    register_progress_type();
    job.serial = ++serial_;
    scheduler_->bump_generation(TaskClass::LongLine, job.serial);
    BackgroundScheduler::TaskSpec spec;
    spec.task_class = TaskClass::LongLine;
    spec.band = 0;
    spec.generation = job.serial;
    spec.line = job.line;
    spec.body = [this, job = std::move(job)](const CancelFlag& cancel) { run(job, cancel); };
    scheduler_->submit(std::move(spec));
}

void LongLinePassWorker::cancel_and_drain() {
    // Only after a pass was started: a drain waits for the whole class.
    if (scheduler_ && serial_ > 0) scheduler_->drain_to_quiescent(TaskClass::LongLine);
}

void LongLinePassWorker::run(const Job& job, const CancelFlag& cancel) {
    QFont font;
    font.fromString(job.font);
    const QtWidthMeasurer measurer(font);
    const QtGraphemeSegmenter inner;
    const CancellableSegmenter segmenter(inner, *cancel);
    editor::layout::LongLineLimits limits = job.limits;
    limits.deferred_pass = true;
    const editor::layout::ParagraphSpan span{nullptr, 0, job.bytes->length(), job.bytes.get()};
    editor::layout::LongLineRows rows(span, measurer, segmenter, job.settings, limits);
    for (bool done = false; !done;) {
        done = rows.advance_pass(span, job.step_bytes);
        if (cancel->load()) return;
        Progress progress;
        progress.serial = job.serial;
        progress.line = job.line;
        progress.stamps = job.stamps;
        progress.pass = std::make_shared<const editor::layout::LongLineRows::PassState>(rows.export_pass());
        emit progressed(progress);
    }
}

}  // namespace zun_app
