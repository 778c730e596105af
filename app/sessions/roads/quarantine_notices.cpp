#include "app/sessions/roads/quarantine_notices.h"

#include <QFileInfo>

#include "app/editor_tab/tab/document_tab.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"

namespace zun_app {

QuarantineNotices::QuarantineNotices(TabHost& host, QuarantineBanner* banner) : host_(host), banner_(banner) {}

void QuarantineNotices::show_quarantine_notice(const QString& path) { show_quarantine_notice(QStringList{path}); }

void QuarantineNotices::show_quarantine_notice(const QStringList& paths) {
    if (banner_ == nullptr) return;
    QStringList shown;
    QStringList names;
    for (const QString& path : paths) {
        // A recovery record being reopened has its own notice.
        if (path.endsWith(QLatin1String(".zunrec"))) continue;
        shown.append(path);
        names.append(QFileInfo(path).fileName());
    }
    if (shown.isEmpty()) return;
    notice_path_ = shown.first();
    if (shown.size() == 1) banner_->showSkipped(names.first());
    else banner_->showSkippedSeveral(names.join(QStringLiteral(", ")));
}

void QuarantineNotices::show_binary_notice(const QString& path) {
    if (banner_ == nullptr) return;
    notice_path_ = path;
    banner_->showSkippedBinary(QFileInfo(path).fileName());
}

void QuarantineNotices::show_held_recovery(const QString& name, const QString& record_file) {
    notice_path_ = record_file;
    if (banner_ != nullptr) banner_->showSkippedRecovery(name);
}

void QuarantineNotices::retract_stale_notice() {
    if (banner_ == nullptr || !banner_->showing() || host_.tab_count() == 0) return;
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* tab = host_.tab_at(i);
        if (tab == nullptr || tab->path_empty()) continue;
        if (same_path(text_path(tab->current_path()), notice_path_)) {
            banner_->hideBanner();
            return;
        }
    }
}

}  // namespace zun_app
