// The zip container of the book formats: reading an archive held in memory,
// entry by entry and within size limits, and writing a new one with the
// "mimetype" entry first and stored and fixed entry times, so that the same
// entries always give the same bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct zip;
struct zip_source;

namespace richtext {

struct ZipEntry {
    QString name;
    QByteArray data;
    // When not negative, the entry is the archive's entry of this index in
    // the reader handed to zip_write, copied as its compressed bytes; data is
    // then unused.
    int64_t copy_index = -1;
};

// The most an archive may inflate to: one entry declaring more than
// kMaxEntrySize, or declared sizes adding up to more than kMaxTotalSize or
// kMaxExpansion times the archive, refuse the whole archive. The ratio
// counts only above kExpansionFloor: a small book of repeated text
// compresses far better than 100 to 1 and is harmless to inflate.
inline constexpr uint64_t kMaxEntrySize = 256ull << 20;
inline constexpr uint64_t kMaxTotalSize = 1ull << 30;
inline constexpr uint64_t kMaxExpansion = 100;
inline constexpr uint64_t kExpansionFloor = 64ull << 20;

// An archive opened over borrowed bytes, which must outlive it. Entries are
// inflated only when asked for.
class ZipReader {
public:
    explicit ZipReader(const QByteArray& bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // False for bytes that are not a zip archive, or one over the limits.
    bool ok() const { return archive_ != nullptr; }
    // The file entries (no folders), archive order; duplicates all listed.
    const QStringList& names() const { return names_; }
    // The archive index of names()[i].
    int64_t index_at(qsizetype i) const { return indices_.value(i, -1); }
    // The inflated bytes of names()[i]; nothing when it cannot be read
    // (damaged, encrypted, size or checksum wrong).
    std::optional<QByteArray> read(qsizetype i) const;

    zip* handle() const { return archive_; }

private:
    zip_source* source_ = nullptr;
    zip* archive_ = nullptr;
    QStringList names_;
    QList<int64_t> indices_;
};

// Every file entry, archive order, duplicates kept; entries that cannot be
// read are skipped. Empty for a non-archive or one over the limits.
QList<ZipEntry> zip_read_all(const QByteArray& archive);

// An archive of `entries`: the first one named "mimetype" first and stored
// (others of that name left out), every other entry deflated at level 6, all
// dated 1980-01-01 00:00. A path given twice is written once, with the later
// entry, at the place of the first. Entries with a copy_index come from
// `source`. Empty on any failure.
QByteArray zip_write(const QList<ZipEntry>& entries, const ZipReader* source = nullptr);

}  // namespace richtext
