#include "app/settings_themes/settings/recent_files.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

#include "app/settings_themes/settings/settings_sync.h"

namespace zun_app {

RecentFiles& RecentFiles::instance() {
    static RecentFiles files("recent/files");
    return files;
}

RecentFiles& RecentFiles::projects() {
    static RecentFiles list("recent/projects");
    return list;
}

RecentFiles::RecentFiles(const char* key) : key_(key) {
    write_timer_.setSingleShot(true);
    write_timer_.setInterval(kWriteDelayMs);
    connect(&write_timer_, &QTimer::timeout, this, &RecentFiles::flush);
    load();
}

RecentFiles::~RecentFiles() {
    // Without the application there is no store to write to.
    if (QCoreApplication::instance() != nullptr) flush();
}

void RecentFiles::load() {
    flush();
    QSettings settings;
    max_ = std::max(0, settings.value(QStringLiteral("settings/file/recentFilesMax"), 5).toInt());
    // Always converted: the INI store gives a one-entry list back as a plain
    // string and an empty one as an invalid value.
    items_ = settings.value(QLatin1String(key_)).toStringList();
    while (items_.size() > max_) items_.removeLast();
}

// Opening a file pushes it: syncing the store at every open would cost the
// open road a file write each time.
void RecentFiles::persist_soon() {
    write_pending_ = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &RecentFiles::flush, Qt::UniqueConnection);
    }
    if (!write_timer_.isActive()) write_timer_.start();
}

void RecentFiles::flush() {
    if (write_pending_) persist();
}

void RecentFiles::persist() {
    write_pending_ = false;
    write_timer_.stop();
    QSettings settings;
    settings.setValue(QLatin1String(key_), items_);
    flush_settings(settings, QLatin1String(key_));
}

void RecentFiles::push(const QString& path) {
    if (path.isEmpty() || max_ < 1) return;
    items_.removeAll(path);
    items_.prepend(path);
    while (items_.size() > max_) items_.removeLast();
    persist_soon();
    emit changed();
}

void RecentFiles::remove(const QString& path) {
    if (items_.removeAll(path) == 0) return;
    persist();
    emit changed();
}

void RecentFiles::clear() {
    if (items_.isEmpty()) return;
    items_.clear();
    persist();
    emit changed();
}

void RecentFiles::set_max(int n) {
    const int old_max = max_;
    max_ = std::max(0, n);
    if (items_.size() <= max_) {
        if (max_ != old_max) emit changed();
        return;
    }
    while (items_.size() > max_) items_.removeLast();
    persist();
    emit changed();
}

}  // namespace zun_app
