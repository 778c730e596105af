// Interim stand-in (replaced by the recovery work): where records live, the
// orphan scan and the live ids; writable_dir_for is left out, and records are
// found in the project folder first with no check of which copy is newer.
//
// Where recovery records live, how they are named, which belong to nobody,
// and which ids an open tab of this process holds.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zun_app::recovery_store {

QString app_dir();
QString project_dir(const QString& project_file);
QString file_for(const QString& folder, const QString& id);
// An existing record file for the id (the project's folder first), or empty.
QString find(const QString& owner, const QString& id);
// The UUID-named records of the folder that are neither known nor live, by name.
QStringList orphans(const QString& folder, const QSet<QString>& known_ids);
void mark_live(const QString& id);
void unmark_live(const QString& id);
bool is_live(const QString& id);

}  // namespace zun_app::recovery_store
