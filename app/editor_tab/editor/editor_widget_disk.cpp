// The editor tab and the file on disk: the disk stamp taken after every load
// and save, the watcher on the tab's file (or on its folder while the file
// is missing), the reaction to a notification (nothing for the tab's own
// writes, a silent reload of a small clean file, the external-change banner
// otherwise), the freeze of a document whose mapped file changed in place,
// and the big-file banner.
#include <QFileSystemWatcher>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/widgets/big_file_banner.h"
#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

namespace {

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(editor::path_to_utf8(path)); }

// One stat of the file (links followed); invalid when it cannot be asked.
EditorWidget::DiskStamp stamp_now(const std::filesystem::path& path) {
    EditorWidget::DiskStamp stamp;
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.valid = true;
    return stamp;
}

bool same_stamp(const EditorWidget::DiskStamp& a, const EditorWidget::DiskStamp& b) {
    return a.valid && b.valid && a.size == b.size && a.mtime_ms == b.mtime_ms && a.device == b.device &&
           a.inode == b.inode;
}

}  // namespace

// Disk stamp and watcher ------------------------------------------------------------

void EditorWidget::capture_disk_stamp() { disk_stamp_ = stamp_now(current_path()); }

void EditorWidget::arm_file_watcher() {
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &EditorWidget::on_file_changed);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &EditorWidget::on_watched_folder_changed);
    }
    const QStringList held = watcher_->files() + watcher_->directories();
    if (!held.isEmpty()) watcher_->removePaths(held);
    watching_folder_ = false;

    const std::filesystem::path path = current_path();
    if (path.empty() || !EditorSettings::instance().watchExternalChangesEnabled()) return;
    if (watcher_->addPath(qpath(path))) return;
    // A file that is missing cannot be watched; its folder tells when it
    // comes back (inotify drops a deleted or renamed-over file's watch).
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && watcher_->addPath(qpath(folder))) watching_folder_ = true;
}

void EditorWidget::on_watched_folder_changed() {
    if (!watching_folder_) return;
    std::error_code error;
    if (!std::filesystem::exists(current_path(), error)) return;
    on_file_changed(qpath(current_path()));
}

bool EditorWidget::external_change_pending() const { return external_banner_ && external_banner_->change_pending(); }

// Notifications ---------------------------------------------------------------------

bool EditorWidget::mapped_file_changed(const DiskStamp& now) const {
    const editor::PieceTable& table = document_->table;
    if (!table.is_mapped()) return false;
    if (table.original_changed_on_disk()) return true;
    // The same file (device and inode) with another size or time was written
    // in place; a new inode at the path leaves the mapped one intact.
    return mapped_stamp_.valid && now.valid && now.device == mapped_stamp_.device &&
           now.inode == mapped_stamp_.inode &&
           (now.size != mapped_stamp_.size || now.mtime_ms != mapped_stamp_.mtime_ms);
}

void EditorWidget::on_file_changed(const QString& path) {
    Q_UNUSED(path);
    if (!document_ || document_->path.empty()) return;
    arm_file_watcher();

    const DiskStamp now = stamp_now(document_->path);
    if (!frozen_ && mapped_file_changed(now)) freeze_for_disk_change();
    if (!now.valid) {
        emit externalFileDeleted();
        emit statusMessage(tr("File deleted on disk"));
        return;
    }
    if (same_stamp(now, disk_stamp_) && !frozen_) return;
    if (frozen_ || is_dirty() || document_->table.is_mapped() || document_->table.size() >= kSilentReloadBelow) {
        emit externalChangeDetected();
        return;
    }

    const int line = view_ ? cursor_line_col().first : 1;
    if (load_file(document_->path, std::nullopt) != kLoaded) return;
    const int count = static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(line_count(), INT32_MAX)));
    jump_to_line(line < 1 ? 0 : static_cast<uint32_t>(std::min(line, count) - 1));
    emit statusMessage(tr("File reloaded (changed on disk)"));
}

// The mapping may now fault (cut) or show bytes the line index and the
// pieces do not describe (rewritten): the view, its index worker and the
// edit controller move to an empty stand-in document, so that nothing reads
// the mapping until the file is loaded again; saving is refused meanwhile.
void EditorWidget::freeze_for_disk_change() {
    frozen_ = true;
    frozen_placeholder_ = std::make_unique<editor::Document>();
    scheduler_.drain_all();
    syntax_worker_.cancel_and_drain();
    view_->setDocument(frozen_placeholder_.get());
    controller_->set_document(frozen_placeholder_.get());
    controller_->read_only = true;
    emit statusMessage(tr("%1 changed on disk: read-only until reloaded").arg(banner_name()));
}

void EditorWidget::end_disk_freeze() {
    if (!frozen_) return;
    frozen_ = false;
    if (controller_) controller_->read_only = user_read_only_;
    // The new document is bound by now; the stand-in can go.
    frozen_placeholder_.reset();
}

void EditorWidget::note_load_result(const std::filesystem::path& path, int result) {
    if (result != kLoaded) {
        failed_load_path_ = path;
        return;
    }
    failed_load_path_.reset();
    failed_load_reason_.clear();
    end_disk_freeze();
    mapped_stamp_ = document_->table.is_mapped() ? disk_stamp_ : DiskStamp{};
}

// Big-file banner -------------------------------------------------------------------------

void EditorWidget::refresh_big_file_banner() {
    if (!big_file_banner_) return;
    if (!document_ || document_->mode == editor::DocumentMode::Normal) {
        big_file_banner_->clear();
        help::set_context(this, help::HelpTarget{});
        return;
    }
    help::set_context(this, help::kLargeFilesLink);

    const QString name = document_->path.empty() ? tr("This file") : banner_name();
    const double bytes = static_cast<double>(document_->table.size());
    const QString size = document_->table.size() < editor::kHugeSliceThreshold
                             ? tr("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1)
                             : tr("%1 GB").arg(bytes / 1073741824.0, 0, 'f', 2);
    const bool huge = document_->mode == editor::DocumentMode::HugeSlice;
    const QString mode = huge ? QStringLiteral("HugeSlice") : QStringLiteral("LargeText");
    QStringList paused;
    const editor::DocumentLimits& limits = document_->limits;
    if (!limits.minimap) paused << tr("minimap");
    if (!limits.multiline_regex) paused << tr("multi-line regex");
    if (!limits.symbol_index) paused << tr("symbol indexing");
    // Unsaved changes of such documents are never captured for recovery.
    if (huge) paused << tr("crash recovery");
    big_file_banner_->setInfo(name, size, mode, paused);
}

}  // namespace zun_app
