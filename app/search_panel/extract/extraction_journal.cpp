#include "app/search_panel/extract/extraction_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/file_time.h"
#include "editor/io/log.h"
#include "editor/io/mapping_guard.h"

namespace zun_app {
namespace {

constexpr std::string_view kArea = "ExtractionJournal";
constexpr char kJournalSuffix[] = ".journal";
constexpr char kQuarantineName[] = "quarantine";
constexpr char kLockName[] = "lock";
constexpr char kQuarantineHead[] = "zun-extraction-quarantine 1";

// One record of a journal file: a header, then the path's bytes.
struct SlotHeader {
    uint32_t state;     // kBusy while a plug-in reads the document, else 0
    uint32_t path_len;  // bytes of path after the header
    uint64_t size;
    uint64_t mtime;     // nanoseconds since the Unix epoch, as stored in FileIdentity
    uint64_t reserved;
};
static_assert(sizeof(SlotHeader) == 32);
constexpr uint32_t kBusy = 0x4A52585A;  // "ZXRJ"
constexpr size_t kMaxPath = 4096;       // PATH_MAX: no longer path can be opened by name
constexpr size_t kSlotBytes = sizeof(SlotHeader) + kMaxPath;
// Records of a journal. A document is recorded only while a plug-in holds
// its turn for it, so there are never more in use than rich plug-ins.
constexpr size_t kSlots = 64;
constexpr size_t kJournalBytes = kSlots * kSlotBytes;
// A dead journal is read up to this many records.
constexpr size_t kMaxSlotsRead = 1024;
// The quarantine file is small (kQuarantineCapacity lines); anything larger
// is not ours.
constexpr off_t kMaxQuarantineBytes = 1 << 20;

void warn(const std::string& message) { editor::log_line(editor::LogLevel::Warn, kArea, message); }

std::string errno_text(int error) { return std::strerror(error); }

// A file or folder this user owns and nobody else may write to.
bool private_enough(const struct ::stat& st) { return st.st_uid == ::geteuid() && (st.st_mode & 022) == 0; }

// Makes `folder` (0700, parents as needed) and checks that it is a folder of
// this user's that others cannot write to.
bool prepare_folder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        warn("cannot create " + folder + ": " + errno_text(errno) + "; rich documents are read without a journal");
        return false;
    }
    struct ::stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !private_enough(st)) {
        warn(folder + " is not a private folder of this user; rich documents are read without a journal");
        return false;
    }
    return true;
}

int open_private(const std::string& path, int flags, mode_t mode = 0600) {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
}

// Reads at most `cap` bytes of an open regular file.
bool read_all(int fd, off_t cap, std::string& out) {
    out.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buffer, static_cast<size_t>(got));
        if (static_cast<off_t>(out.size()) > cap) return false;
    }
}

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The documents a dead journal names as being read.
std::vector<editor::FileIdentity> busy_records(const std::string& bytes) {
    std::vector<editor::FileIdentity> found;
    const size_t records = std::min(kMaxSlotsRead, (bytes.size() + kSlotBytes - 1) / kSlotBytes);
    for (size_t i = 0; i < records; ++i) {
        const size_t at = i * kSlotBytes;
        if (bytes.size() - at < sizeof(SlotHeader)) break;
        SlotHeader header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        if (header.state != kBusy || header.path_len == 0 || header.path_len > kMaxPath) continue;
        if (bytes.size() - at - sizeof header < header.path_len) continue;
        found.push_back({bytes.substr(at + sizeof header, header.path_len), header.size, header.mtime});
    }
    return found;
}

// One line per entry: strikes, time of the last crash (ms), size, time,
// and the path's bytes percent-encoded (paths may hold any byte but NUL).
QByteArray quarantine_text(const std::vector<editor::QuarantineEntry>& entries) {
    QByteArray text = QByteArray(kQuarantineHead) + '\n';
    for (const editor::QuarantineEntry& entry : entries) {
        const QByteArray path = QByteArray::fromStdString(entry.identity.path);
        text += QByteArray::number(entry.strikes) + ' ' + QByteArray::number(entry.when) + ' ' +
                QByteArray::number(entry.identity.size) + ' ' + QByteArray::number(entry.identity.mtime) + ' ' +
                path.toPercentEncoding("/") + '\n';
    }
    return text;
}

std::vector<editor::FileIdentity> records_in(int fd) {
    std::string bytes;
    read_all(fd, static_cast<off_t>(kMaxSlotsRead * kSlotBytes), bytes);
    return busy_records(bytes);
}

std::vector<editor::QuarantineEntry> parse_quarantine(const std::string& bytes) {
    std::vector<editor::QuarantineEntry> entries;
    const QList<QByteArray> lines = QByteArray::fromStdString(bytes).split('\n');
    if (lines.isEmpty() || lines.first() != kQuarantineHead) return entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != 5 || fields[4].isEmpty()) continue;
        bool ok[4] = {};
        editor::QuarantineEntry entry;
        entry.strikes = fields[0].toUInt(&ok[0]);
        entry.when = fields[1].toLongLong(&ok[1]);
        entry.identity.size = fields[2].toULongLong(&ok[2]);
        entry.identity.mtime = fields[3].toULongLong(&ok[3]);
        entry.identity.path = QByteArray::fromPercentEncoding(fields[4]).toStdString();
        if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && entry.strikes > 0 &&
            entry.identity.path.find('\0') == std::string::npos) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::vector<editor::QuarantineEntry> load_quarantine(const std::string& path) {
    const int fd = open_private(path, O_RDONLY);
    if (fd < 0) {
        if (errno != ENOENT) warn("cannot open " + path + ": " + errno_text(errno));
        return {};
    }
    std::vector<editor::QuarantineEntry> entries;
    struct ::stat st {};
    std::string bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !private_enough(st)) {
        warn(path + " is not a private file of this user; passed over");
    } else if (!read_all(fd, kMaxQuarantineBytes, bytes)) {
        warn("cannot read " + path);
    } else {
        entries = parse_quarantine(bytes);
    }
    ::close(fd);
    return entries;
}

void store_quarantine(const std::string& path, const std::vector<editor::QuarantineEntry>& entries) {
    if (entries.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) warn("cannot remove " + path + ": " + errno_text(errno));
        return;
    }
    const QByteArray text = quarantine_text(entries);
    editor::AtomicFileWriter writer;
    editor::AtomicFileWriter::Options options;
    options.new_file_mode = 0600;
    if (!writer.open(path, options) || !writer.write(std::string_view(text.constData(), size_t(text.size()))) ||
        !writer.commit()) {
        warn("cannot write " + path + ": " + writer.failure_message());
    }
}

// Holds the folder's lock file with flock while it lives.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open_private(folder + '/' + kLockName, O_RDWR | O_CREAT);
        if (fd_ < 0) return;
        struct ::stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || !private_enough(st)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool has_suffix(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

ExtractionJournal& ExtractionJournal::instance() {
    // Never destroyed: search and index threads may still extract while the
    // process ends. The journal file it leaves holds no busy record then,
    // and the next start removes it.
    static ExtractionJournal* journal = [] {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        return new ExtractionJournal(data.isEmpty() ? QString() : data + QStringLiteral("/extraction"));
    }();
    return *journal;
}

ExtractionJournal::ExtractionJournal(const QString& folder) {
    if (folder.isEmpty()) return;
    const std::string native = QFile::encodeName(folder).toStdString();
    if (!prepare_folder(native)) return;
    const FolderLock lock(native);
    if (!lock.held()) {
        warn("cannot lock " + native + '/' + kLockName + "; rich documents are read without a journal");
        return;
    }
    take_over(native);
    open_own(native);
}

ExtractionJournal::~ExtractionJournal() {
    if (fd_ < 0) return;
    ::munmap(records_, kJournalBytes);
    ::unlink(file_.c_str());
    ::close(fd_);
}

void ExtractionJournal::take_over(const std::string& folder) {
    const std::string quarantine_path = folder + '/' + kQuarantineName;
    std::vector<editor::QuarantineEntry> entries = load_quarantine(quarantine_path);
    const std::vector<editor::QuarantineEntry> before = entries;

    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string_view name = item->d_name;
            if (!has_suffix(name, kJournalSuffix)) continue;
            const std::string path = folder + '/' + std::string(name);
            const int fd = open_private(path, O_RDONLY);
            if (fd < 0) continue;
            struct ::stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !private_enough(st)) {
                warn(path + " is not a private file of this user; passed over");
                ::close(fd);
                continue;
            }
            // A live process holds its journal locked.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            for (const editor::FileIdentity& document : records_in(fd)) {
                warn("a process ended while a plug-in read " + document.path +
                     "; it is not read for search again until it changes");
                editor::record_crash(entries, document, now_ms());
            }
            ::unlink(path.c_str());
            ::close(fd);
        }
        ::closedir(dir);
    }

    // A document that changed since its crash is read again.
    std::erase_if(entries, [](const editor::QuarantineEntry& entry) {
        const std::optional<editor::FileIdentity> now = identity_of(entry.identity.path);
        return !now || !(*now == entry.identity);
    });
    if (entries != before) store_quarantine(quarantine_path, entries);
    quarantine_ = std::move(entries);
}

void ExtractionJournal::open_own(const std::string& folder) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint64_t number = 0;
        if (::getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) number = now_ms();
        char name[64];
        std::snprintf(name, sizeof name, "%ld-%016llx%s", static_cast<long>(::getpid()),
                      static_cast<unsigned long long>(number), kJournalSuffix);
        const std::string path = folder + '/' + name;
        const int fd = open_private(path, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        // Blocks allocated now, so that a store into the mapping never needs
        // space the disk may no longer have.
        const int allocated = ::posix_fallocate(fd, 0, static_cast<off_t>(kJournalBytes));
        void* mapped = allocated == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                           ? ::mmap(nullptr, kJournalBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        if (mapped == MAP_FAILED) {
            errno = allocated != 0 ? allocated : errno;
            warn("cannot prepare " + path + ": " + errno_text(errno) + "; rich documents are read without a journal");
            ::unlink(path.c_str());
            ::close(fd);
            return;
        }
        fd_ = fd;
        records_ = static_cast<char*>(mapped);
        file_ = path;
        slots_in_use_.assign(kSlots, false);
        return;
    }
    warn("cannot create a journal in " + folder + ": " + errno_text(errno) +
         "; rich documents are read without a journal");
}

std::optional<editor::FileIdentity> ExtractionJournal::identity_of(const std::string& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return editor::FileIdentity{path, static_cast<uint64_t>(st.st_size),
                                static_cast<uint64_t>(editor::mtime_ns_of(st))};
}

std::vector<editor::FileIdentity> ExtractionJournal::recorded(const std::string& journal_file) {
    const int fd = open_private(journal_file, O_RDONLY);
    if (fd < 0) return {};
    std::vector<editor::FileIdentity> records = records_in(fd);
    ::close(fd);
    return records;
}

bool ExtractionJournal::keeps_out(const editor::FileIdentity& document) {
    if (quarantine_.empty() || !editor::is_quarantined(quarantine_, document)) return false;
    kept_out_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

ExtractionJournal::Entry ExtractionJournal::begin(const editor::FileIdentity& document) {
    if (records_ == nullptr || broken_.load(std::memory_order_relaxed) || document.path.empty() ||
        document.path.size() > kMaxPath) {
        return {};
    }
    size_t slot = 0;
    {
        const std::lock_guard<std::mutex> lock(slots_mutex_);
        const auto free = std::find(slots_in_use_.begin(), slots_in_use_.end(), false);
        if (free == slots_in_use_.end()) {
            if (!full_reported_.exchange(true)) warn("every record of " + file_ + " is in use; one document unrecorded");
            return {};
        }
        *free = true;
        slot = static_cast<size_t>(free - slots_in_use_.begin());
    }
    char* record = records_ + slot * kSlotBytes;
    const SlotHeader header{0, static_cast<uint32_t>(document.path.size()), document.size, document.mtime, 0};
    const std::string& path = document.path;
    // The record is complete before its state says busy.
    const bool written = editor::run_guarded([&] {
        std::memcpy(record + sizeof header, path.data(), path.size());
        std::memcpy(record, &header, sizeof header);
        __atomic_store_n(reinterpret_cast<uint32_t*>(record), kBusy, __ATOMIC_RELEASE);
    });
    if (!written && !broken_.exchange(true)) warn("cannot write " + file_ + "; rich documents are read without a journal");
    return Entry(this, slot);
}

void ExtractionJournal::end(size_t slot) {
    char* record = records_ + slot * kSlotBytes;
    const bool written =
        editor::run_guarded([&] { __atomic_store_n(reinterpret_cast<uint32_t*>(record), 0u, __ATOMIC_RELEASE); });
    if (!written && !broken_.exchange(true)) warn("cannot write " + file_ + "; rich documents are read without a journal");
    const std::lock_guard<std::mutex> lock(slots_mutex_);
    slots_in_use_[slot] = false;
}

ExtractionJournal::Entry::~Entry() { clear(); }

ExtractionJournal::Entry::Entry(Entry&& other) noexcept
    : journal_(std::exchange(other.journal_, nullptr)), slot_(other.slot_) {}

ExtractionJournal::Entry& ExtractionJournal::Entry::operator=(Entry&& other) noexcept {
    if (this != &other) {
        clear();
        journal_ = std::exchange(other.journal_, nullptr);
        slot_ = other.slot_;
    }
    return *this;
}

void ExtractionJournal::Entry::clear() {
    if (journal_ != nullptr) std::exchange(journal_, nullptr)->end(slot_);
}

}  // namespace zun_app
