#include "editor/workspace/scan/build_table.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "editor/workspace/table/file_table.h"

namespace editor::detail {
namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFull;

std::string_view name_of(const Listing& l, uint32_t k) {
    return std::string_view(l.names).substr(l.name_offsets[k], l.name_lengths[k]);
}

}  // namespace

Built build_table(std::vector<Listing> listings, const FileTable* previous) {
    Built built;
    std::sort(listings.begin(), listings.end(), [](const Listing& a, const Listing& b) { return a.rel < b.rel; });

    std::unordered_map<std::string_view, uint32_t> previous_dirs;
    if (previous != nullptr) {
        previous_dirs.reserve(previous->dir_paths.size());
        for (size_t d = 0; d < previous->dir_paths.size(); ++d) {
            previous_dirs.emplace(previous->dir_paths[d], static_cast<uint32_t>(d));
        }
    }

    uint64_t total_files = 0;
    uint64_t total_names = 0;
    for (const Listing& l : listings) {
        total_names += l.names.size() + (l.rel.size() - std::min(l.rel.size(), l.rel.rfind('/') + 1));
        if (!l.verdicts.empty() && l.verdicts.size() != l.file_count()) {
            built.error = "a listing's verdicts do not match its files";
            return built;
        }
        total_files += l.file_count();
    }
    if (listings.size() > kMax32 || total_files > kMax32) {
        built.error = "the table is too large";
        return built;
    }
    if (previous != nullptr && previous->dir_count() == listings.size()) {
        built.changed = total_files != previous->file_count();
    }

    FileTableData data;
    data.dir_parent.reserve(listings.size());
    data.dir_name_offset.reserve(listings.size());
    data.dir_name_length.reserve(listings.size());
    data.file_dir.reserve(total_files);
    data.file_name_offset.reserve(total_files);
    data.file_name_length.reserve(total_files);
    data.file_size.reserve(total_files);
    data.file_mtime.reserve(total_files);
    data.file_verdict.reserve(total_files);
    if (total_names <= kMax32) data.names.reserve(total_names);

    std::unordered_map<std::string_view, uint32_t> new_dirs;
    new_dirs.reserve(listings.size());
    std::vector<uint32_t> order;
    for (size_t i = 0; i < listings.size(); ++i) {
        Listing& l = listings[i];
        const uint32_t index = static_cast<uint32_t>(i);
        new_dirs.emplace(l.rel, index);
        const size_t slash = l.rel.rfind('/');
        const std::string_view rel = l.rel;
        const std::string_view dir_name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        uint32_t parent = 0;
        if (i > 0 || !rel.empty()) {
            const std::string_view parent_rel = slash == std::string::npos ? std::string_view() : rel.substr(0, slash);
            const auto it = new_dirs.find(parent_rel);
            if (rel.empty() || it == new_dirs.end() || it->second == index) {
                built.error = "a directory's parent is missing";
                return built;
            }
            parent = it->second;
        }
        if (static_cast<uint64_t>(data.names.size()) + dir_name.size() + l.names.size() > kMax32) {
            built.error = "the table is too large";
            return built;
        }
        data.dir_parent.push_back(parent);
        data.dir_name_offset.push_back(static_cast<uint32_t>(data.names.size()));
        data.dir_name_length.push_back(static_cast<uint16_t>(dir_name.size()));
        data.names.append(dir_name);

        const uint32_t files = static_cast<uint32_t>(l.file_count());
        order.resize(files);
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&l](uint32_t a, uint32_t b) { return name_of(l, a) < name_of(l, b); });

        uint64_t cursor = 0;
        uint64_t end = 0;
        if (previous != nullptr) {
            const auto found = previous_dirs.find(rel);
            if (found == previous_dirs.end()) {
                built.changed = true;
            } else {
                cursor = previous->dir_first_file[found->second];
                end = previous->dir_first_file[found->second + 1];
            }
        }
        for (const uint32_t k : order) {
            const std::string_view name = name_of(l, k);
            uint8_t verdict = 0;
            if (previous != nullptr) {
                while (cursor < end && previous->file_name(cursor) < name) ++cursor;
                if (cursor < end && previous->file_name(cursor) == name &&
                    previous->data.file_size[cursor] == l.sizes[k] && previous->data.file_mtime[cursor] == l.mtimes[k]) {
                    verdict = static_cast<uint8_t>(previous->verdict(cursor));
                } else {
                    built.changed = true;
                }
            }
            if (!l.verdicts.empty()) verdict = l.verdicts[k];
            data.file_dir.push_back(index);
            data.file_name_offset.push_back(static_cast<uint32_t>(data.names.size()));
            data.file_name_length.push_back(l.name_lengths[k]);
            data.file_size.push_back(l.sizes[k]);
            data.file_mtime.push_back(l.mtimes[k]);
            data.file_verdict.push_back(verdict);
            data.names.append(name);
        }
        // Release the listing's memory; its `rel` stays, as a key of new_dirs.
        std::string().swap(l.names);
        std::vector<uint32_t>().swap(l.name_offsets);
        std::vector<uint16_t>().swap(l.name_lengths);
        std::vector<uint64_t>().swap(l.sizes);
        std::vector<int64_t>().swap(l.mtimes);
        std::vector<uint8_t>().swap(l.verdicts);
    }
    if (!is_valid(data)) {
        built.error = "the folder holds a name the table cannot store";
        return built;
    }
    built.data = std::move(data);
    return built;
}

}  // namespace editor::detail
