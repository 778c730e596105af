// Interim stand-in (replaced by the recovery work's path helpers): see project_paths.h.
#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFileInfo>

namespace zun_app::project {

QString folder_of(const QString& project_file) {
    return QDir::cleanPath(QFileInfo(QFileInfo(project_file).absolutePath()).absolutePath());
}

QString default_name(const QString& project_file) {
    const QString folder = folder_of(project_file);
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

}  // namespace zun_app::project
