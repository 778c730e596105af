#include "app/settings_themes/settings/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// The folder the settings files of this program go to now. Asked of an INI
// store that nothing writes, so that asking never writes the store's own
// pending changes.
QString settings_folder() {
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                          QCoreApplication::applicationName());
    return QFileInfo(probe.fileName()).path();
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() : defaults_(settings::default_settings()) {
    sync_timer_.setSingleShot(true);
    sync_timer_.setInterval(kSyncDelayMs);
    connect(&sync_timer_, &QTimer::timeout, this, &SettingsStore::flush);
}

SettingsStore::~SettingsStore() { flush(); }

QSettings& SettingsStore::settings() {
    if (settings_ != nullptr && QFileInfo(settings_->fileName()).path() == settings_folder()) {
        // Read again when the file changed on disk and nothing is pending;
        // looked at once per kRereadMs (every QSettings of this process
        // sees the others' changes at once, so only another program's write
        // waits that long), not at every read: a new text tab reads dozens
        // of keys.
        if (pending_keys_.isEmpty() && (!reread_.isValid() || reread_.elapsed() >= kRereadMs)) {
            settings_->sync();
            reread_.start();
        }
        return *settings_;
    }
    if (settings_ != nullptr && !pending_keys_.isEmpty()) {
        // The changes go to the folder they were made in, unless that folder's
        // parent is gone with it (a test's profile): nothing would read them.
        if (QFileInfo(QFileInfo(settings_->fileName()).path()).dir().exists()) {
            flush();
        } else {
            pending_keys_.clear();
        }
    }
    sync_timer_.stop();
    settings_ = std::make_unique<QSettings>();
    reread_.start();
    return *settings_;
}

QVariant SettingsStore::value(const QString& key) const {
    // A read may move the store's own QSettings to the settings' new folder.
    const QSettings& store = const_cast<SettingsStore*>(this)->settings();
    if (store.contains(key)) return store.value(key);
    return defaults_.value(key);
}

void SettingsStore::sync_soon(const QString& key) {
    if (!pending_keys_.contains(key)) pending_keys_.append(key);
    if (pending_keys_.size() == 1) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            connect(app, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush, Qt::UniqueConnection);
        }
    }
    if (!sync_timer_.isActive()) sync_timer_.start();
}

bool SettingsStore::flush() {
    sync_timer_.stop();
    if (pending_keys_.isEmpty() || settings_ == nullptr) return true;
    const QString keys = pending_keys_.join(QStringLiteral(", "));
    pending_keys_.clear();
    return flush_settings(*settings_, keys);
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
    settings().setValue(key, value);
    sync_soon(key);
    emit changed(key);
}

void SettingsStore::reset_key(const QString& key) {
    QSettings& store = settings();
    if (!store.contains(key)) return;
    store.remove(key);
    sync_soon(key);
    emit changed(key);
}

}  // namespace zun_app
