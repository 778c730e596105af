// Where the folders tree reads the file system: the entries of one folder
// and whether a root folder is there. The tree calls a source on listing
// threads, several calls at a time, never on the GUI thread.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zun_app {

struct ListedEntry {
    QString name;
    bool is_dir = false;  // the entry's status, following links, is a folder
};

struct FolderListing {
    std::vector<ListedEntry> entries;  // in the order the folder gave them
    uint64_t skipped_names = 0;        // names that are not valid UTF-8, left out
};

class FolderSource {
public:
    virtual ~FolderSource() = default;
    // Every entry of `folder` but "." and "..". A folder that cannot be
    // opened (permission, gone, not a folder) lists as empty; a read that
    // fails part-way keeps what it read.
    virtual FolderListing list(const QString& folder) const = 0;
    // Whether something exists at `path`, following links.
    virtual bool exists(const QString& path) const = 0;
};

// The local file system: opendir/readdir, a status call only for links and
// entries of unknown type.
std::shared_ptr<const FolderSource> disk_folder_source();

// The order of names within the folders and within the files of a listing:
// Qt's case-insensitive comparison (case folding, then code units), neither
// locale-aware nor natural ("file10" before "file2").
inline bool listed_before(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Folders first, then files, each group in listed_before order.
void sort_listing(std::vector<ListedEntry>& entries);

}  // namespace zun_app
