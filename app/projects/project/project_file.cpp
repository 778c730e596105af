#include "app/projects/project/project_file.h"

#include <QStringList>

namespace zun_app::project {

bool is_project_file(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    const qsizetype n = parts.size();
    if (n < 2) return false;
    if (parts[n - 1] != QLatin1String(".zunproject") || parts[n - 2] != QLatin1String(".zun")) return false;
    return n < 3 || parts[n - 3] != QLatin1String(".zun");
}

LoadResult load(const QString&) { return {}; }

Result result_of(const LoadResult& loaded) {
    Result result;
    result.error = loaded.status;
    if (loaded.status == LoadResult::Loaded) result.overrides = unsaved_overrides_of(loaded.contents);
    return result;
}

}  // namespace zun_app::project
