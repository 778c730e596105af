// The text editor tab and its file on disk: the stamp taken after every load
// and save, the watch on the file (or on its folder while the file is
// missing) through the process's shared watcher, the reaction to a notification (nothing for the tab's own
// writes, a silent reload of a small clean file, the external-change banner
// otherwise), and the freeze of a document whose mapped file changed in
// place: the view and the edit controller then show an empty stand-in and
// the tab is read-only until the file is loaded again.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/editor_tab/editor/shared_file_watcher.h"

namespace editor {
class Document;
}

class QFileSystemWatcher;

namespace zun_app {

class EditorWidget;

// The file as the tab last read or wrote it.
struct DiskStamp {
    int64_t size = 0;
    int64_t mtime_ms = 0;  // the modification time, ms since the epoch
    int64_t mtime_ns = 0;  // the same in ns, for comparisons
    uint64_t device = 0;
    uint64_t inode = 0;
    bool valid = false;
};

class TabDiskWatch {
public:
    explicit TabDiskWatch(EditorWidget& tab);
    ~TabDiskWatch();
    TabDiskWatch(const TabDiskWatch&) = delete;
    TabDiskWatch& operator=(const TabDiskWatch&) = delete;

    // Records the size, modification time and identity of the tab's file.
    void capture_stamp();
    // (Re)starts watching the tab's file, or its folder while it is missing.
    void arm_watcher();
    void on_file_changed();
    // A load of `path` begins: its stamp now is what the read will see at
    // the latest, so a write during the read is noticed afterwards.
    void note_read_begins(const std::filesystem::path& path);
    // The read document is installed: takes the stamp from before the read
    // (or from now without one), watches the file, looks once more for a
    // change made while nothing watched it, and ends a freeze.
    void arm_after_load();
    // A load succeeded: any freeze ends, and a mapped file's stamp is kept.
    void note_loaded();
    // The file at the tab's path is not the one the tab last read, wrote or
    // was told to keep (another device and inode, size or modification
    // time, or a file where there was none). A missing file is no change a
    // save could overwrite. Asked by the save road whatever the watcher said.
    bool changed_unseen() const;
    // The same question about `path` against a stamp taken before: a plain
    // stat, safe on any thread (the save worker asks it).
    static bool differs_from(const std::filesystem::path& path, const DiskStamp& stamp);
    // The save road found such a change: the tab reacts as to the watcher's
    // notice that it may not have had yet (a mapped file changed in place
    // freezes) and the external-change banner asks.
    void note_unseen_change();
    // The user keeps the tab's text over the file on disk as it is now.
    void accept_disk_state() { capture_stamp(); }

    bool frozen() const { return frozen_; }
    const DiskStamp& stamp() const { return stamp_; }
    // The process's watcher, once the tab has armed its watch.
    QFileSystemWatcher* watcher() const { return armed_once_ ? SharedFileWatcher::instance().watcher() : nullptr; }

private:
    void on_watch_notice();
    void on_folder_changed();
    void drop_watch();
    bool mapped_file_changed(const DiskStamp& now) const;
    void freeze();
    void end_freeze();

    EditorWidget& tab_;
    DiskStamp stamp_;
    DiskStamp read_stamp_;  // of `read_path_`, taken as its load began
    std::filesystem::path read_path_;
    DiskStamp mapped_stamp_;  // the mapped file when the text was loaded; invalid when not mapped
    SharedFileWatcher::Ticket ticket_ = 0;  // the tab's subscription; 0 when nothing is watched
    bool armed_once_ = false;
    bool watching_folder_ = false;          // the file is missing: its folder is watched
    bool frozen_ = false;
    std::unique_ptr<editor::Document> placeholder_;  // shown while frozen
};

}  // namespace zun_app
