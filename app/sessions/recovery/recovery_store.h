// Where recovery records live, how a record file is named, which record
// files nobody claims, and which record ids an open tab of this process
// owns. Writes no record itself; GUI thread only.
//
// Records hold private text. Their folders are made owner-only, and a
// record file that is not a regular file of this user, or that others may
// write, is passed over with one "recovery: " log line: a planted record
// would otherwise be offered to the user as their own edits.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zun_app::recovery_store {

// The application records folder: application-local data + "/recovery".
QString app_dir();
// The records folder of a project: "recovery" beside its project file.
QString project_dir(const QString& owner);
// folder + "/" + id + ".zunrec".
QString file_for(const QString& folder, const QString& id);

// The record file of `id` for `owner`: from the project folder or the
// application folder; when both hold one, the newer (the other is logged).
// Empty for an id that is not a UUID, or when no usable file exists.
QString find(const QString& owner, const QString& id);
// The folder a new record of `owner`'s tab goes to, made when missing: the
// project's records folder, else the application folder; empty when neither
// can be had.
QString writable_dir_for(const QString& owner);
// The ids of the usable records in `folder` that are neither known nor live,
// in name order.
QStringList orphans(const QString& folder, const QSet<QString>& known);

// True when `path` may be read as one of this user's records: a regular
// file (not a link), owned by this user, not writable by group or others.
// Logs why not, once per call, when it exists but may not be.
bool usable_record(const QString& path);

void mark_live(const QString& id);
void unmark_live(const QString& id);
bool is_live(const QString& id);

// Takes, on the first call, this process's lock of the application records
// folder and holds it until the process ends. A second process of the same
// user sharing the folders would see this one's live records as orphans and
// write over them, so a process that does not hold the lock must scan no
// orphans and record no sessions. False (logged once with the reason) when
// another live process holds it or it cannot be made.
bool hold_records_lock();

}  // namespace zun_app::recovery_store
