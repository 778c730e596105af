#include "app/search_panel/results/search_result_store.h"

#include <algorithm>

namespace zun_app {

namespace {

template <typename T>
uint64_t reserved_bytes(const std::vector<T>& array) {
    return uint64_t(array.capacity()) * sizeof(T);
}

// Room for `more` elements, growing by at least half again as much, the way
// appending one by one would.
template <typename T>
void grow_for(std::vector<T>& array, size_t more) {
    const size_t needed = array.size() + more;
    if (needed > array.capacity()) array.reserve(std::max(needed, array.capacity() + array.capacity() / 2));
}

}  // namespace

void SearchResultStore::clear() {
    files_.clear();
    first_line_.clear();
    collapsed_.clear();
    row_start_.clear();
    lines_.clear();
    spans_.clear();
    texts_.clear();
    row_count_ = 0;
    collapse_new_ = false;
}

int32_t SearchResultStore::add_file(StoredFile file) {
    if (!room_for_row()) return -1;
    files_.push_back(std::move(file));
    first_line_.push_back(uint32_t(lines_.size()));
    collapsed_.push_back(collapse_new_ ? 1 : 0);
    row_start_.push_back(int32_t(row_count_));
    ++row_count_;
    return int32_t(files_.size()) - 1;
}

void SearchResultStore::reserve_more(size_t files, size_t lines, size_t matches) {
    grow_for(files_, files);
    grow_for(first_line_, files);
    grow_for(collapsed_, files);
    grow_for(row_start_, files);
    grow_for(lines_, lines);
    grow_for(spans_, matches);
}

void SearchResultStore::add_line(int32_t file, uint32_t line0, std::span<const MatchSpan> matches,
                                 const QString& text) {
    if (files_.empty() || file != int32_t(files_.size()) - 1) return;
    if (!room_for_row() || matches.size() > spans_left()) return;
    const auto global_line = int32_t(lines_.size());
    lines_.push_back(LineRec{line0, uint32_t(spans_.size())});
    spans_.insert(spans_.end(), matches.begin(), matches.end());
    if (files_.back().has_texts) texts_.insert(global_line, text);
    if (collapsed_.back() == 0) ++row_count_;
}

int32_t SearchResultStore::line_count(int32_t file) const {
    const size_t next = size_t(file) + 1 < first_line_.size() ? first_line_[size_t(file) + 1] : lines_.size();
    return int32_t(next - first_line_[size_t(file)]);
}

std::span<const MatchSpan> SearchResultStore::matches(int32_t file, int32_t line) const {
    const size_t g = global(file, line);
    const size_t begin = lines_[g].first_match;
    const size_t end = g + 1 < lines_.size() ? lines_[g + 1].first_match : spans_.size();
    return std::span<const MatchSpan>(spans_).subspan(begin, end - begin);
}

QString SearchResultStore::stored_text(int32_t file, int32_t line) const {
    const auto it = texts_.constFind(int32_t(global(file, line)));
    return it == texts_.constEnd() ? QString() : *it;
}

SearchResultStore::Row SearchResultStore::row(int32_t row) const {
    const auto after = std::upper_bound(row_start_.begin(), row_start_.end(), row);
    const auto file = int32_t(after - row_start_.begin()) - 1;
    const int32_t start = row_start_[size_t(file)];
    if (row == start) return Row{false, file, -1};
    return Row{true, file, row - start - 1};
}

uint64_t SearchResultStore::matches_before_row(int32_t row) const {
    const Row r = this->row(row);
    const size_t g = size_t(first_line_[size_t(r.file)]) + size_t(r.is_line ? r.line : 0);
    return g < lines_.size() ? lines_[g].first_match : spans_.size();
}

uint64_t SearchResultStore::memory_estimate() const {
    uint64_t bytes = reserved_bytes(files_) + reserved_bytes(first_line_) + reserved_bytes(collapsed_) +
                     reserved_bytes(row_start_) + reserved_bytes(lines_) + reserved_bytes(spans_);
    for (const StoredFile& file : files_) bytes += 2 * uint64_t(file.path.size() + file.display_dir.size());
    for (const QString& text : texts_) bytes += 2 * uint64_t(text.size()) + 48;
    return bytes;
}

void SearchResultStore::set_collapsed(int32_t file, bool collapsed) {
    if (this->collapsed(file) == collapsed) return;
    collapsed_[size_t(file)] = collapsed ? 1 : 0;
    recompute_rows();
}

void SearchResultStore::set_all_collapsed(bool collapsed) {
    std::fill(collapsed_.begin(), collapsed_.end(), uint8_t(collapsed ? 1 : 0));
    recompute_rows();
}

void SearchResultStore::recompute_rows() {
    uint32_t rows = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        row_start_[i] = int32_t(rows);
        rows += uint32_t(rows_of(int32_t(i)));
    }
    row_count_ = rows;
}

}  // namespace zun_app
