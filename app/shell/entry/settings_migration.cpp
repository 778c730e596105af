#include "app/shell/entry/settings_migration.h"

namespace zun_app::entry {

const QStringList& own_key_prefixes() {
    static const QStringList prefixes = {
        QStringLiteral("settings/"), QStringLiteral("session/"), QStringLiteral("recent/"),
        QStringLiteral("workspace/"), QStringLiteral("window/"),
    };
    return prefixes;
}

namespace {

bool wanted(const QString& key, const QStringList& prefixes) {
    if (prefixes.isEmpty()) return true;
    for (const QString& prefix : prefixes) {
        if (key.startsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

bool copy_store(QSettings& from, QSettings& to, const QStringList& prefixes, bool clear_source) {
    bool copied = false;
    for (const QString& key : from.allKeys()) {
        if (!wanted(key, prefixes)) continue;
        to.setValue(key, from.value(key));
        copied = true;
    }
    if (!copied) return false;
    to.sync();
    if (clear_source) {
        from.clear();
        from.sync();
    }
    return true;
}

void migrate_settings(QSettings& current, QSettings& legacy, QSettings& fallback) {
    if (!current.allKeys().isEmpty()) return;
    if (copy_store(legacy, current, {}, true)) return;
    copy_store(fallback, current, own_key_prefixes(), false);
}

void migrate_default_settings() {
    QSettings current;
    QSettings legacy(QStringLiteral("Pellor"), QStringLiteral("mirelo"));
    QSettings fallback(QStringLiteral("editor"), QStringLiteral("editor"));
    migrate_settings(current, legacy, fallback);
}

}  // namespace zun_app::entry
