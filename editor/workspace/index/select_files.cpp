#include "editor/workspace/index/select_files.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "editor/workspace/index/cancel_flag.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/index/trigram_collector.h"
#include "editor/workspace/rules/well_formed_utf8.h"
#include "editor/workspace/table/file_table.h"

namespace editor::cidx {

namespace {

constexpr uint64_t kPollEvery = 4096;

enum class Narrow { Done, Stopped };

// Marks in `bits` the files of one segment that may hold every trigram.
Narrow narrow_segment(const SegmentView& view, const std::vector<uint32_t>& trigrams, std::vector<char>& bits,
                      const std::atomic<bool>* cancel) {
    std::vector<uint32_t> found;
    found.reserve(trigrams.size());
    for (const uint32_t t : trigrams) {
        const SegmentView::Lookup lookup = view.lookup(t);
        if (lookup.status == SegmentView::LookupStatus::Absent) return Narrow::Done;
        if (lookup.status == SegmentView::LookupStatus::Damaged) {
            std::fill(bits.begin(), bits.end(), char{1});
            return Narrow::Done;
        }
        found.push_back(lookup.index);
    }
    std::vector<std::pair<uint32_t, uint32_t>> by_freq;
    by_freq.reserve(found.size());
    for (const uint32_t i : found) by_freq.emplace_back(view.doc_freq(i), i);
    std::sort(by_freq.begin(), by_freq.end());

    std::vector<uint32_t> candidates;
    std::vector<uint32_t> next;
    bool first = true;
    for (const auto& [freq, index] : by_freq) {
        if (cancelled(cancel)) return Narrow::Stopped;
        std::optional<std::vector<uint32_t>> list = view.files_of(index);
        if (!list) {
            std::fill(bits.begin(), bits.end(), char{1});
            return Narrow::Done;
        }
        if (first) {
            candidates = std::move(*list);
            first = false;
        } else {
            next.clear();
            std::set_intersection(candidates.begin(), candidates.end(), list->begin(), list->end(),
                                  std::back_inserter(next));
            candidates.swap(next);
        }
        if (candidates.empty()) return Narrow::Done;
    }
    for (const uint32_t f : candidates)
        if (f < bits.size()) bits[f] = 1;
    return Narrow::Done;
}

}  // namespace

std::optional<Selection> select_files(const OpenIndex& index, const TableMatch& match, const FileTable& table,
                                      std::string_view literal, std::span<const std::string> changed,
                                      const std::atomic<bool>* cancel) {
    if (literal.size() < 3) return std::nullopt;
    if (literal.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    if (!is_well_formed_utf8(literal)) return std::nullopt;
    const uint64_t rows = table.file_count();
    if (match.size() != rows) return std::nullopt;

    TrigramCollector collector;
    const std::vector<uint32_t> trigrams = collector.collect(literal);
    if (trigrams.empty()) return std::nullopt;

    const auto& views = index.views();
    std::vector<std::vector<char>> segment_bits(views.size());
    bool stopped = false;
    for (size_t s = 0; s < views.size(); ++s) {
        segment_bits[s].assign(views[s].file_count(), char{0});
        if (stopped) continue;
        if (narrow_segment(views[s], trigrams, segment_bits[s], cancel) == Narrow::Stopped) {
            std::fill(segment_bits[s].begin(), segment_bits[s].end(), char{0});
            stopped = true;
        }
    }
    if (cancelled(cancel)) return std::nullopt;

    const std::unordered_set<std::string_view> changed_set(changed.begin(), changed.end());
    const bool all_changed = changed_set.contains(std::string_view());
    std::vector<char> dir_changed;
    if (!changed_set.empty() && !all_changed) {
        dir_changed.assign(table.dir_count(), char{0});
        for (size_t d = 0; d < table.dir_count(); ++d) {
            const std::string_view path = table.dir_paths[d];
            if (path.empty()) continue;
            bool hit = changed_set.contains(path);
            for (size_t slash = path.find('/'); !hit && slash != std::string_view::npos;
                 slash = path.find('/', slash + 1))
                hit = changed_set.contains(path.substr(0, slash));
            dir_changed[d] = hit ? 1 : 0;
        }
    }

    Selection selection;
    selection.search.assign(rows, false);
    selection.vouched.assign(rows, false);
    std::string rel;
    for (uint64_t row = 0; row < rows; ++row) {
        if (row % kPollEvery == 0 && cancelled(cancel)) return std::nullopt;
        if (table.verdict(row) == FileVerdict::Binary) continue;
        bool is_changed = all_changed;
        if (!is_changed && !changed_set.empty()) {
            is_changed = dir_changed[table.data.file_dir[row]] != 0;
            if (!is_changed) {
                base_rel(table, row, rel);
                is_changed = changed_set.contains(rel);
            }
        }
        const uint64_t slot = match.at(row);
        if (!is_changed && slot != TableMatch::kNone) {
            const uint32_t position = TableMatch::segment_of(slot);
            const uint32_t file = TableMatch::file_of(slot);
            if (position < views.size() && file < segment_bits[position].size()) {
                if (segment_bits[position][file] != 0) {
                    selection.search[row] = true;
                    selection.vouched[row] = true;
                }
                continue;
            }
        }
        selection.search[row] = true;
    }
    return selection;
}

}  // namespace editor::cidx
