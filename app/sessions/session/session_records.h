// The tab records of the session: which tabs each owner (the global record
// or a project) had open.
//
// Stand-in: the records are not written or read yet, so these calls change
// nothing; the session issue fills them in place.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app::session {

// Interim stand-in (replaced by the session records work): the two record
// types the main window holds; nothing reads or writes them yet.
struct TabRecord {
    QString path;
    QString encoding;
    bool resolved = false;
    QString recovery;
    QString title;
    bool operator==(const TabRecord&) const = default;
};
struct QueuedTab {
    TabRecord record;
    QString owner;
};

// Removes the global tab record ("session/tabs"). Stand-in: does nothing.
void clear();

// Removes the tabs with these file paths from the global tab record.
// Stand-in: does nothing.
void drop_tabs(const QStringList& paths);

class RecordCache {
public:
    // Drops the cached copy of the record of `target` (the global record when
    // empty). Stand-in: there is no cache yet, so it does nothing.
    static void forget(const QString& target);
};

}  // namespace zun_app::session
