#include "app/projects/services/file_table_service.h"

namespace zun_app {

FileTableService& FileTableService::instance() {
    static FileTableService service;
    return service;
}

void FileTableService::release(const QObject*) {}
void FileTableService::shutdown() {}

}  // namespace zun_app
