#include "app/text_view/background/sidecar_store.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "editor/io/fnv1a64.h"
#include "editor/recovery/fingerprint.h"

namespace zun_app {

namespace {

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

QString record_pattern() { return QStringLiteral("*.zunidx"); }

QString absolute_path(const QString& path) {
    return QDir::isRelativePath(path) ? QFileInfo(path).absoluteFilePath() : path;
}

// The record file for `document_path` inside the folder `dir`.
QString record_in(const QString& dir, const QString& document_path) {
    const QByteArray utf8 = absolute_path(document_path).toUtf8();
    const uint64_t hash = editor::fnv1a64(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    return dir + QLatin1Char('/') + QString::number(hash, 16) + QStringLiteral(".zunidx");
}

QFileInfoList records_in(const QString& dir, QDir::SortFlags sort) {
    return QDir(dir).entryInfoList(QStringList{record_pattern()}, QDir::Files, sort);
}

// Deletes the least recently used records of `dir` until their sizes add up
// to the budget at most. Another eviction may run at the same time, so a
// record may already be gone: only a deletion that succeeded counts.
void evict_in(const QString& dir) {
    if (dir.isEmpty()) return;
    const QFileInfoList records = records_in(dir, QDir::Time);  // most recent first
    uint64_t total = 0;
    for (const QFileInfo& record : records) total += static_cast<uint64_t>(std::max<qint64>(record.size(), 0));
    for (auto it = records.crbegin(); it != records.crend() && total > SidecarStore::kBudgetBytes; ++it) {
        const uint64_t size = static_cast<uint64_t>(std::max<qint64>(it->size(), 0));
        if (QFile::remove(it->absoluteFilePath())) total -= std::min(size, total);
    }
}

// Sets a record's modification time to now, so that eviction counts it as
// just used. A record deleted meanwhile is not created again.
void mark_used(const QString& file) {
    QFile record(file);
    if (!record.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return;
    record.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

// The whole content of `file`; nothing when it cannot be read completely
// or is larger than any record the store keeps.
std::optional<QByteArray> read_record(QFile& file) {
    const qint64 size = file.size();
    if (size < 0 || static_cast<uint64_t>(size) > SidecarStore::kBudgetBytes) return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got <= 0) return std::nullopt;
        done += got;
    }
    return bytes;
}

// A record made on the calling thread, ready to be written anywhere.
struct PendingRecord {
    QString dir;
    QString file;
    std::string bytes;

    // Writes through a save-file, so that the old record is replaced only by
    // a complete new one, then evicts down to the budget.
    void write() const {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return;
        const qint64 size = static_cast<qint64>(bytes.size());
        if (out.write(bytes.data(), size) != size) {
            out.cancelWriting();
            return;
        }
        if (out.commit()) evict_in(dir);
    }
};

// The record to write for `index`, or nothing when none should be: an
// incomplete index would be read back as a complete one that lacks LFs, and
// a record over the budget would be evicted the moment it was written.
std::optional<PendingRecord> prepare(const QString& document_path, const editor::SidecarKey& key,
                                     const editor::BufferLineIndex& index) {
    if (!index.is_complete() || !SidecarStore::fits_budget(SidecarStore::predicted_record_bytes(index))) {
        return std::nullopt;
    }
    QString dir = SidecarStore::cache_dir();
    if (dir.isEmpty()) return std::nullopt;
    QString file = record_in(dir, document_path);
    return PendingRecord{std::move(dir), std::move(file), editor::serialize_index(index, key)};
}

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > kMaxU64 - b ? kMaxU64 : a + b; }
uint64_t saturating_times4(uint64_t a) { return a > kMaxU64 / 4 ? kMaxU64 : a * 4; }

}  // namespace

QString SidecarStore::cache_dir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty()) return {};
    QString dir = base + QStringLiteral("/line-index-cache");
    QDir().mkpath(dir);
    return dir;
}

QString SidecarStore::sidecar_file_for(const QString& document_path) {
    const QString dir = cache_dir();
    return dir.isEmpty() ? QString() : record_in(dir, document_path);
}

editor::SidecarKey SidecarStore::identity_for(const QString& document_path, const char* data, uint64_t size) {
    // From stat itself: the standard library's file clock does not count
    // from the Unix epoch here.
    uint64_t mtime_ms = 0;
    struct stat st {};
    if (::stat(QFile::encodeName(absolute_path(document_path)).constData(), &st) == 0) {
        mtime_ms = static_cast<uint64_t>(editor::recovery::mtime_ms_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    }
    return editor::make_sidecar_key(data, size, mtime_ms);
}

std::optional<editor::BufferLineIndex> SidecarStore::try_load(const QString& document_path,
                                                              const editor::SidecarKey& key) {
    const QString file = sidecar_file_for(document_path);
    if (file.isEmpty()) return std::nullopt;
    std::optional<editor::BufferLineIndex> index;
    {
        QFile record(file);
        if (!record.open(QIODevice::ReadOnly)) return std::nullopt;
        if (const std::optional<QByteArray> bytes = read_record(record)) {
            index = editor::deserialize_index(std::string_view(bytes->constData(), bytes->size()), key);
        }
    }
    if (!index) {
        QFile::remove(file);
        return std::nullopt;
    }
    mark_used(file);
    return index;
}

void SidecarStore::store(const QString& document_path, const editor::SidecarKey& key,
                         const editor::BufferLineIndex& index) {
    if (const std::optional<PendingRecord> record = prepare(document_path, key, index)) record->write();
}

void SidecarStore::store_async(const QString& document_path, const editor::SidecarKey& key,
                               const editor::BufferLineIndex& index) {
    std::optional<PendingRecord> record = prepare(document_path, key, index);
    if (!record) return;
    // The task owns the bytes and the paths; nothing refers to `index` any more.
    QThreadPool::globalInstance()->start([record = std::move(*record)] { record.write(); });
}

void SidecarStore::enforce_budget() { evict_in(cache_dir()); }

void SidecarStore::clear_all() {
    const QString dir = cache_dir();
    if (dir.isEmpty()) return;
    for (const QFileInfo& record : records_in(dir, QDir::NoSort)) QFile::remove(record.absoluteFilePath());
}

uint64_t SidecarStore::predicted_record_bytes(const editor::BufferLineIndex& index) {
    const uint64_t frame = editor::kLineIndexRecordHeaderBytes + 8;  // header and checksum
    return saturating_add(saturating_add(frame, saturating_times4(index.block_count())),
                          saturating_times4(index.exact_original_newline_count()));
}

}  // namespace zun_app
