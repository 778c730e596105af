// A most-recently-used list of paths kept under one key of the platform
// settings store: the recent files ("recent/files") and the recent projects
// ("recent/projects"). Every change is written through at once.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zun_app {

class RecentFiles : public QObject {
    Q_OBJECT

public:
    static RecentFiles& instance();  // "recent/files"
    static RecentFiles& projects();  // "recent/projects"

    // `key` must outlive the object (a string literal). Loads at once.
    explicit RecentFiles(const char* key);

    const QStringList& items() const { return items_; }
    int max() const { return max_; }
    const char* key() const { return key_; }

    // Puts `path` first, dropping an equal entry (exact, case-sensitive) and
    // the oldest entries beyond the maximum; persists and emits `changed`.
    // Does nothing for an empty path or a maximum below 1.
    void push(const QString& path);
    // Removes every entry equal to `path`; persists and emits when one went.
    void remove(const QString& path);
    // Empties a non-empty list, persists and emits.
    void clear();
    // A new maximum (negative counts as 0). Cuts and persists a list that no
    // longer fits; emits when the maximum or the list changed.
    void set_max(int n);

    // Reads "settings/file/recentFilesMax" and the list; a stored list longer
    // than the maximum is cut here but not written back.
    void load();
    void persist() const;

signals:
    void changed();

private:
    const char* key_;
    QStringList items_;
    int max_ = 5;
};

}  // namespace zun_app
