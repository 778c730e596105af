#include "editor/workspace/search/search_one_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/encoding/binary_gate.h"
#include "editor/encoding/byte_scan.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/encoding/line_endings.h"
#include "editor/io/path_to_utf8.h"
#include "editor/search/regex_program.h"
#include "editor/search/text_query.h"
#include "editor/workspace/scan/file_stamp.h"
#include "editor/workspace/search/regex_lines.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/table/file_table.h"

namespace editor {

namespace {

using detail::add_matches;
using detail::MatchBudget;
using detail::TextPlace;

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();
// Files up to this size are read whole before the binary test: one read.
constexpr uint64_t kWholeReadBytes = 64u << 10;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

uint32_t add_lines(uint32_t line, uint64_t count) {
    const uint64_t sum = static_cast<uint64_t>(line) + count;
    return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(sum);
}

uint64_t count_lf(std::string_view text) {
    return detail::count_byte(reinterpret_cast<const unsigned char*>(text.data()), text.size(), '\n');
}

std::string& pending_slot() {
    thread_local std::string s;
    return s;
}
std::string& working_slot() {
    thread_local std::string s;
    return s;
}

// The streamed search of a file larger than its whole-read cap.
class LargeSearch {
public:
    LargeSearch(const TextQuery& query, const RegexLines* lines, MatchBudget& budget, FileSearchResult& result)
        : query_(query), lines_(lines), budget_(budget), result_(result), pending_(pending_slot()), working_(working_slot()),
          max_newlines_(query.max_newlines()), match_bytes_(query.match_bytes()) {
        pending_.get().clear();
        working_.get().clear();
    }

    bool capped() const { return result_.truncated; }

    void start_over() {
        result_.matches.clear();
        result_.truncated = false;
        result_.windowed = false;
        pending_.get().clear();
        kept_ = scan_from_ = col_base_ = 0;
        line_base_ = 0;
    }

    void piece(std::string_view text) {
        std::string& pending = pending_.get();
        const uint64_t old = pending.size();
        pending.append(text);
        if (!text.empty()) {
            const void* lf = memrchr(pending.data() + old, '\n', text.size());
            if (lf != nullptr) {
                flush(static_cast<uint64_t>(static_cast<const char*>(lf) - pending.data()) + 1, false, false);
                return;
            }
        }
        if (pending.size() >= 2) {
            const uint64_t from = std::max<uint64_t>(old == 0 ? 0 : old - 1, kept_);
            for (uint64_t p = pending.size() - 1; p-- > from;) {
                if (pending[p] == '\r') {
                    flush(p + 1, false, false);
                    return;
                }
            }
        }
        const uint64_t line_len = current_line_length();
        const bool ends_cr = !pending.empty() && pending.back() == '\r';
        if (match_bytes_ != 0 && line_len >= kPreviewLineLimit) {
            flush(pending.size() - (ends_cr ? 1 : 0), true, false);
        } else if (match_bytes_ == 0 && pending.size() > kRegexWindowBytes) {
            // A regular expression over a line longer than its window: search
            // it in overlapping windows rather than holding the whole line.
            result_.windowed = true;
            flush(pending.size() - (ends_cr ? 1 : 0), true, false);
        }
    }

    void finish() { flush(pending_.get().size(), false, true); }

private:
    uint64_t current_line_length() const {
        const std::string& pending = pending_.get();
        const void* lf = kept_ == 0 ? nullptr : memrchr(pending.data(), '\n', kept_);
        if (lf == nullptr) return col_base_ + pending.size();
        return pending.size() - (static_cast<uint64_t>(static_cast<const char*>(lf) - pending.data()) + 1);
    }

    void flush(uint64_t end, bool forced, bool final) {
        std::string& pending = pending_.get();
        std::string& working = working_.get();
        end = std::min<uint64_t>(end, pending.size());
        working.assign(pending, 0, end);
        normalize_to_lf(working);
        const uint64_t len = working.size();
        const bool regex = match_bytes_ == 0;

        SearchOutcome outcome;
        const uint64_t room = budget_.cap - std::min<uint64_t>(budget_.cap, result_.matches.size());
        std::vector<Range> found = room == 0 ? std::vector<Range>{}
                                             : find_matches(query_, lines_, working, std::min(scan_from_, len), room, outcome);
        if (outcome.windowed) result_.windowed = true;
        size_t chosen = found.size();
        if (final) {
        } else if (forced && regex) {
            chosen = 0;
            while (chosen < found.size() && found[chosen].end + kRegexWindowOverlap <= len) ++chosen;
        } else if (forced) {
            chosen = 0;
            while (chosen < found.size() && found[chosen].end + kPreviewContext < len) ++chosen;
        } else if (max_newlines_ != 0) {
            chosen = 0;
            while (chosen < found.size() && found[chosen].end < len) ++chosen;
        }
        if (chosen > 0) {
            const TextPlace place{line_base_, col_base_, forced && !final, true};
            if (!add_matches(result_, working, std::span<const Range>(found.data(), chosen), place, budget_))
                result_.truncated = true;
            scan_from_ = found[chosen - 1].end;
        }
        if (outcome.stop == SearchStop::MatchLimit && chosen == found.size()) result_.truncated = true;
        if (final) return;

        uint64_t drop = 0;
        uint64_t keep = 0;
        if (forced) {
            if (chosen < found.size()) {
                keep = found[chosen].start;
            } else {
                const uint64_t hold = regex ? kRegexWindowOverlap : match_bytes_ - 1;
                keep = std::max(scan_from_, len > hold ? len - hold : 0);
            }
            drop = keep >= kPreviewLineLimit + 1 ? keep - kPreviewLineLimit : 0;
        } else {
            drop = len;
            if (max_newlines_ != 0) drop = start_of_kept_lines(working, max_newlines_);
            keep = std::max(scan_from_, drop);
            if (!regex && keep > kPreviewLineLimit) drop = std::max(drop, keep - kPreviewLineLimit);
        }
        const std::string_view head(working.data(), drop);
        line_base_ = add_lines(line_base_, count_lf(head));
        const size_t last_lf = head.rfind('\n');
        col_base_ = last_lf == std::string_view::npos ? col_base_ + drop : drop - (last_lf + 1);
        scan_from_ = keep - drop;
        working.erase(0, drop);
        working.append(pending, end, std::string::npos);
        pending.swap(working);
        kept_ = len - drop;
    }

    // The start of the line `lines` line breaks before the text's end.
    static uint64_t start_of_kept_lines(std::string_view text, uint64_t lines) {
        uint64_t seen = 0;
        for (uint64_t p = text.size(); p-- > 0;) {
            if (text[p] == '\n' && ++seen == lines + 1) return p + 1;
        }
        return 0;
    }

    const TextQuery& query_;
    const RegexLines* lines_;
    MatchBudget& budget_;
    FileSearchResult& result_;
    detail::ScratchString pending_;
    detail::ScratchString working_;
    const uint64_t max_newlines_;
    const uint64_t match_bytes_;
    uint64_t scan_from_ = 0;
    uint32_t line_base_ = 0;
    uint64_t col_base_ = 0;
    uint64_t kept_ = 0;
};

}  // namespace

std::pair<uint64_t, uint64_t> preview_cut(std::string_view line, uint64_t base, uint64_t full, uint64_t column,
                                          uint64_t length) {
    if (full < kPreviewLineLimit) return {0, full};
    const auto byte_at = [&](uint64_t col) -> int {
        if (col < base || col - base >= line.size()) return -1;
        return static_cast<unsigned char>(line[col - base]);
    };
    uint64_t s = column < kPreviewContext ? 0 : column - kPreviewContext;
    s = std::max(s, base);
    if (s < column) {
        uint64_t steps = 0;
        while (s < column && steps < kPreviewContext) {
            const int b = byte_at(s);
            if (b < 0 || !is_continuation(static_cast<unsigned char>(b))) break;
            ++s;
            ++steps;
        }
        const int b = byte_at(s);
        if (s < column && (b < 0 || is_continuation(static_cast<unsigned char>(b)))) s = column;
    }
    const uint64_t match_end = column + length;
    const uint64_t e0 = std::min(match_end, full);
    uint64_t e = e0 > full - std::min(full, kPreviewContext) ? full : e0 + kPreviewContext;
    e = std::min(e, base + line.size());
    if (match_end < e && e0 + kPreviewContext < full) {
        while (e > e0) {
            const int b = byte_at(e);
            if (b < 0 || !is_continuation(static_cast<unsigned char>(b))) break;
            --e;
        }
    }
    return {s, std::max(e, s)};
}

namespace detail {

bool add_matches(FileSearchResult& result, std::string_view text, std::span<const Range> ranges,
                 const TextPlace& place, MatchBudget& budget) {
    uint32_t line = place.first_line;
    uint64_t counted_to = 0;  // LFs before this position are in `line`
    bool seen_lf = false;
    uint64_t line_start = 0;
    uint64_t line_end = 0;  // end of the line that starts at `cached_for`
    uint64_t cached_for = kNoEnd;
    for (const Range& r : ranges) {
        if (result.matches.size() >= budget.cap) return false;
        const uint64_t start = std::min<uint64_t>(r.start, text.size());
        while (counted_to < start) {
            const void* lf = std::memchr(text.data() + counted_to, '\n', start - counted_to);
            if (lf == nullptr) {
                counted_to = start;
                break;
            }
            const uint64_t at = static_cast<uint64_t>(static_cast<const char*>(lf) - text.data());
            line = add_lines(line, 1);
            seen_lf = true;
            line_start = at + 1;
            counted_to = at + 1;
        }
        const uint64_t base = seen_lf ? 0 : place.column_base;
        if (cached_for != line_start || line_end < start) {
            const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
            line_end = lf ? static_cast<uint64_t>(static_cast<const char*>(lf) - text.data()) : text.size();
            cached_for = line_start;
        }
        const bool open_end = line_end == text.size();
        const uint64_t inside = line_end - line_start;
        const uint64_t full = place.more && open_end ? kNoEnd : inside + base;

        FileSearchMatch match;
        match.line = line;
        match.column = start - line_start + base;
        match.length = r.end - r.start;
        const std::string_view line_text = text.substr(line_start, inside);
        if (!place.cut || full < kPreviewLineLimit) {
            match.preview.assign(line_text);
        } else {
            const auto [s, e] = preview_cut(line_text, base, full, match.column, match.length);
            const uint64_t from = std::min<uint64_t>(s - base, line_text.size());
            match.preview.assign(line_text.substr(from, std::min<uint64_t>(e - base, line_text.size()) - from));
            match.preview_column = s;
        }
        budget.add(match.preview.size() + kMatchOverheadBytes);
        result.matches.push_back(std::move(match));
    }
    return true;
}

std::optional<FileSearchResult> collect_matches(const std::filesystem::path& path, std::string& text,
                                                const TextQuery& query, const RegexLines* lines, bool cut,
                                                MatchBudget& budget) {
    normalize_to_lf(text);
    SearchOutcome outcome;
    const std::vector<Range> found = find_matches(query, lines, text, 0, budget.cap, outcome);
    if (found.empty()) return std::nullopt;
    FileSearchResult result;
    result.path = path_to_utf8_generic(path);
    const bool all = add_matches(result, text, found, TextPlace{0, 0, false, cut}, budget);
    result.truncated = !all || outcome.stop == SearchStop::MatchLimit;
    result.windowed = outcome.windowed;
    return result;
}

void stamp(FileSearchResult& result, const std::filesystem::path& path, FileSearchStats* stats) {
    const uint64_t t0 = stats ? steady_ns() : 0;
    const FileStamp now = stamp_of(path).value_or(FileStamp{});
    result.size = now.size;
    result.mtime_ms = now.mtime_ns / 1'000'000;
    if (stats != nullptr) {
        stats->stamped.fetch_add(1, std::memory_order_relaxed);
        stats->stamp_ns.fetch_add(steady_ns() - t0, std::memory_order_relaxed);
    }
}

std::optional<FileSearchResult> search_plain(const SearchEntry& entry, const std::filesystem::path& path,
                                             const SearchListing& listing, const TextQuery& query,
                                             std::string& buffer, const std::function<bool()>& cancel,
                                             MatchBudget& budget) {
    FileSearchStats* stats = listing.stats;
    const uint64_t t0 = stats ? steady_ns() : 0;
    FileReader stream;
    const bool opened = stream.open(path);
    count_open(stats, opened, stats ? steady_ns() - t0 : 0);
    if (!opened) {
        listing.count_unreadable();
        return std::nullopt;
    }
    uint64_t loaded = 0;
    const auto account = [&] {
        if (stats == nullptr) return;
        stats->read_ns.fetch_add(steady_ns() - t0, std::memory_order_relaxed);
        stats->bytes_loaded.fetch_add(loaded, std::memory_order_relaxed);
    };

    // The size when opened decides: a small file is read whole at once, a
    // bigger one the binary test's prefix first (a binary file is not read on).
    buffer.clear();
    const uint64_t size = stream.file().size();
    detail::read_more(stream, buffer, size <= std::min(entry.cap, kWholeReadBytes) ? size : kBinarySniffBytes);
    if (stream.failed()) {
        listing.count_unreadable();
        return std::nullopt;
    }
    loaded = buffer.size();
    const std::string_view sniff = std::string_view(buffer).substr(0, kBinarySniffBytes);
    const bool binary = !has_text_bom(sniff) && looks_binary(sniff);
    listing.learn_verdict(entry, binary ? FileVerdict::Binary : FileVerdict::Text);
    if (binary) {
        if (stats) stats->binary_skipped.fetch_add(1, std::memory_order_relaxed);
        account();
        return std::nullopt;
    }

    std::optional<FileSearchResult> result;
    if (size <= entry.cap) {
        detail::read_more(stream, buffer, size);
        loaded = buffer.size();
        if (stream.failed()) {
            listing.count_unreadable();
            account();
            return std::nullopt;
        }
        stream.close();
        const bool wide = starts_with_wide_bom(buffer);
        const RegexLines* lines = listing.regex_lines;
        if (!wide && (!query.can_match_raw(buffer) || (lines != nullptr && !lines->may_match_raw(buffer)))) {
            account();
            return std::nullopt;
        }
        const encoding::TextEncoding enc = encoding::detect(buffer);
        // UTF-8 is searched where it was read; other encodings are decoded.
        std::string decoded;
        std::string* text = &buffer;
        if (enc == encoding::TextEncoding::Utf8Bom) {
            buffer.erase(0, 3);
        } else if (enc != encoding::TextEncoding::Utf8) {
            text = &decoded;
            if (wide_text_undecoded(buffer, enc) || !encoding::decode_into(buffer, enc, decoded)) {
                // UTF-16 of an odd length or with a lone surrogate: not
                // searched as the garbage another encoding would make of it,
                // and said so.
                listing.count_unreadable();
                account();
                return std::nullopt;
            }
        }
        if (!text->empty()) result = collect_matches(path, *text, query, lines, true, budget);
        if (result) stamp(*result, path, stats);
        account();
        return result;
    }

    if (stats) {
        stats->large_files.fetch_add(1, std::memory_order_relaxed);
        stats->large_bytes.fetch_add(size, std::memory_order_relaxed);
    }
    loaded = size;
    FileSearchResult streamed;
    streamed.path = path_to_utf8_generic(path);
    {
        LargeSearch search(query, listing.regex_lines, budget, streamed);
        const std::string head = buffer.substr(0, 4);
        bool undecodable = false;
        const ReadStatus status = read_text_parts(stream, buffer, entry.cap, [&](const TextPart& part) {
            if (wide_text_undecoded(head, part.encoding)) {
                undecodable = true;
                return false;
            }
            if (part.first) search.start_over();
            search.piece(part.text);
            return !search.capped() && !(cancel && cancel());
        });
        if (status == ReadStatus::Unreadable || undecodable) listing.count_unreadable();
        if (undecodable) {
            account();
            return std::nullopt;
        }
        const bool done = status == ReadStatus::Done || (status == ReadStatus::Stopped && search.capped());
        if (done && !search.capped()) search.finish();
        if (done && !streamed.matches.empty()) result = std::move(streamed);
    }
    if (result) stamp(*result, path, stats);
    account();
    return result;
}

}  // namespace detail
}  // namespace editor
