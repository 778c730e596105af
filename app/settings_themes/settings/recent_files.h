// A most-recently-used list of paths kept under one key of the platform
// settings store: the recent files ("recent/files") and the recent projects
// ("recent/projects"). A change is written to the store shortly after it is
// made (the changes of a burst of opens in one write), when the list is
// loaded again or destroyed, and when the application quits.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace zun_app {

class RecentFiles : public QObject {
    Q_OBJECT

public:
    static RecentFiles& instance();  // "recent/files"
    static RecentFiles& projects();  // "recent/projects"

    // `key` must outlive the object (a string literal). Loads at once.
    explicit RecentFiles(const char* key);
    ~RecentFiles() override;
    // The longest a change waits before it is written.
    static constexpr int kWriteDelayMs = 1000;

    const QStringList& items() const { return items_; }
    int max() const { return max_; }
    const char* key() const { return key_; }

    // Puts `path` first, dropping an equal entry (exact, case-sensitive) and
    // the oldest entries beyond the maximum; emits `changed` and writes the
    // list soon.
    // Does nothing for an empty path or a maximum below 1.
    void push(const QString& path);
    // Removes every entry equal to `path`; persists and emits when one went.
    void remove(const QString& path);
    // Empties a non-empty list, persists and emits.
    void clear();
    // A new maximum (negative counts as 0). Cuts and persists a list that no
    // longer fits; emits when the maximum or the list changed.
    void set_max(int n);

    // Reads "settings/file/recentFilesMax" and the list (a change not yet
    // written is written first); a stored list longer than the maximum is
    // cut here but not written back.
    void load();
    // Writes the list now and syncs the store.
    void persist();
    // Writes a change that waits, if there is one.
    void flush();
    bool write_pending() const { return write_pending_; }

signals:
    void changed();

private:
    const char* key_;
    QStringList items_;
    int max_ = 5;
    bool write_pending_ = false;
    QTimer write_timer_;

    void persist_soon();
};

}  // namespace zun_app
