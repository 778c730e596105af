#include "editor/recovery/recovery_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/fnv1a64.h"
#include "editor/io/little_endian.h"
#include "editor/io/log.h"
#include "editor/io/mapped_file.h"
#include "editor/io/mapping_guard.h"

namespace editor::recovery {

namespace {

constexpr mode_t kRecordMode = 0600;
constexpr mode_t kFolderMode = 0700;

void put_string(std::string& out, std::string_view bytes) {
    append_le<uint64_t>(out, bytes.size());
    out += bytes;
}

// Where a string lies in the record's bytes.
struct Span {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// The record's fields as found in the bytes, without copying any of them:
// scanning touches the bytes with plain reads only, so that it can run under
// the mapping guard (no object with a destructor lives while it reads).
struct Layout {
    Span kind, path, title, encoding, payload;
    bool has_base = false;
    uint64_t base_size = 0;
    int64_t base_mtime = 0;
    uint64_t base_hash = 0;
    uint8_t eol = 0;
};

// Reads fields in file order, each checked against the bytes left.
struct Reader {
    const char* data;
    uint64_t size;
    uint64_t pos = 0;

    uint64_t left() const { return size - pos; }

    template <class T>
    bool get(T& value) {
        if (left() < sizeof(T)) return false;
        value = load_le<T>(data + pos);
        pos += sizeof(T);
        return true;
    }
    bool get_string(Span& span) {
        uint64_t count = 0;
        if (!get(count) || left() < count) return false;
        span = Span{pos, count};
        pos += count;
        return true;
    }
};

uint32_t scan(const char* data, uint64_t size, Layout& out) {
    const uint64_t magic = kRecordMagic.size();
    if (size == 0) return kReadTruncated;
    if (size < magic) {
        // A file cut inside the magic is a truncated record; anything else is not one.
        return std::memcmp(data, kRecordMagic.data(), static_cast<size_t>(size)) == 0 ? kReadTruncated
                                                                                       : kReadNotARecord;
    }
    if (std::memcmp(data, kRecordMagic.data(), magic) != 0) return kReadNotARecord;
    Reader r{data, size, magic};
    uint32_t version = 0;
    if (!r.get(version)) return kReadTruncated;
    if (version == 0) return kReadNotARecord;
    if (version != kRecordVersion) return kReadUnsupportedVersion;

    if (!r.get_string(out.kind)) return kReadTruncated;
    uint8_t present = 0;
    if (!r.get(present)) return kReadTruncated;
    if (present > 1) return kReadCorrupt;
    out.has_base = present == 1;
    if (out.has_base && (!r.get(out.base_size) || !r.get(out.base_mtime) || !r.get(out.base_hash))) {
        return kReadTruncated;
    }
    if (!r.get_string(out.path) || !r.get_string(out.title) || !r.get_string(out.encoding)) return kReadTruncated;
    if (!r.get(out.eol)) return kReadTruncated;
    if (!r.get_string(out.payload)) return kReadTruncated;
    const uint64_t checked = r.pos;
    uint64_t trailer = 0;
    if (!r.get(trailer)) return kReadTruncated;
    if (r.left() != 0) return kReadCorrupt;
    if (fnv1a64(std::string_view(data, static_cast<size_t>(checked))) != trailer) return kReadCorrupt;
    return kReadOk;
}

// The strings of a scanned record, sized outside the guard and filled by
// `copy` (which runs the byte copies, guarded or not).
template <class Copy>
bool materialize(const char* data, const Layout& layout, Record& record, Copy&& copy) {
    const std::pair<std::string*, Span> fields[] = {
        {&record.kind, layout.kind},         {&record.path, layout.path},     {&record.title, layout.title},
        {&record.encoding, layout.encoding}, {&record.payload, layout.payload},
    };
    for (const auto& [field, span] : fields) field->resize(static_cast<size_t>(span.size));
    if (!copy([&] {
            for (const auto& [field, span] : fields) {
                std::memcpy(field->data(), data + span.offset, static_cast<size_t>(span.size));
            }
        })) {
        return false;
    }
    if (layout.has_base) {
        record.base = Fingerprint{layout.base_size, layout.base_mtime, layout.base_hash};
    }
    record.eol = layout.eol;
    return true;
}

std::string describe(const std::filesystem::path& path) { return path.string(); }

}  // namespace

std::string serialize(const Record& record) {
    std::string out;
    out.reserve(kRecordMagic.size() + 4 + 8 * 7 + 2 + 24 + record.kind.size() + record.path.size() +
                record.title.size() + record.encoding.size() + record.payload.size());
    out += kRecordMagic;
    append_le<uint32_t>(out, kRecordVersion);
    put_string(out, record.kind);
    out.push_back(record.base ? 1 : 0);
    if (record.base) {
        append_le<uint64_t>(out, record.base->size);
        append_le<int64_t>(out, record.base->mtime_ms);
        append_le<uint64_t>(out, record.base->hash);
    }
    put_string(out, record.path);
    put_string(out, record.title);
    put_string(out, record.encoding);
    out.push_back(static_cast<char>(record.eol));
    put_string(out, record.payload);
    append_le<uint64_t>(out, fnv1a64(out));
    return out;
}

ReadResult parse(std::string_view bytes) {
    ReadResult result;
    Layout layout;
    result.status = scan(bytes.data(), bytes.size(), layout);
    if (result.status == kReadOk) {
        materialize(bytes.data(), layout, result.record, [](auto&& run) {
            run();
            return true;
        });
    }
    return result;
}

bool write(const std::filesystem::path& destination, const Record& record, std::string* error) {
    const std::string bytes = serialize(record);

    // The writer keeps an existing file's mode; a record left readable by
    // others (by an older version) is made private before it is replaced.
    struct stat st {};
    if (::stat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0077) != 0) {
        ::chmod(destination.c_str(), kRecordMode);
    }

    AtomicFileWriter writer;
    AtomicFileWriter::Options options;
    options.new_file_mode = kRecordMode;
    if (writer.open(destination, options) && writer.write(bytes) && writer.commit()) return true;
    if (error) *error = writer.failure_message();
    writer.abort();
    return false;
}

ReadResult read(const std::filesystem::path& path) {
    ReadResult result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? kReadMissing : kReadUnreadable;
        return result;
    }
    result.status = kReadUnreadable;
    if (!S_ISREG(st.st_mode)) return result;
    if (st.st_uid != ::geteuid()) {
        log_line(LogLevel::Warn, "recovery",
                 describe(path) + " is ignored: it belongs to user " + std::to_string(st.st_uid) + ", not this user");
        return result;
    }
    if ((st.st_mode & 0022) != 0) {
        log_line(LogLevel::Warn, "recovery", describe(path) + " is ignored: other users can write to it");
        return result;
    }

    std::optional<MappedFile> mapping;
    try {
        mapping = MappedFile::open(path);
    } catch (...) {
        return result;
    }
    if (!mapping) return result;

    const char* data = mapping->data();
    const uint64_t size = mapping->size();
    Layout layout;
    uint32_t status = kReadUnreadable;
    // A record cut short underneath the mapping reads as unreadable.
    if (!run_guarded([&] { status = scan(data, size, layout); })) return result;
    result.status = status;
    if (status != kReadOk) return result;
    if (!materialize(data, layout, result.record, [](auto&& run) { return run_guarded(run); })) {
        result.record = Record{};
        result.status = kReadUnreadable;
    }
    return result;
}

bool prepare_folder(const std::filesystem::path& folder, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = describe(folder) + ": " + reason;
        return false;
    };
    std::error_code ec;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("not a folder");
    if (st.st_uid != ::geteuid()) return fail("it belongs to another user");
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), kFolderMode) != 0) return fail(std::strerror(errno));
    return true;
}

}  // namespace editor::recovery
