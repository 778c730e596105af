// Interim stand-in (replaced by the open road work): path-only quarantine.
#include "app/sessions/journal/journal.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

namespace zun_app::journal {

namespace {

constexpr char kPendingKey[] = "session/pendingOpen";
constexpr char kQuarantineKey[] = "session/quarantine";

QJsonArray load_items() {
    const QJsonDocument document = QJsonDocument::fromJson(QSettings().value(kQuarantineKey).toString().toUtf8());
    return document.object().value(QLatin1String("items")).toArray();
}

void store_items(const QJsonArray& items) {
    QSettings settings;
    settings.setValue(kQuarantineKey,
                      QString::fromUtf8(QJsonDocument(QJsonObject{{"v", 1}, {"items", items}}).toJson(QJsonDocument::Compact)));
    settings.sync();
}

}  // namespace

OpenAttempt::OpenAttempt(const QString& path) : path_(path) {
    QSettings settings;
    settings.setValue(kPendingKey, path);
    settings.sync();
}

OpenAttempt::~OpenAttempt() {
    if (!released_) clear_pending(path_);
}

void OpenAttempt::rearm() {
    QSettings settings;
    if (settings.value(kPendingKey).toString() == path_) return;
    settings.setValue(kPendingKey, path_);
    settings.sync();
}

void clear_pending(const QString& path) {
    QSettings settings;
    if (settings.value(kPendingKey).toString() != path) return;
    settings.remove(kPendingKey);
    settings.sync();
}

QString promote_pending() {
    QSettings settings;
    const QString path = settings.value(kPendingKey).toString();
    settings.remove(kPendingKey);
    settings.sync();
    if (path.isEmpty()) return {};
    if (!is_quarantined(path)) {
        QJsonArray items = load_items();
        items.append(QJsonObject{{"path", path}, {"strikes", 1}});
        store_items(items);
    }
    return path;
}

bool is_quarantined(const QString& path) {
    for (const QJsonValue& item : load_items()) {
        if (item.toObject().value(QLatin1String("path")).toString() == path) return true;
    }
    return false;
}

void forget(const QString& path) {
    QJsonArray kept;
    bool found = false;
    for (const QJsonValue& item : load_items()) {
        if (item.toObject().value(QLatin1String("path")).toString() == path) found = true;
        else kept.append(item);
    }
    if (found) store_items(kept);
}

}  // namespace zun_app::journal

namespace zun_app {

void hold_open_marker(journal::OpenAttempt& attempt, const QString& path) {
    attempt.release();
    QTimer::singleShot(5000, Qt::CoarseTimer, QCoreApplication::instance(), [path] { journal::clear_pending(path); });
}

}  // namespace zun_app
