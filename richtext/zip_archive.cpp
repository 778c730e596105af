#include "richtext/zip_archive.h"

#include <zip.h>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace richtext {
namespace {

bool is_folder(const char* name) {
    const size_t len = std::strlen(name);
    return len > 0 && name[len - 1] == '/';
}

time_t entry_time() {
    std::tm when{};
    when.tm_mday = 1;
    when.tm_mon = 0;
    when.tm_year = 80;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// Reads what the finished archive wrote into the kept buffer source.
QByteArray source_bytes(zip_source_t* source) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > uint64_t(INT32_MAX))
        return {};
    if (zip_source_open(source) != 0) return {};
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(source, bytes.data(), st.size);
    zip_source_close(source);
    if (got != zip_int64_t(st.size)) return {};
    return bytes;
}

}  // namespace

ZipReader::ZipReader(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source_) return;
    archive_ = zip_open_from_source(source_, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive_) {
        zip_source_free(source_);
        source_ = nullptr;
        return;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    const uint64_t budget = std::min<uint64_t>(
        kMaxTotalSize, std::max<uint64_t>(kExpansionFloor, uint64_t(bytes.size()) * kMaxExpansion));
    uint64_t total = 0;
    bool refused = count < 0;
    for (zip_int64_t i = 0; i < count && !refused; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, zip_uint64_t(i), 0, &st) != 0) continue;
        const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || is_folder(name)) continue;
        if (!(st.valid & ZIP_STAT_SIZE)) continue;
        total += st.size;
        if (st.size > kMaxEntrySize || total > budget) refused = true;
        names_.append(QString::fromUtf8(name));
        indices_.append(i);
    }
    if (refused) {
        zip_discard(archive_);  // also frees the source
        archive_ = nullptr;
        source_ = nullptr;
        names_.clear();
        indices_.clear();
    }
}

ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

std::optional<QByteArray> ZipReader::read(qsizetype i) const {
    if (!archive_ || i < 0 || i >= indices_.size()) return std::nullopt;
    const auto index = zip_uint64_t(indices_[i]);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntrySize)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (!file) return std::nullopt;
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_uint64_t done = 0;
    bool failed = false;
    while (done < st.size) {
        const zip_int64_t got = zip_fread(file, bytes.data() + done, st.size - done);
        if (got <= 0) {
            failed = true;
            break;
        }
        done += zip_uint64_t(got);
    }
    // One more read reaches the end, where the checksum is compared.
    char extra = 0;
    if (!failed && zip_fread(file, &extra, 1) != 0) failed = true;
    zip_fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

QList<ZipEntry> zip_read_all(const QByteArray& archive) {
    QList<ZipEntry> entries;
    ZipReader reader(archive);
    for (qsizetype i = 0; i < reader.names().size(); ++i) {
        if (auto bytes = reader.read(i)) entries.append({reader.names()[i], std::move(*bytes)});
    }
    return entries;
}

QByteArray zip_write(const QList<ZipEntry>& entries, const ZipReader* source) {
    // One entry per path, the later one at the place of the first.
    QHash<QString, qsizetype> last;
    qsizetype mimetype = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name == QLatin1String("mimetype")) {
            if (mimetype < 0) mimetype = i;
            continue;
        }
        last[entries[i].name] = i;
    }
    QList<qsizetype> order;
    if (mimetype >= 0) order.append(mimetype);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name == QLatin1String("mimetype")) continue;
        auto it = last.find(entries[i].name);
        if (it == last.end()) continue;  // written already
        order.append(it.value());
        last.erase(it);
    }

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return {};
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    const time_t when = entry_time();
    QList<QByteArray> names;  // alive until zip_close
    bool failed = false;
    for (qsizetype i : order) {
        const ZipEntry& entry = entries[i];
        zip_source_t* data = nullptr;
        const bool copied = entry.copy_index >= 0;
        if (copied) {
            if (!source || !source->handle()) {
                failed = true;
                break;
            }
            data = zip_source_zip(archive, source->handle(), zip_uint64_t(entry.copy_index), ZIP_FL_COMPRESSED, 0,
                                  -1);
        } else {
            data = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        }
        if (!data) {
            failed = true;
            break;
        }
        names.append(entry.name.toUtf8());
        const zip_int64_t index = zip_file_add(archive, names.last().constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            failed = true;
            break;
        }
        const bool stored = i == mimetype;
        if ((!copied && zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                                 stored ? 0 : 6) != 0) ||
            zip_file_set_mtime(archive, zip_uint64_t(index), when, 0) != 0) {
            failed = true;
            break;
        }
    }
    if (failed) {
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray bytes = source_bytes(buffer);
    zip_source_free(buffer);
    return bytes;
}

}  // namespace richtext
