#include "app/search_panel/results/search_line_loader.h"

#include <algorithm>

#include "app/search_panel/results/line_window.h"
#include "editor/encoding/binary_gate.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/line_endings.h"
#include "editor/io/regular_file.h"
#include "editor/search/text_query.h"
#include "editor/workspace/search/text_parts.h"

namespace zun_app {

namespace {

std::filesystem::path to_path(const QString& path) { return std::filesystem::path(path.toStdString()); }

// The first match of a line: the smallest start among its spans.
const SearchLineLoader::ByteSpan* first_of(const std::vector<SearchLineLoader::ByteSpan>& spans) {
    const auto it = std::min_element(spans.begin(), spans.end(),
                                     [](const auto& a, const auto& b) { return a.start < b.start; });
    return it == spans.end() ? nullptr : &*it;
}

// The spans that start inside the shown window, moved to its start.
std::vector<SearchLineLoader::ByteSpan> inside(const std::vector<SearchLineLoader::ByteSpan>& spans,
                                               const WindowedText& shown) {
    std::vector<SearchLineLoader::ByteSpan> out;
    const uint64_t end = shown.start + shown.text.size();
    for (const auto& span : spans) {
        if (span.start < shown.start || span.start >= end) continue;
        out.push_back({span.start - shown.start, std::min(span.length, end - span.start)});
    }
    return out;
}

std::vector<SearchLineLoader::ByteSpan> spans_of(const QList<MatchSpan>& stored) {
    std::vector<SearchLineLoader::ByteSpan> out;
    out.reserve(size_t(stored.size()));
    for (const MatchSpan& s : stored) out.push_back({s.start, s.length});
    return out;
}

std::vector<SearchLineLoader::ByteSpan> found_in(const editor::TextQuery* query, std::string_view text) {
    std::vector<SearchLineLoader::ByteSpan> out;
    if (query == nullptr || !query->is_valid()) return out;
    for (const editor::Range& r : query->find_all(text)) out.push_back({r.start, r.length()});
    return out;
}

// A line held whole (or its head): cut around its first span.
WindowedText shown_part(std::string_view line, const std::vector<SearchLineLoader::ByteSpan>& spans) {
    const SearchLineLoader::ByteSpan* first = first_of(spans);
    if (first == nullptr) return window_of_line(line, nullptr, 0);
    const uint64_t column = first->start;
    return window_of_line(line, &column, first->length);
}

}  // namespace

SearchLineLoader::SearchLineLoader(QObject* parent) : QObject(parent) { register_search_records(); }

SearchLineLoader::~SearchLineLoader() = default;

void SearchLineLoader::set_query(quint64 epoch, const QString& query, bool match_case, bool whole_word, bool regex) {
    const std::lock_guard guard(lock_);
    query_ = query;
    match_case_ = match_case;
    whole_word_ = whole_word;
    regex_ = regex;
    query_epoch_.store(epoch);
}

bool SearchLineLoader::stale(quint64 epoch, quint64 generation) const {
    return query_epoch_.load() != epoch || superseded_.load() > generation;
}

const editor::TextQuery* SearchLineLoader::query_for(quint64 epoch) {
    if (compiled_ && compiled_epoch_ == epoch) return compiled_.get();
    QByteArray pattern;
    editor::SearchOptions options;
    {
        const std::lock_guard guard(lock_);
        if (query_epoch_.load() != epoch) return nullptr;
        pattern = query_.toUtf8();
        options = editor::SearchOptions{match_case_, whole_word_, regex_};
    }
    compiled_ = std::make_unique<editor::TextQuery>(std::string_view(pattern.constData(), size_t(pattern.size())), options);
    compiled_epoch_ = epoch;
    return compiled_.get();
}

void SearchLineLoader::read(const QString& path) {
    editor::RegularFile file;
    std::string error;
    const bool opened = file.open(to_path(path), &error);
    const int64_t size = opened ? int64_t(file.size()) : -1;
    const int64_t mtime_ns = opened ? file.mtime_ns() : 0;
    const int64_t mtime = opened ? mtime_ns / 1'000'000 : -1;
    if (opened && cached_valid_ && cached_path_ == path && cached_size_ == size && cached_mtime_ == mtime) return;
    cached_path_ = path;
    cached_size_ = size;
    cached_mtime_ = mtime;
    cached_mtime_ns_ = mtime_ns;
    cached_valid_ = false;
    too_large_ = false;
    content_.clear();
    line_starts_.clear();
    if (!opened) return;  // gone, unreadable, or not a regular file
    if (size > kWholeReadBytes) {
        cached_valid_ = too_large_ = true;
        return;
    }
    std::string bytes;
    ++reads_;
    if (!file.read_all(bytes, &error)) return;
    if (bytes.size() > uint64_t(kWholeReadBytes)) bytes.resize(size_t(kWholeReadBytes));
    const std::string_view gate = std::string_view(bytes).substr(0, std::min(bytes.size(), editor::kBinarySniffBytes));
    if (!editor::has_text_bom(gate) && editor::looks_binary(gate)) return;
    // UTF-8, judged from the head as the engine's streamed reader judges
    // it, is taken as it stands; other encodings are decoded.
    using editor::encoding::TextEncoding;
    const TextEncoding head =
        editor::encoding::detect_prefix(std::string_view(bytes).substr(0, std::min<size_t>(bytes.size(), 65536)));
    if (head == TextEncoding::Utf8 || head == TextEncoding::Utf8Bom) {
        if (head == TextEncoding::Utf8Bom && bytes.size() >= 3) bytes.erase(0, 3);
        content_ = std::move(bytes);
    } else {
        auto decoded = editor::encoding::decode_text(bytes);
        if (!decoded || editor::wide_text_undecoded(gate, decoded->encoding)) return;
        content_ = std::move(decoded->text);
    }
    if (content_.find('\r') != std::string::npos) editor::normalize_to_lf(content_);
    line_starts_.reserve(size_t(count_lf(content_)) + 1);
    line_starts_.push_back(0);
    append_lf_ends(content_, line_starts_);
    cached_valid_ = true;
}

QList<LoadedLine> SearchLineLoader::load_request(const LineRequest& request, bool unchanged,
                                                 const editor::TextQuery* query) {
    QList<LoadedLine> out;
    out.reserve(request.lines.size());
    const auto stored_spans = [&](qsizetype i) {
        return i < request.spans.size() ? spans_of(request.spans[i]) : std::vector<ByteSpan>{};
    };

    // Files too large to hold: the wanted lines' windows from the big-file reader.
    std::vector<LargeFileLines::Wanted> wanted;
    std::optional<std::vector<LargeFileLines::Found>> found;
    if (cached_valid_ && too_large_) {
        for (qsizetype i = 0; i < request.lines.size(); ++i) {
            if (request.lines[i] < 0) continue;
            LargeFileLines::Wanted w{uint32_t(request.lines[i]), false, 0, 0};
            if (unchanged) {
                const std::vector<ByteSpan> spans = stored_spans(i);
                if (const ByteSpan* first = first_of(spans)) {
                    w.has_match = true;
                    w.column = first->start;
                    w.length = first->length;
                }
            }
            wanted.push_back(w);
        }
        std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
        wanted.erase(std::unique(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.line == b.line; }),
                     wanted.end());
        found = large_.read(to_path(cached_path_), uint64_t(cached_size_), cached_mtime_ns_, wanted);
    }

    for (qsizetype i = 0; i < request.lines.size(); ++i) {
        LoadedLine line;
        line.file = request.file;
        line.line0 = request.lines[i];
        const int32_t number = request.lines[i];
        WindowedText shown;
        std::vector<ByteSpan> spans;
        bool has_text = false;
        if (cached_valid_ && too_large_) {
            const auto it = std::lower_bound(wanted.begin(), wanted.end(), number,
                                             [](const auto& w, int32_t n) { return int64_t(w.line) < n; });
            if (found && number >= 0 && it != wanted.end() && int64_t(it->line) == number) {
                const LargeFileLines::Found& f = (*found)[size_t(it - wanted.begin())];
                if (f.found) {
                    has_text = true;
                    if (unchanged && it->has_match) {
                        shown = f.text;
                        spans = inside(stored_spans(i), shown);
                    } else {
                        // A head of the line: searched, then cut around the match.
                        spans = unchanged ? stored_spans(i) : found_in(query, f.text.text);
                        shown = shown_part(f.text.text, spans);
                        spans = inside(spans, shown);
                    }
                }
            }
        } else if (cached_valid_ && number >= 0 && size_t(number) < line_starts_.size()) {
            has_text = true;
            const uint64_t from = line_starts_[size_t(number)];
            const size_t lf = content_.find('\n', from);
            const std::string_view whole =
                std::string_view(content_).substr(from, (lf == std::string::npos ? content_.size() : lf) - from);
            spans = unchanged ? stored_spans(i) : found_in(query, whole);
            shown = shown_part(whole, spans);
            spans = inside(spans, shown);
        }
        if (has_text) {
            line.text = QString::fromUtf8(shown.text.data(), qsizetype(shown.text.size()));
            line.column_base = saturate_int(uint64_t(std::max<int64_t>(0, shown.units_before)));
            to_qchars(shown.text, spans, line);
        }
        out.append(std::move(line));
    }
    return out;
}

void SearchLineLoader::load(quint64 epoch, quint64 generation, const QList<LineRequest>& requests) {
    for (const LineRequest& request : requests) {
        if (stale(epoch, generation)) return;
        read(request.path);
        const bool unchanged = cached_valid_ && cached_size_ == request.size && cached_mtime_ == request.modified_ms;
        const editor::TextQuery* query = nullptr;
        if (!unchanged) {
            query = query_for(epoch);
            if (query == nullptr) return;
        }
        QList<LoadedLine> lines = load_request(request, unchanged, query);
        if (stale(epoch, generation)) return;
        emit linesLoaded(epoch, lines);
    }
}

void SearchLineLoader::to_qchars(std::string_view text, const std::vector<ByteSpan>& spans, LoadedLine& line) {
    uint64_t s0 = 0;
    int64_t c0 = 0;
    for (const ByteSpan& span : spans) {
        const uint64_t s = std::min<uint64_t>(span.start, text.size());
        const uint64_t n = std::min<uint64_t>(text.size() - s, span.length);
        if (n == 0) continue;
        const int64_t column =
            s >= s0 ? c0 + utf16_units_of(text.substr(s0, s - s0)) : utf16_units_of(text.substr(0, s));
        line.starts.append(saturate_int(uint64_t(column)));
        line.lengths.append(saturate_int(uint64_t(utf16_units_of(text.substr(s, n)))));
        s0 = s;
        c0 = column;
    }
}

SearchLineLoader::Hits SearchLineLoader::matches_in(const editor::TextQuery& query, std::string_view text) {
    LoadedLine line;
    to_qchars(text, found_in(&query, text), line);
    Hits hits;
    for (qsizetype i = 0; i < line.starts.size(); ++i) hits.append({line.starts[i], line.lengths[i]});
    return hits;
}

SearchLineLoader::Hits SearchLineLoader::match_line(const QString& text, const QString& pattern, bool match_case,
                                                    bool whole_word, bool regex) {
    const QByteArray p = pattern.toUtf8();
    const editor::TextQuery query(std::string_view(p.constData(), size_t(p.size())),
                                  editor::SearchOptions{match_case, whole_word, regex});
    const QByteArray bytes = text.toUtf8();
    return matches_in(query, std::string_view(bytes.constData(), size_t(bytes.size())));
}

}  // namespace zun_app
