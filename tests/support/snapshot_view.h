// What a table snapshot shows, as text rows for the overlay tests: "dir/" for
// each folder, "dir/name size mtime verdict" for each file, in path order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/table/file_table.h"

namespace editor::testing_support {

struct ShownFile {
    std::string name;
    uint64_t size;
    int64_t mtime;
    int verdict;
};

// Folder path to its files, read independently of the merge.
inline std::map<std::string, std::vector<ShownFile>> shown(const FileTableSnapshot& s) {
    std::map<std::string, std::vector<ShownFile>> out;
    const FileTable& t = *s.table;
    std::vector<bool> hidden(t.dir_count(), false);
    if (s.overlay) {
        for (const uint32_t row : s.overlay->hidden_dirs) hidden[row] = true;
    }
    for (size_t d = 0; d < t.dir_count(); ++d) {
        if (hidden[d]) continue;
        auto& files = out[t.dir_paths[d]];
        for (uint64_t f = t.dir_first_file[d]; f < t.dir_first_file[d + 1]; ++f) {
            files.push_back({std::string(t.file_name(f)), t.data.file_size[f], t.data.file_mtime[f],
                             static_cast<int>(t.verdict(f))});
        }
    }
    if (s.overlay) {
        const FileTableOverlay& o = *s.overlay;
        for (size_t k = 0; k < o.dirs.size(); ++k) {
            auto& files = out[o.dirs[k].path];
            files.clear();
            for (size_t j = 0; j < o.dirs[k].files.size(); ++j) {
                const OverlayFile& f = o.dirs[k].files[j];
                files.push_back({f.name, f.size, f.mtime, static_cast<int>(o.verdict(o.file_start[k] + j))});
            }
        }
    }
    return out;
}

inline std::vector<std::string> rows(const std::map<std::string, std::vector<ShownFile>>& view,
                                     bool with_verdicts = true) {
    std::vector<std::string> out;
    for (const auto& [dir, files] : view) {
        out.push_back(dir + "/");
        for (const ShownFile& f : files) {
            std::string row = (dir.empty() ? "" : dir + "/") + f.name + " " + std::to_string(f.size) + " " +
                              std::to_string(f.mtime);
            if (with_verdicts) row += " v" + std::to_string(f.verdict);
            out.push_back(std::move(row));
        }
    }
    return out;
}

inline std::vector<std::string> rows(const FileTable& t, bool with_verdicts = true) {
    FileTableSnapshot s;
    s.table = std::shared_ptr<const FileTable>(&t, [](const FileTable*) {});
    return rows(shown(s), with_verdicts);
}

inline std::vector<std::string> rows(const FileTableSnapshot& s, bool with_verdicts = true) {
    return rows(shown(s), with_verdicts);
}

}  // namespace editor::testing_support
