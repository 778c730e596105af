#include "app/settings_themes/settings/settings_store.h"

#include <QSettings>

#include <optional>

#include "app/settings_themes/settings/settings_catalogue.h"
#include "app/settings_themes/settings/settings_sync.h"

namespace zun_app {

namespace {

// `from` converted to the type of `like`, or nothing when Qt cannot convert.
std::optional<QVariant> converted_like(const QVariant& from, const QVariant& like) {
    QVariant copy = from;
    if (!copy.convert(like.metaType())) return std::nullopt;
    return copy;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() : defaults_(settings::default_settings()) {}

QVariant SettingsStore::value(const QString& key) const {
    QSettings settings;
    if (settings.contains(key)) return settings.value(key);
    return defaults_.value(key);
}

bool SettingsStore::same_value(const QVariant& current, const QVariant& next) {
    if (current.metaType() == next.metaType()) return current == next;
    if (!current.isValid() || !next.isValid()) return false;
    // Converting one way only would let a lossy conversion hide a change
    // (1.5 converts to the integer 2), so both directions must agree.
    const std::optional<QVariant> forward = converted_like(current, next);
    if (!forward || *forward != next) return false;
    const std::optional<QVariant> backward = converted_like(next, current);
    return backward && *backward == current;
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    if (same_value(this->value(key), value)) return;
    {
        QSettings settings;
        settings.setValue(key, value);
        flush_settings(settings, key);
    }
    emit changed(key);
}

void SettingsStore::reset_key(const QString& key) {
    {
        QSettings settings;
        if (!settings.contains(key)) return;
        settings.remove(key);
        flush_settings(settings, key);
    }
    emit changed(key);
}

}  // namespace zun_app
