#include "editor/workspace/watch/watch_map.h"

namespace editor::detail {
namespace {

// `path` itself and every path below it, as a range of the sorted map: below
// "a" lies everything from "a/" up to, not including, "a0" ("0" follows "/").
template <class Map, class F>
void for_subtree(Map& map, std::string_view path, F&& f) {
    if (path.empty()) {
        for (auto it = map.begin(); it != map.end(); ++it) f(it);
        return;
    }
    if (auto self = map.find(path); self != map.end()) f(self);
    std::string low(path);
    low.push_back('/');
    std::string high(path);
    high.push_back('0');
    for (auto it = map.lower_bound(low), end = map.lower_bound(high); it != end; ++it) f(it);
}

}  // namespace

void WatchMap::put(int wd, const std::string& path, std::vector<int>& displaced) {
    if (auto old = by_wd_.find(wd); old != by_wd_.end()) {
        if (old->second == path) return;
        if (auto p = by_path_.find(old->second); p != by_path_.end() && p->second == wd) by_path_.erase(p);
        old->second = path;
    } else {
        by_wd_.emplace(wd, path);
    }
    auto [it, inserted] = by_path_.try_emplace(path, wd);
    if (!inserted && it->second != wd) {
        displaced.push_back(it->second);
        by_wd_.erase(it->second);
        it->second = wd;
    }
}

const std::string* WatchMap::path_of(int wd) const {
    const auto it = by_wd_.find(wd);
    return it == by_wd_.end() ? nullptr : &it->second;
}

void WatchMap::erase(int wd) {
    const auto it = by_wd_.find(wd);
    if (it == by_wd_.end()) return;
    if (auto p = by_path_.find(it->second); p != by_path_.end() && p->second == wd) by_path_.erase(p);
    by_wd_.erase(it);
}

std::vector<int> WatchMap::subtree(std::string_view path) const {
    std::vector<int> wds;
    for_subtree(by_path_, path, [&](auto it) { wds.push_back(it->second); });
    return wds;
}

std::vector<int> WatchMap::take_subtree(std::string_view path) {
    std::vector<int> wds = subtree(path);
    for (const int wd : wds) erase(wd);
    return wds;
}

std::vector<int> WatchMap::all() const {
    std::vector<int> wds;
    wds.reserve(by_wd_.size());
    for (const auto& [wd, path] : by_wd_) wds.push_back(wd);
    return wds;
}

}  // namespace editor::detail
