#include "app/projects/panels/folder_source.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "editor/workspace/rules/storable_name.h"

namespace zun_app {

namespace {

class DiskFolderSource final : public FolderSource {
public:
    FolderListing list(const QString& folder) const override {
        FolderListing out;
        DIR* dir = ::opendir(folder.toUtf8().constData());
        if (dir == nullptr) return out;
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            if (!editor::is_storable_name(name)) {
                ++out.skipped_names;
                continue;
            }
            bool is_dir = false;
            switch (entry->d_type) {
            case DT_DIR:
                is_dir = true;
                break;
            case DT_REG:
            case DT_FIFO:
            case DT_SOCK:
            case DT_CHR:
            case DT_BLK:
                break;
            default: {  // a link, or a file system that does not say
                struct ::stat st {};
                is_dir = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            }
            out.entries.push_back({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), is_dir});
        }
        ::closedir(dir);
        return out;
    }

    bool exists(const QString& path) const override {
        struct ::stat st {};
        return ::stat(path.toUtf8().constData(), &st) == 0;
    }
};

}  // namespace

std::shared_ptr<const FolderSource> disk_folder_source() {
    static const std::shared_ptr<const FolderSource> source = std::make_shared<DiskFolderSource>();
    return source;
}

void sort_listing(std::vector<ListedEntry>& entries) {
    const auto files = std::stable_partition(entries.begin(), entries.end(),
                                             [](const ListedEntry& e) { return e.is_dir; });
    const auto by_name = [](const ListedEntry& a, const ListedEntry& b) { return listed_before(a.name, b.name); };
    std::sort(entries.begin(), files, by_name);
    std::sort(files, entries.end(), by_name);
}

}  // namespace zun_app
