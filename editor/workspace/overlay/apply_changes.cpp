#include "editor/workspace/overlay/apply_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>

#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/ignore_list.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/list_directory.h"
#include "editor/workspace/scan/listing.h"
#include "editor/workspace/scan/open_folder.h"
#include "editor/workspace/scan/walk_tree.h"

namespace editor {
namespace {

std::string parent_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string join(const std::string& dir, std::string_view name) {
    return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

// The folders of the root, reached one name at a time from the root's own
// descriptor (never through a link, and at any depth).
class RootFolder {
public:
    explicit RootFolder(const std::filesystem::path& root)
        : fd_(detail::open_folder_at(AT_FDCWD, root.c_str(), /*follow_link=*/true)) {}
    ~RootFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    RootFolder(const RootFolder&) = delete;
    RootFolder& operator=(const RootFolder&) = delete;

    // The folder holding `rel`, open (the caller closes it); -1 when it
    // cannot be reached.
    int open_parent(std::string_view rel) const {
        return fd_ < 0 ? -1 : detail::open_folder_below(fd_, detail::parent_rel(rel));
    }

    // The entry itself, not a link to one, is a folder.
    bool is_directory_here(std::string_view rel) const {
        if (rel.empty()) return fd_ >= 0;
        const int parent = open_parent(rel);
        if (parent < 0) return false;
        struct ::stat st {};
        const bool folder = ::fstatat(parent, std::string(detail::last_name(rel)).c_str(), &st,
                                      AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(st.st_mode);
        ::close(parent);
        return folder;
    }

    // A folder here that can be listed; one whose reading is refused for
    // permission lists as empty.
    bool listable_dir(std::string_view rel) const {
        if (rel.empty()) return fd_ >= 0;
        const int parent = open_parent(rel);
        if (parent < 0) return false;
        const int fd = detail::open_folder_at(parent, std::string(detail::last_name(rel)).c_str());
        const bool listable = fd >= 0 || errno == EACCES;
        if (fd >= 0) ::close(fd);
        ::close(parent);
        return listable;
    }

private:
    int fd_;
};

struct WorkDir {
    std::vector<OverlayFile> files;  // ascending by name
    std::vector<uint8_t> verdicts;   // parallel to files
};

// The working state of one call: which table rows are hidden and the current
// file lists of changed and new folders.
class Work {
public:
    Work(const FileTable& base, const FileTableOverlay* overlay) : base_(base), hidden_(base.dir_count(), false) {
        if (overlay == nullptr) return;
        for (const uint32_t row : overlay->hidden_dirs) {
            if (row < hidden_.size()) hidden_[row] = true;
        }
        for (size_t k = 0; k < overlay->dirs.size(); ++k) {
            const OverlayDir& d = overlay->dirs[k];
            WorkDir w;
            w.files = d.files;
            w.verdicts.reserve(d.files.size());
            for (size_t j = 0; j < d.files.size(); ++j) {
                w.verdicts.push_back(static_cast<uint8_t>(overlay->verdict(overlay->file_start[k] + j)));
            }
            dirs_.emplace(d.path, std::move(w));
        }
    }

    bool changed() const { return changed_; }

    bool exists(const std::string& dir) const { return dirs_.count(dir) != 0 || visible_row(dir).has_value(); }

    void remove_subtree(const std::string& dir) {
        if (!exists(dir)) return;
        changed_ = true;
        if (const auto row = row_of(dir)) hidden_[*row] = true;
        const auto [first, last] = rows_below(dir);
        for (size_t r = first; r < last; ++r) hidden_[r] = true;
        if (dir.empty()) {
            dirs_.clear();
            return;
        }
        dirs_.erase(dir);
        dirs_.erase(dirs_.lower_bound(dir + "/"), dirs_.lower_bound(dir + "0"));
    }

    void set_dir(const std::string& dir, WorkDir w) {
        if (const auto it = dirs_.find(dir); it != dirs_.end()) {
            if (same_files(it->second.files, w.files)) return;
        } else if (const auto row = visible_row(dir)) {
            if (same_as_row(*row, w.files)) return;
        }
        changed_ = true;
        if (const auto row = row_of(dir)) hidden_[*row] = true;
        dirs_[dir] = std::move(w);
    }

    // The listing's files by name, with the verdicts of files whose name,
    // size and time are unchanged when `carry` is set.
    WorkDir work_dir_of(const detail::Listing& l, bool carry) const {
        std::vector<uint32_t> order(l.file_count());
        std::iota(order.begin(), order.end(), 0u);
        const auto name = [&l](uint32_t k) {
            return std::string_view(l.names).substr(l.name_offsets[k], l.name_lengths[k]);
        };
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return name(a) < name(b); });
        WorkDir w;
        w.files.reserve(order.size());
        for (const uint32_t k : order) w.files.push_back(OverlayFile{std::string(name(k)), l.sizes[k], l.mtimes[k]});
        w.verdicts.assign(w.files.size(), 0);
        if (!carry) return w;
        if (const auto it = dirs_.find(l.rel); it != dirs_.end()) {
            const WorkDir& old = it->second;
            size_t at = 0;
            for (size_t j = 0; j < w.files.size(); ++j) {
                while (at < old.files.size() && old.files[at].name < w.files[j].name) ++at;
                if (at < old.files.size() && same_file(old.files[at], w.files[j])) w.verdicts[j] = old.verdicts[at];
            }
        } else if (const auto row = visible_row(l.rel)) {
            uint64_t at = base_.dir_first_file[*row];
            const uint64_t end = base_.dir_first_file[*row + 1];
            for (size_t j = 0; j < w.files.size(); ++j) {
                while (at < end && base_.file_name(at) < w.files[j].name) ++at;
                if (at < end && base_.file_name(at) == w.files[j].name && base_.data.file_size[at] == w.files[j].size &&
                    base_.data.file_mtime[at] == w.files[j].mtime) {
                    w.verdicts[j] = static_cast<uint8_t>(base_.verdict(at));
                }
            }
        }
        return w;
    }

    // The folders directly below `dir` that the snapshot shows.
    std::set<std::string> children(const std::string& dir) const {
        std::set<std::string> out;
        const size_t prefix = dir.empty() ? 0 : dir.size() + 1;
        const auto [first, last] = rows_below(dir);
        for (size_t r = first; r < last; ++r) {
            const std::string& p = base_.dir_paths[r];
            if (!hidden_[r] && p.find('/', prefix) == std::string::npos) out.insert(p);
        }
        auto it = dir.empty() ? dirs_.begin() : dirs_.lower_bound(dir + "/");
        const auto end = dir.empty() ? dirs_.end() : dirs_.lower_bound(dir + "0");
        for (; it != end; ++it) {
            if (!it->first.empty() && it->first.find('/', prefix) == std::string::npos) out.insert(it->first);
        }
        return out;
    }

    std::shared_ptr<const FileTableOverlay> finish() {
        std::vector<uint32_t> hidden;
        for (size_t r = 0; r < hidden_.size(); ++r) {
            if (hidden_[r]) hidden.push_back(static_cast<uint32_t>(r));
        }
        std::vector<OverlayDir> dirs;
        dirs.reserve(dirs_.size());
        std::vector<uint8_t> verdicts;
        for (auto& [path, w] : dirs_) {
            verdicts.insert(verdicts.end(), w.verdicts.begin(), w.verdicts.end());
            dirs.push_back(OverlayDir{path, std::move(w.files)});
        }
        return std::make_shared<const FileTableOverlay>(std::move(hidden), std::move(dirs), verdicts);
    }

private:
    static bool same_file(const OverlayFile& a, const OverlayFile& b) {
        return a.name == b.name && a.size == b.size && a.mtime == b.mtime;
    }
    static bool same_files(const std::vector<OverlayFile>& a, const std::vector<OverlayFile>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_file);
    }
    bool same_as_row(size_t row, const std::vector<OverlayFile>& files) const {
        const uint64_t first = base_.dir_first_file[row];
        if (base_.dir_first_file[row + 1] - first != files.size()) return false;
        for (size_t j = 0; j < files.size(); ++j) {
            if (base_.file_name(first + j) != files[j].name || base_.data.file_size[first + j] != files[j].size ||
                base_.data.file_mtime[first + j] != files[j].mtime) {
                return false;
            }
        }
        return true;
    }

    // Table rows are sorted by path in byte order, row 0 the root.
    std::optional<size_t> row_of(std::string_view dir) const {
        const auto& paths = base_.dir_paths;
        const auto it = std::lower_bound(paths.begin(), paths.end(), dir,
                                         [](const std::string& a, std::string_view b) { return a < b; });
        if (it == paths.end() || *it != dir) return std::nullopt;
        return static_cast<size_t>(it - paths.begin());
    }
    std::optional<size_t> visible_row(std::string_view dir) const {
        const auto row = row_of(dir);
        if (!row || hidden_[*row]) return std::nullopt;
        return row;
    }
    // The rows strictly below `dir`: from dir + "/" up to dir + "0" ("0"
    // is the byte after "/"); for the root every row after row 0.
    std::pair<size_t, size_t> rows_below(const std::string& dir) const {
        const auto& paths = base_.dir_paths;
        if (dir.empty()) return {paths.empty() ? 0 : 1, paths.size()};
        const auto low = std::lower_bound(paths.begin(), paths.end(), dir + "/");
        const auto high = std::lower_bound(low, paths.end(), dir + "0");
        return {static_cast<size_t>(low - paths.begin()), static_cast<size_t>(high - paths.begin())};
    }

    const FileTable& base_;
    std::vector<bool> hidden_;
    std::map<std::string, WorkDir, std::less<>> dirs_;
    bool changed_ = false;
};

class Apply {
public:
    Apply(const FileTable& base, const FileTableOverlay* overlay, const RootRules& rules,
          const std::atomic<bool>& cancel)
        : work(base, overlay), root_(base.root), folders_(root_), rules_(rules), cancel_(cancel) {}

    // Walks `dir` and everything below it afresh; its files start unjudged.
    ApplyStatus add_subtree(const std::string& dir) {
        if (!folders_.listable_dir(dir)) return ApplyStatus::Applied;
        const IgnoreChainPtr chain =
            dir.empty() ? rules_.base_chain : chain_for_dir(rules_, root_, parent_of(dir), chains_);
        ScanProgress progress;
        detail::Walked walked = detail::walk_tree(root_, dir, chain, rules_, 1, progress, cancel_);
        if (walked.status == detail::kWalkCancelled) return ApplyStatus::Cancelled;
        if (walked.status != detail::kWalkDone)
            return folders_.listable_dir(dir) ? ApplyStatus::Rescan : ApplyStatus::Applied;
        for (const detail::Listing& l : walked.listings) work.set_dir(l.rel, work.work_dir_of(l, false));
        return ApplyStatus::Applied;
    }

    ApplyStatus redo(const std::string& dir) {
        work.remove_subtree(dir);
        const ApplyStatus status = add_subtree(dir);
        redone_.insert(dir);
        return status;
    }

    // `path` is a folder redone in this call, or lies below one.
    bool within_redone(const std::string& path) const {
        if (redone_.count(path) != 0) return true;
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (redone_.count(path.substr(0, slash)) != 0) return true;
        }
        return false;
    }

    // Lists one folder again, one level; folders that went are removed and
    // new ones walked.
    ApplyStatus relist(const std::string& folder) {
        detail::Listing listing;
        listing.rel = folder;
        std::vector<std::string> subdirs;
        uint32_t status = detail::kCannotOpen;
        if (folders_.is_directory_here(folder)) {
            const IgnoreChainPtr chain = chain_for_dir(rules_, root_, folder, chains_);
            detail::ListContext context;
            // The root may be a link to a folder, as for a scan, and must be readable.
            context.follow_link = folder.empty();
            context.refused_is_empty = !folder.empty();
            context.root = &root_;
            context.rel = folder;
            const int parent = folder.empty() ? -1 : folders_.open_parent(folder);
            if (folder.empty() || parent >= 0) {
                if (parent >= 0) context.at = parent;
                const std::filesystem::path name = folder.empty() ? root_ : std::filesystem::path(std::string(detail::last_name(folder)));
                status = detail::list_directory(name, listing, subdirs, cancel_, rules_, chain.get(), &context);
            }
            if (parent >= 0) ::close(parent);
        }
        if (status == detail::kCannotOpen) {
            if (folder.empty()) return ApplyStatus::Rescan;
            work.remove_subtree(folder);
            return ApplyStatus::Applied;
        }
        if (status == detail::kNamesTooLarge) return ApplyStatus::Rescan;
        if (cancel_.load()) return ApplyStatus::Cancelled;

        std::set<std::string> fresh;
        for (const std::string& name : subdirs) fresh.insert(join(folder, name));
        for (const std::string& old : work.children(folder)) {
            if (fresh.count(old) == 0) work.remove_subtree(old);
        }
        work.set_dir(folder, work.work_dir_of(listing, true));
        for (const std::string& sub : fresh) {
            if (work.exists(sub)) continue;
            const ApplyStatus added = add_subtree(sub);
            if (added != ApplyStatus::Applied) return added;
        }
        return ApplyStatus::Applied;
    }

    bool listable_dir(std::string_view rel) const { return folders_.listable_dir(rel); }

    Work work;

private:
    const std::filesystem::path root_;
    const RootFolder folders_;
    const RootRules& rules_;
    const std::atomic<bool>& cancel_;
    IgnoreChainCache chains_;
    std::set<std::string> redone_;
};

}  // namespace

ApplyResult apply_changes(const FileTableSnapshot& snapshot, const RootRules& rules,
                          const std::vector<std::string>& changed, const std::vector<std::string>& created,
                          const std::atomic<bool>& cancel) {
    ApplyResult result;
    if (!snapshot.table) return result;
    Apply apply(*snapshot.table, snapshot.overlay.get(), rules, cancel);
    const auto fail = [](ApplyStatus status) {
        ApplyResult r;
        r.status = status;
        return r;
    };

    std::set<std::string> to_relist;
    std::set<std::string> to_redo;
    for (const std::string& p : changed) {
        std::string parent = parent_of(p);
        if (!rules.use_ignore_files) {
            to_relist.insert(std::move(parent));
            continue;
        }
        const bool top_level = p.find('/') == std::string::npos;
        if (is_git_info_exclude(p, rules.ignore_case) || (top_level && is_gitignore_name(p, rules.ignore_case))) {
            return result;  // the ignore rules of the whole root changed
        }
        const std::string_view name = top_level ? std::string_view(p) : std::string_view(p).substr(parent.size() + 1);
        if (is_gitignore_name(name, rules.ignore_case) && apply.work.exists(parent)) {
            to_redo.insert(std::move(parent));
        } else {
            to_relist.insert(std::move(parent));
        }
    }

    for (const std::string& dir : to_redo) {
        if (apply.within_redone(dir)) continue;
        const ApplyStatus status = apply.redo(dir);
        if (status != ApplyStatus::Applied) return fail(status);
    }

    // A folder moved into place under a known name produced no events of its
    // own for what it holds.
    const std::set<std::string> arrived(created.begin(), created.end());
    for (const std::string& p : arrived) {
        if (p.empty() || apply.within_redone(p) || !apply.work.exists(p) || !apply.listable_dir(p)) continue;
        const ApplyStatus status = apply.redo(p);
        if (status != ApplyStatus::Applied) return fail(status);
    }

    std::set<std::string> relisted;
    for (const std::string& wanted : to_relist) {
        std::string folder = wanted;
        while (!folder.empty() && !apply.work.exists(folder)) folder = parent_of(folder);
        if (!relisted.insert(folder).second) continue;
        const ApplyStatus status = apply.relist(folder);
        if (status != ApplyStatus::Applied) return fail(status);
    }

    result.status = ApplyStatus::Applied;
    result.changed = apply.work.changed();
    result.overlay = result.changed ? apply.work.finish() : snapshot.overlay;
    return result;
}

ApplyResult apply_changes(const FileTableSnapshot& snapshot, const RootRules& rules,
                          const std::vector<std::string>& changed, const std::atomic<bool>& cancel) {
    return apply_changes(snapshot, rules, changed, {}, cancel);
}

}  // namespace editor
