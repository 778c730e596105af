// Builds the line index of a memory-mapped file on the editor's scheduler:
// the file is scanned for LFs in blocks, the block the user looks at first
// and then outwards, by several tasks at once (each takes the next block of
// that order), and each block is reported to the GUI thread, which hands it
// to the document. With one task the reports come in the visit order; with
// more they may interleave a little.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "editor/buffer/buffer_line_index.h"

namespace zun_app {

class LineIndexWorker : public QObject {
    Q_OBJECT

public:
    struct Job {
        uint64_t index_generation = 0;  // the piece table's version, echoed in every result
        const char* data = nullptr;     // the mapped bytes (PieceTable::original_data)
        uint64_t size = 0;
        uint64_t block_size = 0;  // the table's index block size
        uint64_t centre_block = 0;
    };

    struct Result {
        uint64_t index_generation = 0;
        uint64_t block = 0;
        editor::BlockNewlines newlines;
        bool last = false;  // the last block of the job's order (not always the last reported)
    };

    explicit LineIndexWorker(QObject* parent = nullptr);
    // Drains the index class of a scheduler that is still alive, so no task
    // emits from a destroyed worker.
    ~LineIndexWorker() override;

    // The scheduler the jobs run on; none (the default) makes every
    // operation do nothing.
    void set_scheduler(BackgroundScheduler* scheduler) { scheduler_ = scheduler; }
    BackgroundScheduler* scheduler() const { return scheduler_; }

    // Supersedes any running or queued index job and submits `job`.
    void start(const Job& job);
    // Returns when no index task runs any more.
    void cancel_and_drain();

    // The blocks of `block_count` in the order a job visits them: the
    // centre (clamped to the last block), then alternately after and before
    // it, nearest first.
    static std::vector<uint64_t> visit_order(uint64_t block_count, uint64_t centre_block);
    // How many tasks a job runs on a scheduler of `scheduler_threads`.
    static int task_count(int scheduler_threads);

signals:
    // One scanned block; emitted on a pool thread.
    void block_ready(const zun_app::LineIndexWorker::Result& result);
    // The mapping could not be read at `block` (the file shrank underneath);
    // the job stopped there and no further blocks of it will come.
    void read_failed(quint64 index_generation, quint64 block);

private:
    struct Shared;
    // One task's body: takes blocks until none is left, the job is
    // cancelled or a read failed.
    void run(const Job& job, Shared& shared, const CancelFlag& cancel);

    QPointer<BackgroundScheduler> scheduler_;
    uint64_t job_generation_ = 0;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::LineIndexWorker::Result)
