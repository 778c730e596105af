// Interim stand-in (replaced by the recovery work): see project_paths.h.
#include "app/projects/project/project_paths.h"

#include <QDir>

namespace zun_app {

bool same_path(const QString& a, const QString& b) {
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

}  // namespace zun_app
