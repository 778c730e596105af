// Builds a table's row index on a thread of its own: a scan of the text
// from a given offset that hands its row starts to the GUI thread in growing
// batches (the first after 64 KiB, so that the first screen comes at once)
// while the rest is still being read. The scan reads a snapshot of a table
// that nobody edits, under the mapping's SIGBUS guard, and waits whenever
// the GUI thread has not yet taken two batches, so that its backlog stays
// small. Destroying the builder stops the scan and waits for its thread.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/buffer/piece_table.h"

namespace zun_app {

class CsvIndexBuilder : public QObject {
    Q_OBJECT

public:
    // What the scan found since the last take().
    struct Batch {
        std::vector<uint64_t> starts;  // row starts, ascending
        uint64_t scanned = 0;          // the scan has read the text up to here
        bool done = false;             // it ended: end of text, enough rows, or a read fault
        bool faulted = false;          // the mapping faulted (the file was cut short)
    };

    // Scans [from, end of text) of `table`, which must outlive the builder
    // unchanged, reporting at most `max_starts` row starts.
    CsvIndexBuilder(const editor::PieceTable& table, uint64_t from, uint64_t max_starts, QObject* parent = nullptr);
    ~CsvIndexBuilder() override;

    Batch take();
    uint64_t text_size() const { return snapshot_.size; }

signals:
    // Emitted on the builder's thread of affinity (the GUI thread) once
    // there is something to take; again only after the next take().
    void advanced();

private:
    void run();
    // Hands `starts` over (emptying it) and waits while the backlog is full.
    void publish(std::vector<uint64_t>& starts, uint64_t scanned, bool done, bool faulted);

    const editor::PieceTable& table_;
    const editor::PieceTable::Snapshot snapshot_;
    const uint64_t from_;
    const uint64_t max_starts_;

    std::mutex mutex_;
    std::condition_variable room_;
    std::vector<uint64_t> pending_;  // guarded by mutex_, as are the next four
    uint64_t scanned_ = 0;
    bool done_ = false;
    bool faulted_ = false;
    bool announced_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zun_app
