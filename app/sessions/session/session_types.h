// The plain values of session records: one recorded tab, one owner's record,
// where a record lives, and the shapes the window cuts its strip into and
// plans a restore from. Copies are cheap (Qt strings and lists share).
#pragma once

#include <QList>
#include <QString>

namespace zun_app::session {

struct TabRecord {
    QString path;      // the tab's file; empty for a tab without one
    QString encoding;  // setting id of an encoding chosen for the tab; empty for none
    bool resolved = false;  // project records: path rewritten into the project file's form
    QString recovery;  // id of the tab's recovery record; empty for none
    QString title;     // title of a tab without a path

    bool operator==(const TabRecord&) const = default;
};

struct SessionState {
    QList<TabRecord> tabs;  // in tab-strip order
    int active_index = -1;
    QString active_root;  // project records only

    bool operator==(const SessionState&) const = default;
};

// A project session file's absolute path, or empty for the global record.
struct Target {
    QString path;
    bool is_global() const { return path.isEmpty(); }
};

// A recorded tab with its owner: a project file path, or empty for the
// global owner.
struct StripTab {
    TabRecord record;
    QString owner;

    bool operator==(const StripTab&) const = default;
};
// An entry of the restore queue: the same two members.
using QueuedTab = StripTab;

struct OwnerSlice {
    QString owner;
    QString active_key;  // tab key of the tab to mark active; empty for none
};

struct OwnedState {
    QString owner;
    SessionState state;
};

struct RestorePlan {
    QList<StripTab> queue;  // in reopening order
    QString active_key;     // the tab to end up current; empty for none
};

// Keys that begin with this name untitled tabs living only in a record.
inline constexpr char kRecoveryKeyPrefix[] = "recovery:";

// The identity of a recorded tab: its path, else "recovery:" + its recovery
// id, else empty.
QString tab_key(const TabRecord& record);
bool is_recovery_key(const QString& key);

}  // namespace zun_app::session
