#include "app/editor_tab/editor/tab_disk_watch.h"

#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/document/document.h"
#include "editor/io/path_to_utf8.h"

namespace zun_app {

namespace {

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(editor::path_to_utf8(path)); }

// One stat of the file (links followed); invalid when it cannot be asked.
DiskStamp stamp_now(const std::filesystem::path& path) {
    DiskStamp stamp;
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtime_ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    stamp.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.valid = true;
    return stamp;
}

bool same_stamp(const DiskStamp& a, const DiskStamp& b) {
    return a.valid && b.valid && a.size == b.size && a.mtime_ns == b.mtime_ns && a.device == b.device &&
           a.inode == b.inode;
}

}  // namespace

TabDiskWatch::TabDiskWatch(EditorWidget& tab) : tab_(tab) {}

TabDiskWatch::~TabDiskWatch() { drop_watch(); }

// Stamp and watcher -----------------------------------------------------------------

void TabDiskWatch::capture_stamp() { stamp_ = stamp_now(tab_.current_path()); }

void TabDiskWatch::note_read_begins(const std::filesystem::path& path) {
    read_stamp_ = stamp_now(path);
    read_path_ = path;
}

void TabDiskWatch::arm_after_load() {
    const std::filesystem::path path = tab_.current_path();
    const bool read_here = read_stamp_.valid && !path.empty() && read_path_ == path;
    stamp_ = read_here ? read_stamp_ : stamp_now(path);
    read_stamp_ = {};
    read_path_.clear();
    arm_watcher();
    // A write between the read and the watch sent no notification: the
    // file then differs from the stamp of before the read.
    if (read_here && !same_stamp(stamp_now(path), stamp_))
        QTimer::singleShot(0, &tab_, [this] { on_file_changed(); });
    // The new document is bound: a freeze ends before anyone hears of the
    // load, so that what they read (the read-only state) is current.
    note_loaded();
}

void TabDiskWatch::drop_watch() {
    if (SharedFileWatcher* shared = SharedFileWatcher::existing(); shared != nullptr && ticket_ != 0)
        shared->unsubscribe(ticket_);
    ticket_ = 0;
}

void TabDiskWatch::arm_watcher() {
    SharedFileWatcher& shared = SharedFileWatcher::instance();
    armed_once_ = true;
    drop_watch();
    watching_folder_ = false;

    const std::filesystem::path path = tab_.current_path();
    if (path.empty() || !EditorSettings::instance().watchExternalChangesEnabled()) return;
    // The notice comes straight from the shared watcher, while the tab
    // lives: the destructor gives the subscription back.
    const auto notice = [this] { on_watch_notice(); };
    ticket_ = shared.subscribe(qpath(path), notice);
    if (ticket_ != 0) return;
    // A file that is missing cannot be watched; its folder tells when it
    // comes back (inotify drops a deleted or renamed-over file's watch).
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty()) return;
    ticket_ = shared.subscribe(qpath(folder), notice);
    watching_folder_ = ticket_ != 0;
}

void TabDiskWatch::on_watch_notice() {
    if (watching_folder_) {
        on_folder_changed();
    } else {
        tab_.on_file_changed(qpath(tab_.current_path()));
    }
}

void TabDiskWatch::on_folder_changed() {
    if (!watching_folder_) return;
    std::error_code error;
    if (!std::filesystem::exists(tab_.current_path(), error)) return;
    on_file_changed();
}

// Notifications ---------------------------------------------------------------------

bool TabDiskWatch::mapped_file_changed(const DiskStamp& now) const {
    const editor::PieceTable& table = tab_.document_->table;
    if (!table.is_mapped()) return false;
    if (table.original_changed_on_disk()) return true;
    // The same file (device and inode) with another size or time was written
    // in place; a new inode at the path leaves the mapped one intact.
    return mapped_stamp_.valid && now.valid && now.device == mapped_stamp_.device &&
           now.inode == mapped_stamp_.inode &&
           (now.size != mapped_stamp_.size || now.mtime_ns != mapped_stamp_.mtime_ns);
}

void TabDiskWatch::on_file_changed() {
    editor::Document* document = tab_.document_.get();
    if (!document || document->path.empty()) return;
    arm_watcher();

    const DiskStamp now = stamp_now(document->path);
    if (!frozen_ && mapped_file_changed(now)) freeze();
    if (!now.valid) {
        emit tab_.externalFileDeleted();
        emit tab_.statusMessage(EditorWidget::tr("File deleted on disk"));
        return;
    }
    if (same_stamp(now, stamp_) && !frozen_) return;
    if (frozen_ || tab_.is_dirty() || document->table.is_mapped() ||
        document->table.size() >= EditorWidget::kSilentReloadBelow) {
        emit tab_.externalChangeDetected();
        return;
    }

    const int line = tab_.view_ ? tab_.cursor_line_col().first : 1;
    if (tab_.load_file(document->path, std::nullopt) != EditorWidget::kLoaded) return;
    const int count = static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(tab_.line_count(), INT32_MAX)));
    tab_.jump_to_line(line < 1 ? 0 : static_cast<uint32_t>(std::min(line, count) - 1));
    emit tab_.statusMessage(EditorWidget::tr("File reloaded (changed on disk)"));
}

bool TabDiskWatch::changed_unseen() const { return differs_from(tab_.current_path(), stamp_); }

bool TabDiskWatch::differs_from(const std::filesystem::path& path, const DiskStamp& stamp) {
    const DiskStamp now = stamp_now(path);
    return now.valid && !same_stamp(now, stamp);
}

void TabDiskWatch::note_unseen_change() {
    if (!tab_.document_) return;
    if (!frozen_ && mapped_file_changed(stamp_now(tab_.document_->path))) freeze();
    emit tab_.externalChangeDetected();
}

// The mapping may now fault (cut) or show bytes the line index and the
// pieces do not describe (rewritten): the view, its index worker and the
// edit controller move to a stand-in document that says why the text is
// not shown, so that nothing reads the mapping until the file is loaded
// again; saving is refused meanwhile.
void TabDiskWatch::freeze() {
    frozen_ = true;
    placeholder_ = std::make_unique<editor::Document>();
    placeholder_->replace_all(
        EditorWidget::tr("The text of %1 is unavailable: the file changed on disk. Reload it to see it again.")
            .arg(tab_.banner_name())
            .toStdString());
    tab_.scheduler_.drain_all();
    tab_.syntax_.drain();
    tab_.view_->setDocument(placeholder_.get());
    tab_.controller_->set_document(placeholder_.get());
    tab_.controller_->set_read_only(true);
    // The caret now stands at the start of the stand-in's text.
    emit tab_.cursorPositionChanged(1, 1);
    emit tab_.statusMessage(EditorWidget::tr("%1 changed on disk: read-only until reloaded").arg(tab_.banner_name()));
}

void TabDiskWatch::end_freeze() {
    if (!frozen_) return;
    frozen_ = false;
    if (tab_.controller_) tab_.controller_->set_read_only(tab_.user_read_only_);
    // The new document is bound by now; the stand-in can go.
    placeholder_.reset();
}

void TabDiskWatch::note_loaded() {
    end_freeze();
    mapped_stamp_ = tab_.document_->table.is_mapped() ? stamp_ : DiskStamp{};
}

}  // namespace zun_app
