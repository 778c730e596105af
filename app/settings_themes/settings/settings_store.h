// The one place through which the user's preferences (keys under
// "settings/") are read and written: the platform settings store plus a
// catalogue of defaults and a per-key change notice.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace zun_app {

class SettingsStore : public QObject {
    Q_OBJECT

public:
    // The process-wide store, created on first call. GUI thread only.
    static SettingsStore& instance();

    SettingsStore();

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

signals:
    void changed(const QString& key);

private:
    QHash<QString, QVariant> defaults_;
};

}  // namespace zun_app
