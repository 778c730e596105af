#include "app/search_panel/results/search_result_model.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "app/search_panel/results/line_window.h"
#include "app/search_panel/worker/search_display.h"

namespace zun_app {

namespace {

int64_t utf16_units(const char* bytes, size_t count) { return utf16_units_of(std::string_view(bytes, count)); }

QString file_name_of(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

SearchResultModel::SearchResultModel(QObject* parent) : QAbstractListModel(parent) {
    register_search_records();
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &SearchResultModel::flush_slice);
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : store_.row_count();
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.column() != 0 || index.row() < 0 ||
        index.row() >= store_.row_count())
        return {};
    const SearchResultStore::Row row = store_.row(index.row());
    return row.is_line ? line_data(row, role) : header_data(row, role);
}

QVariant SearchResultModel::header_data(const SearchResultStore::Row& row, int role) const {
    const StoredFile& file = store_.file(row.file);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return file_name_of(file.path);
    case KindRole:
        return 0;
    case DirRole:
        return file.display_dir;
    case SuffixRole: {
        const QString name = file_name_of(file.path);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? QString() : name.mid(dot + 1);
    }
    case PathRole:
        return file.path;
    case LineCountRole:
        return store_.line_count(row.file);
    case CollapsedRole:
        return store_.collapsed(row.file);
    default:
        return {};
    }
}

QVariant SearchResultModel::line_data(const SearchResultStore::Row& row, int role) const {
    switch (role) {
    case KindRole:
        return 1;
    case PathRole:
        return store_.file(row.file).path;
    case Line0Role:
        return saturate_int(store_.line0(row.file, row.line));
    case Qt::DisplayRole:
    case TextRole:
    case StartsRole:
    case LengthsRole:
    case LoadedRole:
    case ColumnRole:
        break;
    default:
        return {};
    }
    const std::optional<Line> line = line_of(row.file, row.line);
    switch (role) {
    case Qt::DisplayRole: {
        QString shown = QString::number(uint64_t(store_.line0(row.file, row.line)) + 1) + QStringLiteral(": ");
        if (line) shown += line->text;
        return shown;
    }
    case TextRole:
        return line ? line->text : QString(QLatin1String(""));
    case StartsRole:
        return QVariant::fromValue(line ? line->starts : QList<int>());
    case LengthsRole:
        return QVariant::fromValue(line ? line->lengths : QList<int>());
    case LoadedRole:
        return line.has_value();
    default:  // ColumnRole
        return line && !line->starts.isEmpty() ? line->column : 0;
    }
}

void SearchResultModel::reset(quint64 epoch) {
    beginResetModel();
    store_.clear();
    collapse_all_ = false;
    epoch_ = epoch;
    window_start_ = 0;
    focus_row_ = 0;
    cache_.clear();
    inflight_.clear();
    pending_.clear();
    pending_head_ = 0;
    pending_matches_ = 0;
    flush_timer_.stop();
    endResetModel();
}

void SearchResultModel::append_file(quint64 epoch, const StoredFile& file, const QList<int>& lines,
                                    const QList<int>& counts, const QList<MatchSpan>& spans,
                                    const QList<QString>& texts) {
    if (epoch != epoch_ || lines.isEmpty()) return;
    pending_.append(Pending{file, lines, counts, spans, texts});
    pending_matches_ += quint64(spans.size());
    if (flush_timer_.isActive()) return;
    // The first rows of a run go in on the next turn of the event loop.
    flush_timer_.start(store_.file_count() == 0 ? 0 : std::max(kFlushMs, store_.row_count() / 250));
}

void SearchResultModel::flush() {
    flush_timer_.stop();
    insert_pending(pending_.size() - pending_head_);
}

void SearchResultModel::flush_in_slices() {
    flush_timer_.stop();
    flush_slice();
}

void SearchResultModel::flush_slice() {
    // Whole files, at least one, as long as they stay within a slice.
    qsizetype count = 0;
    int64_t rows = 0;
    for (qsizetype f = pending_head_; f < pending_.size(); ++f) {
        const int64_t file_rows = collapse_all_ ? 1 : 1 + int64_t(pending_[f].lines.size());
        if (count > 0 && rows + file_rows > kSliceRows) break;
        rows += file_rows;
        ++count;
    }
    insert_pending(count);
    if (pending_head_ < pending_.size()) flush_timer_.start(0);
}

void SearchResultModel::insert_pending(qsizetype count) {
    if (count <= 0) return;
    const qsizetype begin = pending_head_;
    const qsizetype end = begin + count;

    // What of each file the store takes: normally everything; near its
    // limits the lines that still fit, and nothing after the first cut.
    struct Take {
        qsizetype lines = 0;
    };
    std::vector<Take> takes(static_cast<size_t>(count));
    uint64_t rows_left = store_.rows_left();
    uint64_t spans_left = store_.spans_left();
    int64_t added = 0;
    size_t files = 0;
    size_t lines = 0;
    size_t spans = 0;
    bool full = false;
    for (qsizetype f = begin; f < end && rows_left > 0 && !full; ++f) {
        const Pending& p = std::as_const(pending_)[f];
        --rows_left;
        qsizetype used = 0;
        Take& take = takes[size_t(f - begin)];
        for (qsizetype i = 0; i < p.lines.size(); ++i) {
            const qsizetype n = i < p.counts.size() && p.counts[i] >= 0
                                    ? std::min<qsizetype>(p.counts[i], p.spans.size() - used)
                                    : 0;
            if (rows_left == 0 || uint64_t(n) > spans_left) {
                full = true;
                break;
            }
            --rows_left;
            spans_left -= uint64_t(n);
            used += n;
            ++take.lines;
        }
        if (take.lines > 0) {
            added += collapse_all_ ? 1 : 1 + take.lines;
            ++files;
            lines += size_t(take.lines);
            spans += size_t(used);
        }
    }
    full = full || rows_left == 0;
    store_.reserve_more(files, lines, spans);

    const int old_rows = store_.row_count();
    if (added > 0) beginInsertRows(QModelIndex(), old_rows, int(old_rows + added - 1));
    for (qsizetype f = begin; f < end; ++f) {
        const Pending& p = std::as_const(pending_)[f];
        const qsizetype take = takes[size_t(f - begin)].lines;
        if (take > 0) {
            const int32_t file = store_.add_file(p.file);
            qsizetype used = 0;
            for (qsizetype i = 0; i < take; ++i) {
                const qsizetype n = i < p.counts.size() && p.counts[i] >= 0
                                        ? std::min<qsizetype>(p.counts[i], p.spans.size() - used)
                                        : 0;
                const QString text = p.file.has_texts && i < p.texts.size() ? p.texts[i] : QString();
                store_.add_line(file, uint32_t(std::max(p.lines[i], 0)),
                                std::span<const MatchSpan>(p.spans.constData() + used, size_t(n)), text);
                used += n;
            }
        }
        // Each file's lists are let go as it goes in, not all at the end.
        pending_matches_ -= std::min(pending_matches_, quint64(p.spans.size()));
        pending_[f] = Pending{};
    }
    pending_head_ = end;
    if (full || pending_head_ >= pending_.size()) {
        // After a cut the store takes nothing more of this run.
        pending_.clear();
        pending_head_ = 0;
        pending_matches_ = 0;
    }
    if (added > 0) endInsertRows();
    if (old_rows < std::min(window_start_ + kWindowRows, store_.row_count())) request_missing();
}

int SearchResultModel::window_end() const {
    return int(std::min<int64_t>(int64_t(window_start_) + kWindowRows, store_.row_count()));
}

template <typename F>
void SearchResultModel::for_window_lines(F&& f) const {
    const int end = window_end();
    if (window_start_ >= end) return;
    const SearchResultStore::Row first = store_.row(window_start_);
    int32_t file = first.file;
    int32_t line = first.is_line ? first.line : -1;
    for (int row = window_start_; row < end; ++row) {
        if (line >= 0) f(row, file, line);
        if (store_.collapsed(file) || line + 1 >= store_.line_count(file)) {
            ++file;
            line = -1;
        } else {
            ++line;
        }
    }
}

void SearchResultModel::ensure_window_around(int row) {
    focus_row_ = row;
    const int start = std::max(0, row - kWindowRows / 2);
    if ((row >= window_start_ + kWindowMargin && row < window_start_ + kWindowRows - kWindowMargin) ||
        start == window_start_)
        return;
    window_start_ = start;
    keep_window();
    request_missing();
}

void SearchResultModel::keep_window() {
    QHash<quint64, Line> cache;
    QSet<quint64> inflight;
    for_window_lines([&](int, int32_t file, int32_t line) {
        const quint64 k = key(file, line);
        if (const auto it = cache_.constFind(k); it != cache_.constEnd()) cache.insert(k, *it);
        if (inflight_.contains(k)) inflight.insert(k);
    });
    cache_.swap(cache);
    inflight_.swap(inflight);
}

void SearchResultModel::request_missing() {
    QSet<quint64> fresh;
    bool any_new = false;
    QList<LineRequest> requests;
    std::vector<int64_t> priority;
    for_window_lines([&](int row, int32_t file, int32_t line) {
        const StoredFile& stored = store_.file(file);
        if (stored.has_texts) return;
        const quint64 k = key(file, line);
        if (cache_.contains(k)) return;
        fresh.insert(k);
        any_new = any_new || !inflight_.contains(k);
        const int64_t distance = std::abs(int64_t(row) - focus_row_);
        if (requests.isEmpty() || requests.back().file != file) {
            LineRequest& request = requests.emplace_back();
            request.file = file;
            request.path = stored.path;
            request.size = stored.size;
            request.modified_ms = stored.modified_ms;
            priority.push_back(distance);
        } else {
            priority.back() = std::min(priority.back(), distance);
        }
        LineRequest& request = requests.back();
        request.lines.append(saturate_int(store_.line0(file, line)));
        const std::span<const MatchSpan> spans = store_.matches(file, line);
        request.spans.append(QList<MatchSpan>(spans.begin(), spans.end()));
    });
    if (!any_new) return;
    std::vector<size_t> order(size_t(requests.size()));
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return priority[a] < priority[b]; });
    QList<LineRequest> sorted;
    sorted.reserve(requests.size());
    for (const size_t i : order) sorted.append(std::move(requests[qsizetype(i)]));
    inflight_.swap(fresh);
    ++generation_;
    emit windowRequested(epoch_, generation_, sorted);
}

void SearchResultModel::apply_lines(quint64 epoch, const QList<LoadedLine>& lines) {
    if (epoch != epoch_) return;
    int32_t run_file = -1;
    int run_first = 0;
    int run_last = 0;
    const auto announce = [&] {
        if (run_file < 0 || store_.collapsed(run_file)) return;
        const int header = store_.row_start(run_file);
        const int top = std::max(header + 1 + run_first, window_start_);
        const int bottom = std::min(header + 1 + run_last, window_end() - 1);
        if (top > bottom) return;
        emit dataChanged(index(top), index(bottom),
                         {Qt::DisplayRole, TextRole, StartsRole, LengthsRole, LoadedRole, ColumnRole});
    };
    for (const LoadedLine& loaded : lines) {
        const int line = line_index(loaded.file, loaded.line0);
        if (line < 0) continue;
        const quint64 k = key(loaded.file, line);
        if (!inflight_.remove(k)) continue;
        Line shown = make_line(loaded.text, loaded.starts, loaded.lengths);
        shown.column = saturate_int(uint64_t(int64_t(shown.column) + loaded.column_base));
        cache_.insert(k, std::move(shown));
        if (loaded.file != run_file) {
            announce();
            run_file = loaded.file;
            run_first = run_last = line;
        } else {
            run_first = std::min(run_first, line);
            run_last = std::max(run_last, line);
        }
    }
    announce();
}

void SearchResultModel::toggle_collapsed(int row) {
    flush();
    if (row < 0 || row >= store_.row_count()) return;
    const SearchResultStore::Row r = store_.row(row);
    if (r.is_line) return;
    const int n = store_.line_count(r.file);
    if (store_.collapsed(r.file)) {
        if (n > 0) beginInsertRows(QModelIndex(), row + 1, row + n);
        store_.set_collapsed(r.file, false);
        if (n > 0) endInsertRows();
    } else {
        if (n > 0) beginRemoveRows(QModelIndex(), row + 1, row + n);
        store_.set_collapsed(r.file, true);
        if (n > 0) endRemoveRows();
    }
    emit dataChanged(index(row), index(row), {CollapsedRole});
    keep_window();
    request_missing();
}

void SearchResultModel::set_all_collapsed(bool value) {
    flush();
    beginResetModel();
    store_.set_all_collapsed(value);
    store_.set_collapse_new(value);
    collapse_all_ = value;
    window_start_ = std::min(window_start_, std::max(store_.row_count() - 1, 0));
    endResetModel();
    keep_window();
    request_missing();
}

int SearchResultModel::file_of_row(int row) const {
    if (row < 0 || row >= store_.row_count()) return -1;
    return store_.row(row).file;
}

int SearchResultModel::row_of_file(int file) const {
    if (file < 0 || file >= store_.file_count()) return -1;
    return store_.row_start(file);
}

uint64_t SearchResultModel::matches_before_row(int row) const {
    if (row < 0 || row >= store_.row_count()) return store_.match_count();
    return store_.matches_before_row(row);
}

int SearchResultModel::line_index(int file, int line0) const {
    if (file < 0 || file >= store_.file_count() || line0 < 0) return -1;
    int low = 0;
    int high = store_.line_count(file);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (store_.line0(file, mid) < uint32_t(line0))
            low = mid + 1;
        else
            high = mid;
    }
    return low < store_.line_count(file) && store_.line0(file, low) == uint32_t(line0) ? low : -1;
}

std::optional<SearchResultModel::Line> SearchResultModel::line_of(int file, int line) const {
    if (!store_.file(file).has_texts) {
        const auto it = cache_.constFind(key(file, line));
        if (it == cache_.constEnd()) return std::nullopt;
        return *it;
    }
    const QString text = store_.stored_text(file, line);
    const QByteArray bytes = text.toUtf8();
    const auto size = uint64_t(bytes.size());
    QList<int> starts;
    QList<int> lengths;
    // Spans come in line order: each start is counted on from the last one.
    uint64_t counted_bytes = 0;
    int64_t counted_units = 0;
    for (const MatchSpan& span : store_.matches(file, line)) {
        const uint64_t s = std::min<uint64_t>(span.start, size);
        const uint64_t e = std::min<uint64_t>(s + span.length, size);
        if (e == s) continue;
        if (s < counted_bytes) {
            counted_bytes = 0;
            counted_units = 0;
        }
        counted_units += utf16_units(bytes.constData() + counted_bytes, size_t(s - counted_bytes));
        counted_bytes = s;
        starts.append(saturate_int(uint64_t(counted_units)));
        lengths.append(saturate_int(uint64_t(utf16_units(bytes.constData() + s, size_t(e - s)))));
    }
    return make_line(text, std::move(starts), std::move(lengths));
}

SearchResultModel::Line SearchResultModel::make_line(QString text, QList<int> starts, QList<int> lengths) {
    const int first = starts.isEmpty() ? int(text.size()) : *std::min_element(starts.begin(), starts.end());
    int column = first;
    trim_search_preview(text, column);
    const int removed = first - column;
    if (removed != 0) {
        for (int& start : starts) start -= removed;
    }
    return Line{std::move(text), std::move(starts), std::move(lengths), first};
}

}  // namespace zun_app
