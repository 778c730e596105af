#include "app/search_panel/worker/refinement.h"

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/query_filter.h"

namespace zun_app {

namespace {

bool same_filter(const std::shared_ptr<const editor::QueryFilter>& a,
                 const std::shared_ptr<const editor::QueryFilter>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// The snapshot is still the one marked: the same table and overlay objects
// (an object that has gone never equals a live one), nothing waiting then
// or now.
bool unchanged(const FindInFilesWorker::SnapshotMark& then, const FindInFilesWorker::SnapshotMark& now) {
    if (!then.has_table || !now.has_table || then.pending || now.pending) return false;
    if (then.has_overlay != now.has_overlay) return false;
    if (then.table.lock() != now.table.lock()) return false;
    return !then.has_overlay || then.overlay.lock() == now.overlay.lock();
}

}  // namespace

QString root_key(const FindInFilesWorker::Root& root) {
    const editor::RootRules& rules = root.rules ? *root.rules : editor::default_root_rules();
    return root.path + QLatin1Char('\n') + QString::number(rules.fingerprint);
}

FindInFilesWorker::SnapshotMark snapshot_mark(const FindInFilesWorker::Root& root) {
    FindInFilesWorker::SnapshotMark mark;
    mark.table = root.snapshot.table;
    mark.overlay = root.snapshot.overlay;
    mark.has_table = root.snapshot.table != nullptr;
    mark.has_overlay = root.snapshot.overlay != nullptr;
    mark.pending = !root.pending_changes.empty();
    return mark;
}

bool refines(const FindInFilesWorker::LastSearch& last, const QList<FindInFilesWorker::Root>& roots,
             const QStringList& keys, const QString& query, bool match_case, bool whole_word, bool regex) {
    if (last.keys != keys || last.filters.size() != size_t(roots.size()) ||
        last.snapshots.size() != size_t(roots.size()))
        return false;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (!same_filter(last.filters[size_t(i)], roots[i].filter)) return false;
        if (!unchanged(last.snapshots[size_t(i)], snapshot_mark(roots[i]))) return false;
    }
    if (last.query != query || last.regex != regex) return false;
    if (!match_case && last.match_case) return false;
    if (!whole_word && last.whole_word) return false;
    return match_case != last.match_case || whole_word != last.whole_word;
}

}  // namespace zun_app
