// What the self-test expects of the plug-in folder and the report it writes.
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

#include "app/shell/selftest/self_test.h"
#include "shipped_plugins.h"

namespace zun_app::self_test {

QStringList expected_native_plugins() {
    return QString::fromLatin1(kShippedAbiPlugins).split(u';', Qt::SkipEmptyParts);
}

QStringList missing_plugins(const QStringList& expected, const QStringList& plugin_paths) {
    QStringList loaded;
    loaded.reserve(plugin_paths.size());
    for (const QString& path : plugin_paths) loaded << QFileInfo(path).completeBaseName();
    QStringList missing;
    for (const QString& name : expected) {
        if (!loaded.contains(name, Qt::CaseInsensitive)) missing << name;
    }
    return missing;
}

QJsonObject make_report(const QString& version, const QList<Check>& checks) {
    QJsonArray list;
    for (const Check& check : checks) {
        const QString status = check.status == 0   ? QStringLiteral("ok")
                               : check.status == 2 ? QStringLiteral("skipped")
                                                   : QStringLiteral("fail");
        list.append(QJsonObject{{"name", check.name}, {"status", status}, {"detail", check.detail}});
    }
    const bool ok = !checks.isEmpty() &&
                    std::none_of(checks.begin(), checks.end(), [](const Check& check) { return check.status == 1; });
    return QJsonObject{{"checks", list}, {"ok", ok}, {"version", version}};
}

}  // namespace zun_app::self_test
