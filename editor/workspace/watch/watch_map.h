// The folder watches of one watcher: watch descriptor to root-relative folder
// path and back, with whole subtrees found by path prefix.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace editor::detail {

class WatchMap {
public:
    // Records `wd` as the watch of `path`. A watch that had another path
    // moves; a different watch that had this path is returned in `displaced`
    // (its folder is no longer here) and forgotten.
    void put(int wd, const std::string& path, std::vector<int>& displaced);

    // Null when the watch is unknown.
    const std::string* path_of(int wd) const;
    bool has_path(std::string_view path) const { return by_path_.find(path) != by_path_.end(); }
    // -1 when the folder has no watch.
    int wd_of(std::string_view path) const {
        const auto it = by_path_.find(path);
        return it == by_path_.end() ? -1 : it->second;
    }

    // Forgets one watch (the kernel dropped it).
    void erase(int wd);
    // Forgets `path` and every folder below it; returns their watches.
    std::vector<int> take_subtree(std::string_view path);
    // The watches of `path` and every folder below it.
    std::vector<int> subtree(std::string_view path) const;

    size_t size() const { return by_wd_.size(); }
    std::vector<int> all() const;

private:
    std::unordered_map<int, std::string> by_wd_;
    std::map<std::string, int, std::less<>> by_path_;
};

}  // namespace editor::detail
