#include "app/projects/services/file_table_service.h"

#include "app/projects/services/zun_gitignore.h"

namespace zun_app {

FileTableService& FileTableService::instance() {
    static FileTableService service;
    return service;
}

void FileTableService::release(const QObject*) {}
void FileTableService::shutdown() {}

bool FileTableService::ensure_zun_gitignore(const QString& zun_folder) { return zun_app::ensure_zun_gitignore(zun_folder); }

}  // namespace zun_app
