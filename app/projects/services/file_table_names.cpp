// Where a root's stored files live and what they are called. A project's
// tables are named by keys relative to the project folder, so a project
// moved as a whole finds them again; a free folder's by its absolute path.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/projects/services/file_table_service.h"
#include "editor/io/fnv1a64.h"

namespace zun_app {
namespace {

// The published FNV-1a-64 offset basis (the engine's own checksum uses
// another one).
constexpr uint64_t kStandardFnvBasis = 0xcbf29ce484222325ull;

// The project's ".zun" folder, which holds the project file.
QString zun_folder_of(const FileTableService::Root& root) { return QFileInfo(root.project_file).path(); }

QString stored_name(const FileTableService::Root& root, const char* suffix) {
    return FileTableService::hash_hex(FileTableService::table_key_for(root)) + QLatin1String(suffix);
}

}  // namespace

QString FileTableService::table_key_for(const Root& root) {
    if (root.project_file.isEmpty()) return QDir::cleanPath(root.folder);
    const QString project_folder = QFileInfo(zun_folder_of(root)).path();
    return QDir::cleanPath(QDir(project_folder).relativeFilePath(root.folder));
}

QString FileTableService::hash_hex(const QString& key) {
    const QByteArray bytes = key.toUtf8();
    const uint64_t hash =
        editor::fnv1a64_extend(kStandardFnvBasis, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString FileTableService::free_tables_dir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/file-tables");
}

QString FileTableService::table_file_for(const Root& root) {
    const QString folder = root.project_file.isEmpty() ? free_tables_dir() : zun_folder_of(root);
    return folder + QLatin1Char('/') + stored_name(root, ".zunftab");
}

QString FileTableService::index_dir_for(const Root& root) {
    if (root.project_file.isEmpty()) return {};
    return zun_folder_of(root) + QLatin1Char('/') + stored_name(root, ".zuncidx");
}

}  // namespace zun_app
