// The file table service's files: writing a root's table, the table of a
// root that was let go, removing the table and index of a folder taken out
// of a project, and the free folders' tables in the application's data
// folder (owner-only, swept after 30 days unused).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/projects/services/file_table_service.h"
#include "app/projects/services/native_path.h"
#include "app/projects/services/zun_gitignore.h"
#include "editor/io/log.h"
#include "editor/recovery/recovery_record.h"
#include "editor/workspace/index/index_folder_clean.h"
#include "editor/workspace/table/file_table_file.h"

namespace zun_app {
namespace {

constexpr std::string_view kTableFilePattern = ".zunftab";  // "*.zunftab*"
constexpr mode_t kPrivateFileMode = 0600;

void log_warning(const std::string& message) { editor::log_line(editor::LogLevel::Warn, "projects", message); }

std::string shown(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Calls `visit(folder_fd, name, status)` for every entry of the free tables
// folder that matches "*.zunftab*" and is not a folder; links are not
// followed.
template <class Visit>
void for_each_free_table(Visit visit) {
    const int fd = ::open(QFile::encodeName(FileTableService::free_tables_dir()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::pair<std::string, struct stat>> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.find(kTableFilePattern) == std::string_view::npos) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        entries.emplace_back(std::string(name), st);
    }
    for (const auto& [name, st] : entries) visit(::dirfd(dir), name.c_str(), st);
    ::closedir(dir);
}

// The ".zun" folder of a project root: made when it is missing, but only
// inside a project folder that still exists.
bool make_zun_folder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    return QFileInfo(QFileInfo(folder).path()).isDir() && QDir().mkdir(folder);
}

// A free table lists the file names of a user's folder: owner-only.
void keep_private(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != kPrivateFileMode) {
        ::fchmod(fd, kPrivateFileMode);
    }
    ::close(fd);
}

}  // namespace

std::optional<editor::FileTable> FileTableService::read_stored_table(const Root& root, uint64_t stamp) {
    const QString file = table_file_for(root);
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const QByteArray key = table_key_for(root).toUtf8();
    return editor::load_file_table(native_path(file), std::string_view(key.constData(), static_cast<size_t>(key.size())),
                                   stamp, native_path(root.folder));
}

// A table in use counts as used for the sweep of free tables.
void FileTableService::touch_table_file(const QString& path) {
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, AT_SYMLINK_NOFOLLOW);
}

bool FileTableService::write_table(const Root& root, const editor::FileTable& table, uint64_t stamp) {
    const QString file = table_file_for(root);
    const QString folder = QFileInfo(file).path();
    const bool free = root.project_file.isEmpty();
    if (free) {
        std::string error;
        if (!editor::recovery::prepare_folder(native_path(folder), &error)) {
            log_warning("the file tables folder cannot be used: " + error);
            return false;
        }
    } else if (!make_zun_folder(folder) || !zun_app::ensure_zun_gitignore(folder)) {
        return false;
    }
    const QByteArray key = table_key_for(root).toUtf8();
    if (!editor::save_file_table(table, std::string_view(key.constData(), static_cast<size_t>(key.size())), stamp,
                                 native_path(file))) {
        log_warning("the file table of " + shown(root.folder) + " could not be written to " + shown(file));
        return false;
    }
    if (free) {
        keep_private(file);
        sweep_free_tables(QDateTime::currentDateTime());
    }
    return true;
}

bool FileTableService::save_table(const Root& root, const editor::FileTable& table, uint64_t stamp) {
    if (seams_.save_table) return seams_.save_table(root, table, stamp);
    return write_table(root, table, stamp);
}

bool FileTableService::save_owed(const Released& released) {
    if (!released.table) return false;
    const QString file = table_file_for(released.root);
    // A deleted project folder is not brought back.
    if (!released.root.project_file.isEmpty() && !QFileInfo(QFileInfo(file).path()).isDir()) return false;
    if (!released.merge_into_stored) return save_table(released.root, *released.table, released.stamp);
    std::optional<editor::FileTable> stored = read_stored_table(released.root, released.stamp);
    if (!stored) return false;
    const auto into = std::make_shared<const editor::FileTable>(std::move(*stored));
    if (carry_verdicts({released.table, released.overlay}, {into, nullptr}) == 0) return true;
    return save_table(released.root, *into, released.stamp);
}

void FileTableService::remove_forgotten(const QString& path) {
    if (path.endsWith(QLatin1String(".zuncidx"))) {
        std::function<void(const QString&)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = forget_index_hook_;
        }
        if (hook) {
            hook(path);
        } else {
            remove_index_folder(path);
        }
        return;
    }
    ::unlink(QFile::encodeName(path).constData());
}

void FileTableService::sweep_free_tables(const QDateTime& now) {
    const int64_t cutoff_ns = now.addDays(-30).toMSecsSinceEpoch() * 1'000'000;
    for_each_free_table([&](int fd, const char* name, const struct stat& st) {
        const int64_t mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        if (mtime_ns < cutoff_ns) ::unlinkat(fd, name, 0);
    });
}

qint64 FileTableService::free_tables_size() {
    qint64 total = 0;
    for_each_free_table([&](int, const char*, const struct stat& st) { total += st.st_size; });
    return total;
}

void FileTableService::clear_free_tables() {
    for_each_free_table([](int fd, const char* name, const struct stat&) { ::unlinkat(fd, name, 0); });
}

bool FileTableService::remove_index_folder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(native.constData()) == 0 || errno == ENOENT;
    std::string error;
    if (!editor::cidx::clean_index_folder(native_path(path), [](std::string_view) { return true; }, error)) {
        log_warning("the index folder " + shown(path) + " was left as it is: " + error);
        return false;
    }
    if (::rmdir(native.constData()) != 0 && errno != ENOENT) {
        log_warning("the index folder " + shown(path) + " was left: " + std::strerror(errno));
        return false;
    }
    return true;
}

bool FileTableService::ensure_zun_gitignore(const QString& zun_folder) { return zun_app::ensure_zun_gitignore(zun_folder); }

}  // namespace zun_app
