#include "app/search_panel/worker/run_shortfall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/search_panel/worker/search_records.h"
#include "editor/workspace/search/file_search_types.h"

namespace zun_app {

namespace {

// Why a root the engine did not search was left, from the folder as it is
// now.
QString not_searched_line(const QString& root) {
    const QString shown = QDir::toNativeSeparators(root);
    const QFileInfo info(root);
    if (!info.exists())
        return QCoreApplication::translate("zun_app::FindInFilesWorker", "%1 no longer exists").arg(shown);
    if (!info.isDir())
        return QCoreApplication::translate("zun_app::FindInFilesWorker", "%1 is not a folder").arg(shown);
    return QCoreApplication::translate("zun_app::FindInFilesWorker", "%1 could not be read").arg(shown);
}

}  // namespace

void RunShortfall::add(const editor::FileSearchOutcome& outcome, const QString& root, bool query_usable) {
    if (outcome.status == editor::FileSearchOutcome::Status::NotSearched) {
        if (!query_usable)
            query_unusable = true;
        else
            roots_not_searched << not_searched_line(root);
    }
    unlistable_folders += outcome.unlistable_folders;
    unreadable_files += outcome.unreadable_files;
    partial_results += outcome.partial_results;
    rich_too_large += outcome.rich_too_large;
}

bool RunShortfall::refinable() const {
    return roots_not_searched.isEmpty() && !query_unusable && unlistable_folders == 0 && unreadable_files == 0 &&
           rich_too_large == 0 && kept_out == 0 && !cut;
}

QString RunShortfall::note() const {
    QStringList lines;
    if (query_unusable) {
        lines << (regex ? QCoreApplication::translate("zun_app::FindInFilesWorker",
                                                      "The regular expression cannot be searched")
                        : QCoreApplication::translate("zun_app::FindInFilesWorker", "The query cannot be searched"));
    }
    lines << roots_not_searched;
    if (unlistable_folders > 0) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker", "%n folder(s) could not be listed",
                                             nullptr, saturate_int(unlistable_folders));
    }
    if (unreadable_files > 0) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker", "%n file(s) could not be read", nullptr,
                                             saturate_int(unreadable_files));
    }
    if (rich_too_large > 0) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker",
                                             "%n document(s) over 64 MiB were not searched", nullptr,
                                             saturate_int(rich_too_large));
    }
    if (kept_out > 0) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker",
                                             "%n document(s) that made their reader crash were not searched", nullptr,
                                             saturate_int(kept_out));
    }
    if (partial_results > 0) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker",
                                             "%n file(s) may have more matches than shown", nullptr,
                                             saturate_int(partial_results));
    }
    if (cut) {
        lines << QCoreApplication::translate("zun_app::FindInFilesWorker", "Results cut at %L1 matches")
                     .arg(qulonglong(cut_at));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace zun_app
