#include "app/format_views/table/model/csv_index_builder.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/format_views/table/model/csv_row_scan.h"

namespace zun_app {

namespace {

// A batch goes out after this much text (doubling from the first), after
// this many rows, or after this long, whichever comes first.
constexpr uint64_t kFirstBatchBytes = uint64_t{64} << 10;
constexpr uint64_t kLargestBatchBytes = uint64_t{8} << 20;
constexpr size_t kBatchRows = size_t{1} << 16;
constexpr auto kBatchTime = std::chrono::milliseconds(30);
// The scan waits while the GUI thread holds this many starts untaken.
constexpr size_t kBacklogRows = 2 * kBatchRows;

}  // namespace

CsvIndexBuilder::CsvIndexBuilder(const editor::PieceTable& table, uint64_t from, uint64_t max_starts, QObject* parent)
    : QObject(parent), table_(table), snapshot_(table.snapshot()), from_(from), max_starts_(max_starts) {
    thread_ = std::thread([this] { run(); });
}

CsvIndexBuilder::~CsvIndexBuilder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    if (thread_.joinable()) thread_.join();
}

CsvIndexBuilder::Batch CsvIndexBuilder::take() {
    Batch batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.starts.swap(pending_);
        batch.scanned = scanned_;
        batch.done = done_;
        batch.faulted = faulted_;
        announced_ = false;
    }
    room_.notify_all();
    return batch;
}

void CsvIndexBuilder::publish(std::vector<uint64_t>& starts, uint64_t scanned, bool done, bool faulted) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_.empty()) {
        pending_.swap(starts);
    } else {
        pending_.insert(pending_.end(), starts.begin(), starts.end());
    }
    starts.clear();
    scanned_ = scanned;
    done_ = done;
    faulted_ = faulted;
    if (!announced_) {
        announced_ = true;
        QMetaObject::invokeMethod(this, [this] { emit advanced(); }, Qt::QueuedConnection);
    }
    room_.wait(lock, [this] { return stop_ || pending_.size() < kBacklogRows; });
}

void CsvIndexBuilder::run() {
    CsvRowScanner scanner;
    std::vector<uint64_t> found(CsvRowScanner::kMaxPiece);
    std::vector<uint64_t> batch;
    uint64_t reported = 0;
    uint64_t batch_bytes = kFirstBatchBytes;
    uint64_t since = 0;
    auto last = std::chrono::steady_clock::now();
    uint64_t at = from_;
    bool faulted = false;
    while (at < snapshot_.size && reported < max_starts_) {
        if (stop_) return;
        const uint64_t length = std::min<uint64_t>(CsvRowScanner::kMaxPiece, snapshot_.size - at);
        const std::optional<size_t> count = scan_rows(table_, snapshot_, at, length, scanner, found.data());
        if (!count) {
            faulted = true;
            break;
        }
        const auto take = static_cast<size_t>(std::min<uint64_t>(*count, max_starts_ - reported));
        batch.insert(batch.end(), found.begin(), found.begin() + static_cast<std::ptrdiff_t>(take));
        reported += take;
        at += length;
        since += length;
        const auto now = std::chrono::steady_clock::now();
        if (since >= batch_bytes || batch.size() >= kBatchRows || now - last >= kBatchTime) {
            publish(batch, at, false, false);
            since = 0;
            batch_bytes = std::min(batch_bytes * 2, kLargestBatchBytes);
            last = std::chrono::steady_clock::now();
        }
    }
    if (!stop_) publish(batch, at, true, faulted);
}

}  // namespace zun_app
