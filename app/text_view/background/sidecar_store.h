// The on-disk cache of finished line indexes: one "MRX1" record per large
// file in "line-index-cache" under the application-local-data folder, named
// for the file's absolute path, kept within a total budget by deleting the
// least recently used records. The file system is its only state; every
// failure is silent and reads as "no record", after which the caller indexes
// the file itself.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "editor/buffer/buffer_line_index.h"
#include "editor/io/line_index_record.h"

namespace zun_app {

class SidecarStore {
public:
    // The most the records in the cache folder may take together.
    static constexpr uint64_t kBudgetBytes = 268'435'456;  // 256 MiB

    // The cache folder, created (with its parents) if missing. Empty when
    // the platform names no application data folder.
    static QString cache_dir();
    // The record file of the document at `document_path` (made absolute
    // against the working folder when relative): the lowercase hexadecimal
    // engine checksum of the path's UTF-8 bytes with ".zunidx".
    static QString sidecar_file_for(const QString& document_path);

    // The key of the file's content: `data` and `size` are the bytes as
    // loaded, the modification time is read from the file now (milliseconds
    // since the Unix epoch, 0 when it cannot be read).
    static editor::SidecarKey identity_for(const QString& document_path, const char* data, uint64_t size);

    // The index recorded for the document under exactly `key`. A record that
    // is unreadable, corrupt, of another version or another key is deleted.
    // A record that loads becomes the most recently used.
    static std::optional<editor::BufferLineIndex> try_load(const QString& document_path,
                                                           const editor::SidecarKey& key);

    // Writes the record now (replacing the old one only once the new one is
    // complete), then evicts down to the budget. Nothing is written for an
    // incomplete index or for a record that alone would exceed the budget.
    static void store(const QString& document_path, const editor::SidecarKey& key,
                      const editor::BufferLineIndex& index);
    // Like store, but only the serialisation happens on the calling thread:
    // the bytes are made before it returns, so the caller may change or drop
    // `index` at once; the write and the eviction run on the shared thread
    // pool, and the caller is not told how they went.
    static void store_async(const QString& document_path, const editor::SidecarKey& key,
                            const editor::BufferLineIndex& index);

    // Deletes least recently used records until the budget holds.
    static void enforce_budget();
    // Deletes every record; the folder stays.
    static void clear_all();

    // Bytes of the record serialize_index makes for `index`: 80 plus 4 per
    // block and 4 per LF (saturating).
    static uint64_t predicted_record_bytes(const editor::BufferLineIndex& index);
    // Whether a record of `record_bytes` may be written at all.
    static bool fits_budget(uint64_t record_bytes) { return record_bytes <= kBudgetBytes; }
};

}  // namespace zun_app
