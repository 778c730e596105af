// The one place through which the user's preferences (keys under
// "settings/") are read and written: the platform settings store plus a
// catalogue of defaults and a per-key change notice.
//
// A change is in the store (and seen by every reader in the process) at
// once; the file follows kSyncDelayMs later, one write for a burst of
// changes, since every write of the file waits for the disk. Quit writes
// what is still pending. Each write replaces the file as a whole (QSettings
// writes a new file and renames it), so a crash costs at most the changes
// of the last kSyncDelayMs, never the file.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>

namespace zun_app {

class SettingsStore : public QObject {
    Q_OBJECT

public:
    // The process-wide store, created on first call. GUI thread only.
    static SettingsStore& instance();

    static constexpr int kSyncDelayMs = 300;
    // How often a read looks whether another program changed the file.
    static constexpr int kRereadMs = 250;

    SettingsStore();
    // Writes what is pending.
    ~SettingsStore() override;

    // The stored value, else the catalogue default, else an invalid QVariant.
    // Stored values keep the platform store's type (on Linux a string after a
    // restart): callers convert, never check the type.
    QVariant value(const QString& key) const;

    // Writes `value` when it differs from the current one and then emits
    // `changed(key)`. Values of different types count as equal only when
    // each converts to the other's type without loss (the string "2" and the
    // integer 2 are equal; the integer 2 and the double 1.5 are not).
    void setValue(const QString& key, const QVariant& value);

    // Removes a stored key, so that `value` gives the catalogue default, and
    // emits `changed(key)`; does nothing for a key that is not stored.
    void reset_key(const QString& key);

    const QHash<QString, QVariant>& defaults() const { return defaults_; }

    // Whether `current` and `next` hold the same value in the sense above.
    static bool same_value(const QVariant& current, const QVariant& next);

    // Writes the pending changes to the file now; false when they could not
    // be written, and then logs
    // "[WARN][settings] cannot write <keys> to <file>: <reason>".
    bool flush();
    bool has_pending_changes() const { return !pending_keys_.isEmpty(); }

signals:
    void changed(const QString& key);

private:
    // The store's own QSettings: a new one would write the pending changes
    // at once (QSettings writes its file when it is made). Made anew when the
    // settings' folder moved (tests give each case a folder of its own).
    QSettings& settings();
    void sync_soon(const QString& key);

    QHash<QString, QVariant> defaults_;
    std::unique_ptr<QSettings> settings_;
    QStringList pending_keys_;
    QTimer sync_timer_;
    QElapsedTimer reread_;
};

}  // namespace zun_app
