#include "app/projects/defender/defender_paths.h"

#include <QDir>

namespace zun_app::defender {

QString comparable(const QString& path) {
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    result = QDir::cleanPath(result);
    while (result.size() >= 2 && result.endsWith(QLatin1Char('/'))) result.chop(1);
    return result;
}

bool is_covered(const QString& folder, const QStringList& exclusions) {
    if (folder.isEmpty()) return false;
    const QString target = comparable(folder);
    for (const QString& exclusion : exclusions) {
        if (exclusion.isEmpty() || exclusion.contains(QLatin1Char('*')) || exclusion.contains(QLatin1Char('?')) ||
            exclusion.contains(QLatin1Char('%')))
            continue;
        const QString form = comparable(exclusion);
        if (target.compare(form, Qt::CaseInsensitive) == 0) return true;
        const QString prefix = form.endsWith(QLatin1Char('/')) ? form : form + QLatin1Char('/');
        if (target.startsWith(prefix, Qt::CaseInsensitive)) return true;
    }
    return false;
}

QStringList uncovered(const QStringList& folders, const QStringList& exclusions) {
    QStringList result;
    for (const QString& folder : folders)
        if (!is_covered(folder, exclusions)) result.append(folder);
    return result;
}

bool is_too_broad(const QString& folder, const QString& home) {
    const QString form = comparable(folder);
    if (form.size() == 2 && form.at(1) == QLatin1Char(':')) return true;
    if (!home.isEmpty()) return is_covered(home, QStringList{folder});
    return false;
}

}  // namespace zun_app::defender
