#include "editor/layout/layout_manager.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

#include "editor/layout/row_stops.h"

namespace editor::layout {
namespace {

// One sequence for every manager of the process; the first value is 1.
uint64_t next_layout_generation() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

int saturate_int(uint64_t value) { return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value); }

int saturate_int(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Bounds of LayoutManager::edited_texts_: longer lines are read from the
// piece table on every edit, and past the totals every kept text goes.
constexpr uint64_t kEditedTextLineBytes = uint64_t{64} << 10;
constexpr uint64_t kEditedTextBytes = uint64_t{8} << 20;
constexpr size_t kEditedTextLines = 16384;

uint32_t saturate_line(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, static_cast<int64_t>(UINT32_MAX)));
}

}  // namespace

uint64_t LayoutManager::Geometry::rows() const {
    if (layout != nullptr) return layout->lines.size();
    return long_rows != nullptr ? long_rows->row_count() : 0;
}

LayoutManager::LayoutManager(const Document& document, const IWidthMeasurer& measurer,
                             const IGraphemeSegmenter& segmenter, int tab_width)
    : document_(document),
      measurer_(measurer),
      segmenter_(segmenter),
      tab_width_(tab_width > 0 ? tab_width : 4),
      layout_generation_(next_layout_generation()),
      seen_size_(document.table.size()) {
    VisualLine empty;
    empty.stop_x.push_back(0);
    empty.stop_byte.push_back(0);
    empty_layout_.lines.push_back(std::move(empty));
}

LayoutManager::~LayoutManager() = default;

// Settings and stamps ------------------------------------------------------------

double LayoutManager::effective_wrap_width() const {
    return wrap_enabled_ ? std::max(wrap_width_, double(measurer_.space_advance())) : kNoWrapWidth;
}

LayoutStamps LayoutManager::stamps() const {
    return {revision_, layout_generation_, effective_wrap_width(), measurer_.generation(), indent_generation_};
}

bool LayoutManager::is_current(const ParagraphLayout& layout) const {
    return layout.layout_generation == layout_generation_ && layout.width == effective_wrap_width() &&
           layout.measurer_generation == measurer_.generation() && layout.indent_generation == indent_generation_;
}

bool LayoutManager::is_current(const LongEntry& entry) const {
    return entry.layout_generation == layout_generation_ && entry.width == effective_wrap_width() &&
           entry.measurer_generation == measurer_.generation() && entry.indent_generation == indent_generation_;
}

LongLineSettings LayoutManager::long_line_settings() const {
    return {wrap_enabled_, effective_wrap_width(), tab_width_, wrap_indent_mode_, cell_grid_};
}

// Lines ----------------------------------------------------------------------------

LayoutManager::LineSpan LayoutManager::span_of(uint32_t line) const {
    const PieceTable& t = table();
    const uint64_t size = t.size();
    if (line >= t.line_count()) return {size, 0};
    const uint64_t start = t.offset_of_line(line);
    uint64_t end = t.next_line_start(line);
    end = std::clamp(end, start, size);
    if (end > start && t.at(end - 1) == '\n') --end;
    if (end > start && t.at(end - 1) == '\r') --end;
    return {start, end - start};
}

std::string LayoutManager::line_text(uint32_t line) const {
    const LineSpan s = span_of(line);
    return s.length == 0 ? std::string() : table().substr(s.start, s.length);
}

uint64_t LayoutManager::line_length(uint32_t line) const { return span_of(line).length; }

bool LayoutManager::is_long_line(uint32_t line) const { return line_length(line) > limits_.paragraph_bytes; }

bool LayoutManager::is_hidden(uint32_t line) const { return fold_view_ && fold_view_->is_hidden(line); }

// Layouts ----------------------------------------------------------------------------

LayoutManager::LongEntry* LayoutManager::find_long(uint32_t line) const {
    for (LongEntry& e : long_lines_) {
        if (e.line == line) return &e;
    }
    return nullptr;
}

LayoutManager::LongEntry& LayoutManager::long_entry(uint32_t line, const LineSpan& span) const {
    LongEntry* entry = find_long(line);
    if (entry != nullptr && is_current(*entry) && entry->rows->length() == span.length) {
        entry->used = ++long_clock_;
        return *entry;
    }
    if (entry == nullptr) {
        if (long_lines_.size() < kLongLineCapacity) {
            entry = &long_lines_.emplace_back();
        } else {
            entry = &*std::min_element(long_lines_.begin(), long_lines_.end(),
                                       [](const LongEntry& a, const LongEntry& b) { return a.used < b.used; });
        }
    }
    entry->rows.reset();  // the old rows go before the new ones are built
    entry->line = line;
    entry->layout_generation = layout_generation_;
    entry->width = effective_wrap_width();
    entry->measurer_generation = measurer_.generation();
    entry->indent_generation = indent_generation_;
    entry->rows = std::make_unique<LongLineRows>(ParagraphSpan{&table(), span.start, span.length}, measurer_,
                                                 segmenter_, long_line_settings(), limits_);
    entry->used = ++long_clock_;
    return *entry;
}

void LayoutManager::splice_long(uint32_t at, int removed, int inserted) {
    const int64_t gone = std::max(removed, 0);
    const int64_t shift = static_cast<int64_t>(std::max(inserted, 0)) - gone;
    std::erase_if(long_lines_, [&](const LongEntry& e) { return e.line >= at && e.line <= at + gone; });
    for (LongEntry& e : long_lines_) {
        if (e.line > at) e.line = saturate_line(static_cast<int64_t>(e.line) + shift);
    }
}

LayoutManager::Geometry LayoutManager::geometry(uint32_t line) const {
    Geometry g;
    const LineSpan s = span_of(line);
    g.span = {&table(), s.start, s.length};
    if (line >= table().line_count()) {
        g.layout = &empty_layout_;
        return g;
    }
    if (s.length > limits_.paragraph_bytes) {
        g.long_rows = long_entry(line, s).rows.get();
        return g;
    }
    const double width = effective_wrap_width();
    if (const ParagraphLayout* hit =
            cache_.peek(line, layout_generation_, width, measurer_.generation(), indent_generation_)) {
        cache_.touch(*cache_.find(line));
        g.layout = hit;
        return g;
    }
    g.layout = &lay_out(line, table().substr(s.start, s.length));
    return g;
}

const ParagraphLayout& LayoutManager::lay_out(uint32_t line, std::string_view text) const {
    // A stale entry is replaced in its node, a new one goes to the front.
    ParagraphLayout fresh = wrap_paragraph(text, effective_wrap_width(), measurer_, segmenter_, tab_width_,
                                           wrap_indent_mode_, cell_grid_);
    fresh.layout_generation = layout_generation_;
    fresh.indent_generation = indent_generation_;
    cache_.put(line, std::move(fresh));
    return (*cache_.find(line))->layout;
}

const ParagraphLayout& LayoutManager::layout_of(uint32_t line) const {
    const Geometry g = geometry(line);
    if (g.layout != nullptr) return *g.layout;
    long_layout_ = g.long_rows->boundaries_layout(g.span);
    long_layout_.layout_generation = layout_generation_;
    long_layout_.indent_generation = indent_generation_;
    return long_layout_;
}

// Rows of one line -----------------------------------------------------------------------

RowBounds LayoutManager::row_bounds(const Geometry& g, uint64_t sub_row) const {
    if (g.layout != nullptr) return {g.layout->lines[sub_row].start, g.layout->lines[sub_row].end};
    return g.long_rows->row(g.span, sub_row);
}

double LayoutManager::row_indent(const Geometry& g, uint64_t sub_row) const {
    return g.layout != nullptr ? g.layout->lines[sub_row].indent : g.long_rows->row_indent(sub_row);
}

double LayoutManager::x_in(const Geometry& g, uint64_t sub_row, uint64_t byte) const {
    if (g.layout != nullptr) return row_x_at(g.layout->lines[sub_row], byte);
    return g.long_rows->x_at(g.span, sub_row, byte);
}

uint64_t LayoutManager::byte_in(const Geometry& g, uint64_t sub_row, double x) const {
    if (g.layout != nullptr) return row_byte_at_x(g.layout->lines[sub_row], x);
    return g.long_rows->byte_at_x(g.span, sub_row, x);
}

uint64_t LayoutManager::sub_row_of_byte(const Geometry& g, uint64_t byte) const {
    if (g.long_rows != nullptr) return g.long_rows->row_of_byte(g.span, byte);
    const std::vector<VisualLine>& rows = g.layout->lines;
    const auto it = std::partition_point(rows.begin(), rows.end(), [byte](const VisualLine& r) { return r.end < byte; });
    const auto k = static_cast<uint64_t>(it - rows.begin());
    if (it != rows.end() && it->start <= byte) return k;
    return k > 0 ? k - 1 : 0;
}

int LayoutManager::clamp_sub_row(const Geometry& g, int64_t sub_row) const {
    const int64_t last = static_cast<int64_t>(std::min<uint64_t>(g.rows(), INT_MAX)) - 1;
    return static_cast<int>(std::clamp<int64_t>(sub_row, 0, std::max<int64_t>(last, 0)));
}

// Queries -----------------------------------------------------------------------------------

int LayoutManager::effective_rows(uint32_t line) const {
    if (is_hidden(line)) return 0;
    if (!wrap_enabled_) return 1;
    if (const ParagraphLayout* hit =
            cache_.peek(line, layout_generation_, effective_wrap_width(), measurer_.generation(), indent_generation_)) {
        return saturate_int(static_cast<uint64_t>(hit->lines.size()));
    }
    if (const LongEntry* e = find_long(line); e != nullptr && is_current(*e) && e->rows->length() == line_length(line)) {
        return saturate_int(e->rows->row_count());
    }
    return 1;
}

RowRef LayoutManager::row_at(int row) const {
    if (index().total_rows() == 0) return RowRef{};
    const uint32_t line = index().paragraph_at_visual_line(row);
    const Geometry g = geometry(line);
    const int sub = clamp_sub_row(g, static_cast<int64_t>(row) - static_cast<int64_t>(index().visual_lines_before(line)));
    const RowBounds bounds = row_bounds(g, static_cast<uint64_t>(sub));
    RowRef ref;
    ref.line = line;
    ref.start = bounds.start;
    ref.end = bounds.end;
    ref.first = sub == 0;
    ref.paragraph = line;
    ref.sub_row = sub;
    ref.indent = row_indent(g, static_cast<uint64_t>(sub));
    return ref;
}

int LayoutManager::first_visual_row_of(uint32_t line) const {
    uint32_t shown = line;
    if (is_hidden(line)) {
        const std::vector<FoldView::Hidden>& spans = fold_view_->hidden();
        const auto it = std::partition_point(spans.begin(), spans.end(),
                                             [line](const FoldView::Hidden& h) { return h.last < line; });
        if (it != spans.end() && it->first > 0) shown = it->first - 1;
    }
    return saturate_int(index().visual_lines_before(shown));
}

int LayoutManager::visual_row_of(uint32_t line, uint64_t byte) const {
    if (is_hidden(line)) return first_visual_row_of(line);
    const uint64_t base = index().visual_lines_before(line);
    return saturate_int(base + sub_row_of_byte(geometry(line), byte));
}

double LayoutManager::x_at(uint32_t line, int sub_row, uint64_t byte) const {
    const Geometry g = geometry(line);
    if (sub_row < 0 || static_cast<uint64_t>(sub_row) >= g.rows()) return 0;
    return x_in(g, static_cast<uint64_t>(sub_row), byte);
}

uint64_t LayoutManager::byte_at_x(uint32_t line, int sub_row, double x) const {
    const Geometry g = geometry(line);
    if (sub_row < 0 || static_cast<uint64_t>(sub_row) >= g.rows()) return 0;
    return byte_in(g, static_cast<uint64_t>(sub_row), x);
}

VisualPos LayoutManager::move_visual(uint32_t line, int sub_row, int delta, double preferred_x) const {
    const uint32_t total = index().total_rows();
    if (total == 0) return {0, 0, byte_in(geometry(0), 0, preferred_x)};
    const int64_t target = std::clamp<int64_t>(
        static_cast<int64_t>(index().visual_lines_before(line)) + sub_row + delta, 0, static_cast<int64_t>(total) - 1);
    const uint32_t landed = index().paragraph_at_visual_line(saturate_int(target));
    const Geometry g = geometry(landed);
    const int sub = clamp_sub_row(g, target - static_cast<int64_t>(index().visual_lines_before(landed)));
    return {landed, sub, byte_in(g, static_cast<uint64_t>(sub), preferred_x)};
}

VisualPos LayoutManager::home_end_visual(uint32_t line, int sub_row, bool end) const {
    const Geometry g = geometry(line);
    const int sub = clamp_sub_row(g, sub_row);
    const RowBounds bounds = row_bounds(g, static_cast<uint64_t>(sub));
    return {line, sub, end ? bounds.end : bounds.start};
}

void LayoutManager::row_stops_between(uint32_t line, int sub_row, double x_from, double x_to,
                                      std::vector<RowStop>& out) const {
    out.clear();
    const Geometry g = geometry(line);
    if (sub_row < 0 || static_cast<uint64_t>(sub_row) >= g.rows()) return;
    if (g.long_rows != nullptr) {
        g.long_rows->stops_between(g.span, static_cast<uint64_t>(sub_row), x_from, x_to, out);
        return;
    }
    const VisualLine& row = g.layout->lines[static_cast<size_t>(sub_row)];
    const size_t after =
        static_cast<size_t>(std::upper_bound(row.stop_x.begin(), row.stop_x.end(), x_from) - row.stop_x.begin());
    for (size_t k = after > 0 ? after - 1 : 0; k < row.stop_x.size(); ++k) {
        out.push_back({row.stop_byte[k], row.stop_x[k]});
        if (row.stop_x[k] >= x_to) break;
    }
}

double LayoutManager::row_extent(uint32_t line, int sub_row) const {
    const Geometry g = geometry(line);
    if (sub_row < 0 || static_cast<uint64_t>(sub_row) >= g.rows()) return 0;
    if (g.long_rows != nullptr) return g.long_rows->row_width(g.span, static_cast<uint64_t>(sub_row));
    return g.layout->lines[static_cast<size_t>(sub_row)].width;
}

void LayoutManager::set_long_line_pass_deferred(bool deferred) {
    if (limits_.deferred_pass == deferred) return;
    limits_.deferred_pass = deferred;
    long_lines_.clear();
}

bool LayoutManager::long_line_pass_pending(uint32_t line) const {
    if (!is_long_line(line)) return false;
    const Geometry g = geometry(line);
    return g.long_rows != nullptr && !g.long_rows->pass_complete();
}

uint64_t LayoutManager::long_line_pass_reached(uint32_t line) const {
    if (!is_long_line(line)) return line_length(line);
    const Geometry g = geometry(line);
    return g.long_rows != nullptr ? g.long_rows->pass_reached() : 0;
}

bool LayoutManager::ingest_long_line_pass(uint32_t line, const LongLineRows::PassState& pass,
                                          const LayoutStamps& stamps) {
    if (!(stamps == this->stamps()) || !is_long_line(line)) return false;
    const Geometry g = geometry(line);
    if (g.long_rows == nullptr || !g.long_rows->adopt_pass(pass)) return false;
    if (!index_stale_) index_.update(line, rows_for_index(line));  // a stale index counts it when built
    return true;
}

// The row index ------------------------------------------------------------------------------

int LayoutManager::rows_for_index(uint32_t line) const {
    if (is_hidden(line)) return 0;
    if (!wrap_enabled_) return 1;
    return saturate_int(geometry(line).rows());
}

const VisualLineIndex& LayoutManager::index() const {
    if (index_stale_) build_index();
    return index_;
}

VisualLineIndex& LayoutManager::index() {
    if (index_stale_) build_index();
    return index_;
}

void LayoutManager::build_index() const {
    index_stale_ = false;
    ++index_builds_;
    const uint32_t n = table().line_count();
    // Lines that count other than one row: hidden ones, and with wrap on the
    // cached ones (only they can count more, so probing them gives the same
    // as probing every line).
    std::vector<std::pair<uint32_t, int32_t>> other;
    if (wrap_enabled_) {
        const double width = effective_wrap_width();
        for (uint32_t line : cache_.lines_by_recency()) {
            if (line >= n) continue;
            if (const ParagraphLayout* hit =
                    cache_.peek(line, layout_generation_, width, measurer_.generation(), indent_generation_)) {
                const int rows = saturate_int(static_cast<uint64_t>(hit->lines.size()));
                if (rows != 1) other.emplace_back(line, rows);
            }
        }
        for (const LongEntry& e : long_lines_) {
            if (e.line < n && is_current(e) && e.rows->length() == line_length(e.line)) {
                const int rows = saturate_int(e.rows->row_count());
                if (rows != 1) other.emplace_back(e.line, rows);
            }
        }
    }
    const bool hides = fold_view_ && !fold_view_->hidden().empty();
    if (other.empty() && !hides) {
        index_.reset_uniform(n);
        return;
    }
    std::vector<int32_t> rows(n, 1);
    for (const auto& [line, count] : other) rows[line] = count;
    if (hides) {
        for (const FoldView::Hidden& h : fold_view_->hidden()) {
            for (uint64_t line = h.first; line <= h.last && line < n; ++line) rows[line] = 0;
        }
    }
    index_.reset(std::move(rows));
}

void LayoutManager::splice_index(uint32_t line, int removed, int inserted) {
    // Lines [line, line + removed] became [line, line + inserted]; their
    // layouts left the cache, the lines after them only moved. The fold view
    // is still the one from before the edit until the view installs the
    // remapped one, and a rebuild reads it at the new line numbers: while it
    // hides lines, rebuild to keep exactly those counts.
    if (index_stale_) return;  // the coming build counts the lines as they are now
    const uint64_t n = table().line_count();
    const bool folds_hide = fold_view_ && !fold_view_->hidden().empty();
    if (folds_hide || index().line_count() + static_cast<uint64_t>(inserted) != n + static_cast<uint64_t>(removed) ||
        line >= n || static_cast<uint64_t>(line) + static_cast<uint64_t>(inserted) >= n) {
        rebuild_index();
        return;
    }
    std::vector<int32_t> rows(static_cast<size_t>(inserted) + 1);
    for (size_t k = 0; k < rows.size(); ++k) rows[k] = effective_rows(static_cast<uint32_t>(line + k));
    index().splice(line, static_cast<size_t>(removed) + 1, rows);
}

void LayoutManager::clear_layouts() {
    cache_.clear();
    long_lines_.clear();
    drop_edited_texts();
}

// Texts of edited lines -----------------------------------------------------------------------

std::string* LayoutManager::edited_text_after(uint32_t line, const Document::Change& change) {
    const auto it = edited_texts_.find(line);
    if (it == edited_texts_.end()) return nullptr;
    std::string& text = it->second;
    const uint64_t before = text.size();
    // The change lies within the line (it holds no line break). It is applied
    // only where it falls inside the kept text, not in the line break.
    const uint64_t start = table().offset_of_line(line);
    const uint64_t at = change.offset >= start ? change.offset - start : UINT64_MAX;
    const uint64_t n = change.text.size();
    bool applied = false;
    if (at <= before && change.kind == Document::Change::kInsert) {
        text.insert(static_cast<size_t>(at), change.text);
        applied = true;
    } else if (at <= before && n <= before - at && change.kind == Document::Change::kErase &&
               text.compare(static_cast<size_t>(at), static_cast<size_t>(n), change.text) == 0) {
        text.erase(static_cast<size_t>(at), static_cast<size_t>(n));
        applied = true;
    }
    edited_text_bytes_ = edited_text_bytes_ - before + text.size();
    // A CR that ends up last would be taken as part of a CR LF break.
    if (!applied || (!text.empty() && text.back() == '\r')) {
        drop_edited_text(line);
        return nullptr;
    }
    return &text;
}

void LayoutManager::keep_edited_text(uint32_t line, std::string text) {
    if (text.size() > kEditedTextLineBytes) return;
    if (edited_texts_.size() >= kEditedTextLines || edited_text_bytes_ + text.size() > kEditedTextBytes)
        drop_edited_texts();
    edited_text_bytes_ += text.size();
    edited_texts_.emplace(line, std::move(text));
}

void LayoutManager::drop_edited_text(uint32_t line) {
    const auto it = edited_texts_.find(line);
    if (it == edited_texts_.end()) return;
    edited_text_bytes_ -= it->second.size();
    edited_texts_.erase(it);
}

void LayoutManager::drop_edited_texts() {
    if (edited_texts_.empty()) return;  // clear() would still wipe every bucket
    edited_texts_.clear();
    edited_text_bytes_ = 0;
}

int LayoutManager::relayout_edited_line(uint32_t line, const std::string* kept) {
    if (kept == nullptr) {
        const LineSpan s = span_of(line);
        if (line >= table().line_count() || s.length > limits_.paragraph_bytes) return rows_for_index(line);
        std::string text = table().substr(s.start, s.length);
        const int rows = saturate_int(static_cast<uint64_t>(lay_out(line, text).lines.size()));
        keep_edited_text(line, std::move(text));
        return rows;
    }
    if (kept->size() > limits_.paragraph_bytes) {
        // Now a long line: its rows take the long-line road.
        drop_edited_text(line);
        return rows_for_index(line);
    }
    const int rows = saturate_int(static_cast<uint64_t>(lay_out(line, *kept).lines.size()));
    if (kept->size() > kEditedTextLineBytes || edited_text_bytes_ > kEditedTextBytes) drop_edited_text(line);
    return rows;
}

void LayoutManager::reset_layouts() {
    clear_layouts();
    layout_generation_ = next_layout_generation();
    rebuild_index();
}

void LayoutManager::relayout_settings() {
    clear_layouts();
    layout_generation_ = next_layout_generation();
    // Without wrap every visible line is one row whatever the setting.
    if (wrap_enabled_) rebuild_index();
}

// Changes ----------------------------------------------------------------------------------------

void LayoutManager::set_wrap_enabled(bool enabled) {
    if (enabled == wrap_enabled_) return;
    wrap_enabled_ = enabled;
    reset_layouts();
}

void LayoutManager::set_tab_width(int tab_width) {
    const int width = tab_width > 0 ? tab_width : 4;
    if (width == tab_width_) return;
    tab_width_ = width;
    relayout_settings();
}

void LayoutManager::set_wrap_indent_mode(WrapIndentMode mode) {
    if (mode == wrap_indent_mode_) return;
    wrap_indent_mode_ = mode;
    ++indent_generation_;
    relayout_settings();
}

void LayoutManager::set_cell_grid(bool cell_grid) {
    if (cell_grid == cell_grid_) return;
    cell_grid_ = cell_grid;
    relayout_settings();
}

bool LayoutManager::set_fold_view(const FoldView* view) {
    FoldView next = view != nullptr ? *view : FoldView();
    const bool same = fold_view_ && fold_view_->same_folds_as(next);
    fold_view_ = std::move(next);
    if (same) return false;
    rebuild_index();
    return true;
}

void LayoutManager::on_width_changed(double width) {
    if (width == wrap_width_) return;
    wrap_width_ = width;
    relayout_settings();
}

void LayoutManager::on_font_changed() { relayout_settings(); }

void LayoutManager::on_line_count_changed() { reset_layouts(); }

void LayoutManager::on_folds_changed() { rebuild_index(); }

void LayoutManager::invalidate_all_layouts() {
    clear_layouts();
    layout_generation_ = next_layout_generation();
}

void LayoutManager::set_long_line_limits(const LongLineLimits& limits) {
    limits_ = limits;
    relayout_settings();
}

void LayoutManager::lay_out_all() {
    if (!wrap_enabled_) {
        rebuild_index();
        return;
    }
    const uint32_t n = table().line_count();
    std::vector<int32_t> rows(n, 0);
    for (uint32_t line = 0; line < n; ++line) rows[line] = rows_for_index(line);
    index_.reset(std::move(rows));
    index_stale_ = false;
    ++index_builds_;
}

void LayoutManager::on_text_changed(const Document::Change& change) {
    using Change = Document::Change;
    const uint64_t size = table().size();
    const uint64_t bytes = change.text.size();
    if ((change.kind == Change::kInsert && seen_size_ + bytes != size) ||
        (change.kind == Change::kErase && seen_size_ != size + bytes)) {
        drop_edited_texts();
    }
    seen_size_ = size;
    if (change.kind == Change::kLineIndex || change.kind == Change::kEncoding) {
        drop_edited_texts();
        return;
    }
    ++revision_;
    if (change.kind != Change::kInsert && change.kind != Change::kErase) {
        reset_layouts();
        return;
    }
    const uint32_t line = table().line_at(change.offset);
    const auto breaks = static_cast<uint64_t>(std::count(change.text.begin(), change.text.end(), '\n'));
    if (breaks > 0) {
        const int n = saturate_int(breaks);
        const int removed = change.kind == Change::kErase ? n : 0;
        const int inserted = change.kind == Change::kInsert ? n : 0;
        drop_edited_texts();
        cache_.splice_lines(line, removed, inserted);
        splice_long(line, removed, inserted);
        splice_index(line, removed, inserted);
        return;
    }
    cache_.invalidate(line);
    std::string* kept = edited_text_after(line, change);
    if (LongEntry* e = find_long(line)) {
        drop_edited_text(line);
        kept = nullptr;
        const LineSpan s = span_of(line);
        if (is_current(*e) && s.length > limits_.paragraph_bytes && s.start <= change.offset) {
            // Rows before the edit stay; the rest is walked again.
            e->rows->apply_edit({&table(), s.start, s.length}, change.offset - s.start);
            e->used = ++long_clock_;
        } else {
            std::erase_if(long_lines_, [line](const LongEntry& entry) { return entry.line == line; });
        }
    }
    if (!wrap_enabled_ || is_hidden(line) || find_long(line) != nullptr) {
        drop_edited_text(line);
        index().update(line, rows_for_index(line));
        return;
    }
    index().update(line, relayout_edited_line(line, kept));
}

bool LayoutManager::ingest(uint32_t line, ParagraphLayout layout, const LayoutStamps& stamps) {
    if (!(stamps == this->stamps())) return false;
    if (line >= table().line_count() || layout.lines.empty()) return false;
    int rows = saturate_int(static_cast<uint64_t>(layout.lines.size()));
    if (is_long_line(line)) {
        // Kept as row boundaries only, never as a whole layout: take the count
        // (the manager's own rows when it has them).
        if (const LongEntry* e = find_long(line); e != nullptr && is_current(*e)) rows = saturate_int(e->rows->row_count());
    } else {
        layout.layout_generation = layout_generation_;
        layout.width = stamps.width;
        layout.measurer_generation = stamps.measurer_generation;
        layout.indent_generation = indent_generation_;
        cache_.put(line, std::move(layout));
    }
    index().update(line, is_hidden(line) ? 0 : (wrap_enabled_ ? rows : 1));
    return true;
}

bool LayoutManager::count_rows_now(uint32_t line) {
    if (!wrap_enabled_ || line >= table().line_count()) return false;
    const int rows = rows_for_index(line);
    VisualLineIndex& rows_index = index();
    if (rows_index.row_count(line) == rows) return false;
    rows_index.update(line, rows);
    return true;
}

int LayoutManager::ingest_row_counts(uint32_t first_line, const std::vector<int>& counts, const LayoutStamps& stamps) {
    if (!(stamps == this->stamps()) || counts.empty()) return 0;
    const uint64_t n = table().line_count();
    uint64_t k = 0;
    for (; k < counts.size() && first_line + k < n; ++k) {
        const auto line = static_cast<uint32_t>(first_line + k);
        // A visible line always shows at least one row.
        index().update(line, is_hidden(line) ? 0 : std::max(counts[k], 1));
    }
    return saturate_int(k);
}

}  // namespace editor::layout
