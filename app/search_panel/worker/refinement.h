// When a run may re-read only the files the last run matched: the same
// roots with the same rules and filters, the same query and regular
// expression flag, a stricter case or word rule, and every root's table
// snapshot the very one the last run searched, with no changes waiting.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/search_panel/worker/find_in_files_worker.h"

namespace zun_app {

// The root's path, a line feed, and the decimal fingerprint of its rules
// (of the default rules when it has none).
QString root_key(const FindInFilesWorker::Root& root);

// What the root's snapshot is now: a mark without a table never matches.
FindInFilesWorker::SnapshotMark snapshot_mark(const FindInFilesWorker::Root& root);

bool refines(const FindInFilesWorker::LastSearch& last, const QList<FindInFilesWorker::Root>& roots,
             const QStringList& keys, const QString& query, bool match_case, bool whole_word, bool regex);

}  // namespace zun_app
