#include "editor/search/search_engine.h"

#include <algorithm>
#include <cstring>

#include "editor/search/literal_matcher.h"
#include "editor/buffer/piece_table.h"
#include "editor/search/regex_program.h"
#include "editor/search/word_rule.h"

namespace editor {
namespace {

constexpr uint64_t kStop = UINT64_MAX;
// A cancel is asked (by the forms that report an outcome) after each stretch
// of this many searched bytes, however few chunks they come in.
constexpr uint64_t kPollBytes = 16u << 20;
// Mapped bytes are copied out in blocks of this size before RE2 reads them:
// RE2 holds locks and allocations while it matches, so it must never be the
// code that a read fault of the mapping interrupts.
constexpr size_t kCopyBlockBytes = 1u << 20;

bool cancelled(const SearchEngine::Cancel& cancel) { return cancel && cancel(); }

// Literal matches over a piece table's chunks. The last m - 1 bytes of what
// was searched are carried over, so a match that straddles a chunk border is
// found once, in the window of carry + the next chunk's first m - 1 bytes;
// chunks themselves are searched in place. Nothing inside the chunk walk
// allocates or owns memory (apart from the caller's result vector): a read
// fault of a mapped file leaves the walk without unwinding.
class LiteralScan {
public:
    LiteralScan(const PieceTable& table, const LiteralMatcher& matcher, bool whole_word)
        : table_(table),
          matcher_(matcher),
          whole_word_(whole_word),
          size_(table.size()),
          m_(matcher.length()),
          carry_(m_ > 1 ? m_ - 1 : 0, '\0'),
          junction_(m_ > 1 ? 2 * (m_ - 1) : 0, '\0') {}

    // Offers visit(start) each match that passes the word rule, starts at or
    // after `from` and ends by `limit`, in order; visit answers where to go
    // on (after the start) or kStop. poll() is asked after each kPollBytes
    // stretch; true stops. False when a read of the mapped file faulted.
    template <class Visit, class Poll>
    bool run(uint64_t from, uint64_t limit, Visit& visit, Poll& poll) {
        resume_ = from;
        carry_len_ = 0;
        carry_off_ = from;
        uint64_t offset = from;
        uint64_t unpolled = 0;
        return table_.for_each_chunk(from, limit - from, [&](std::string_view chunk) -> bool {
            for (size_t at = 0; at < chunk.size();) {
                const size_t n = static_cast<size_t>(std::min<uint64_t>(kPollBytes - unpolled, chunk.size() - at));
                if (!search_slice(chunk.substr(at, n), offset + at, visit)) return false;
                at += n;
                unpolled += n;
                if (unpolled == kPollBytes) {
                    unpolled = 0;
                    if (poll()) return false;
                }
            }
            offset += chunk.size();
            return true;
        });
    }

private:
    template <class Visit>
    bool search_slice(std::string_view slice, uint64_t slice_off, Visit& visit) {
        if (carry_len_ > 0 && resume_ < slice_off) {
            const size_t take = std::min(m_ - 1, slice.size());
            std::memcpy(junction_.data(), carry_.data(), carry_len_);
            std::memcpy(junction_.data() + carry_len_, slice.data(), take);
            const std::string_view window(junction_.data(), carry_len_ + take);
            while (resume_ < slice_off) {
                const size_t p = matcher_.find_in(window, std::max(resume_, carry_off_) - carry_off_);
                if (p == LiteralMatcher::npos || p >= carry_len_) break;
                if (!offer(carry_off_ + p, slice, slice_off, visit)) return false;
            }
        }
        for (;;) {
            const uint64_t start = std::max(resume_, slice_off) - slice_off;
            if (start >= slice.size()) break;
            const size_t p = matcher_.find_in(slice, static_cast<size_t>(start));
            if (p == LiteralMatcher::npos) break;
            if (!offer(slice_off + p, slice, slice_off, visit)) return false;
        }
        keep_carry(slice, slice_off);
        return true;
    }

    template <class Visit>
    bool offer(uint64_t start, std::string_view slice, uint64_t slice_off, Visit& visit) {
        if (whole_word_) {
            const int before = start == 0 ? -1 : byte_at(start - 1, slice, slice_off);
            const int after = start + m_ >= size_ ? -1 : byte_at(start + m_, slice, slice_off);
            if (!passes_word_rule(before, after)) {
                resume_ = start + 1;
                return true;
            }
        }
        const uint64_t next = visit(start);
        if (next == kStop) return false;
        resume_ = next;
        return true;
    }

    // A byte next to a match, read from the document, not from one chunk.
    int byte_at(uint64_t offset, std::string_view slice, uint64_t slice_off) const {
        if (offset >= slice_off && offset - slice_off < slice.size()) {
            return static_cast<unsigned char>(slice[offset - slice_off]);
        }
        if (offset >= carry_off_ && offset - carry_off_ < carry_len_) {
            return static_cast<unsigned char>(carry_[offset - carry_off_]);
        }
        return static_cast<unsigned char>(table_.at(offset));
    }

    void keep_carry(std::string_view slice, uint64_t slice_off) {
        if (m_ < 2) return;
        const size_t keep = std::min(m_ - 1, carry_len_ + slice.size());
        if (slice.size() >= keep) {
            std::memcpy(carry_.data(), slice.data() + slice.size() - keep, keep);
        } else {
            const size_t old = keep - slice.size();
            std::memmove(carry_.data(), carry_.data() + carry_len_ - old, old);
            std::memcpy(carry_.data() + old, slice.data(), slice.size());
        }
        carry_len_ = keep;
        carry_off_ = slice_off + slice.size() - keep;
    }

    const PieceTable& table_;
    const LiteralMatcher& matcher_;
    const bool whole_word_;
    const uint64_t size_;
    const size_t m_;
    std::string carry_;     // the last carry_len_ searched bytes, from carry_off_
    std::string junction_;  // carry + the first m - 1 bytes of a slice
    size_t carry_len_ = 0;
    uint64_t carry_off_ = 0;
    uint64_t resume_ = 0;  // the next candidate position
};

// Receives the regex matches of an engine search.
class EngineSink final : public RegexSink {
public:
    EngineSink(std::vector<Range>* out, uint64_t max_matches, const SearchEngine::Cancel& cancel,
               bool poll_windows, SearchOutcome& outcome)
        : out_(out), max_(max_matches), cancel_(cancel), poll_windows_(poll_windows), outcome_(outcome) {}

    bool on_match(uint64_t start, uint64_t end) override {
        if (out_ == nullptr) {
            first = Range{start, end};
            return false;
        }
        if (out_->size() >= max_) {
            outcome_.stop = SearchStop::MatchLimit;
            return false;
        }
        out_->push_back({start, end});
        return true;
    }
    bool on_next_window() override { return !(poll_windows_ && stop_for_cancel()); }
    bool before_line() { return !stop_for_cancel(); }

    std::optional<Range> first;

private:
    bool stop_for_cancel() {
        if (!cancelled(cancel_)) return false;
        outcome_.stop = SearchStop::Cancelled;
        return true;
    }

    std::vector<Range>* out_;
    const uint64_t max_;
    const SearchEngine::Cancel& cancel_;
    const bool poll_windows_;
    SearchOutcome& outcome_;
};

// Regular-expression matches over a piece table, line by line. Lines inside
// one chunk are handed over in place; a line that straddles chunks is
// gathered into `pending_` up to the window size, and a longer one is read
// window by window when its end is known.
class RegexScan final : public TextBytes {
public:
    RegexScan(const PieceTable& table, const RegexProgram& program, EngineSink& sink)
        : table_(table), program_(program), sink_(sink) {}

    // Searches from `start` to the end of the document; false when a read of
    // the mapped file faulted.
    bool run(uint64_t start) {
        const uint64_t size = table_.size();
        if (start >= size) return true;
        mid_line_ = start > 0 && table_.at(start - 1) != '\n';
        line_from_ = start;
        const uint64_t walk_from = mid_line_ ? start - 1 : start;
        pending_base_ = walk_from;
        const std::string_view mapped =
            table_.is_mapped() ? table_.buffer_view(BufferKind::Original) : std::string_view{};
        if (!mapped.empty()) block_.resize(kCopyBlockBytes);
        uint64_t offset = walk_from;
        bool go = true;
        const bool read_ok = table_.for_each_chunk(walk_from, size - walk_from, [&](std::string_view chunk) -> bool {
            const bool in_mapping = !mapped.empty() && chunk.data() >= mapped.data() &&
                                    chunk.data() < mapped.data() + mapped.size();
            if (in_mapping) {
                for (size_t at = 0; at < chunk.size(); at += kCopyBlockBytes) {
                    const size_t n = std::min(kCopyBlockBytes, chunk.size() - at);
                    std::memcpy(block_.data(), chunk.data() + at, n);
                    go = feed(std::string_view(block_.data(), n), offset + at);
                    if (!go) return false;
                }
            } else {
                go = feed(chunk, offset);
                if (!go) return false;
            }
            offset += chunk.size();
            return true;
        });
        cur_ = {};
        if (read_ok && go && line_from_ < size) finish_line(size);
        return read_ok && !fault_;
    }

    std::optional<std::string_view> read(uint64_t offset, uint64_t length, std::string& scratch) override {
        if (!pending_.empty() && offset >= pending_base_ && offset - pending_base_ + length <= pending_.size()) {
            return std::string_view(pending_).substr(offset - pending_base_, length);
        }
        if (offset >= cur_off_ && offset - cur_off_ + length <= cur_.size()) {
            return cur_.substr(offset - cur_off_, length);
        }
        std::optional<std::string> bytes = table_.try_substr(offset, length);
        if (!bytes || bytes->size() != length) {
            fault_ = true;
            return std::nullopt;
        }
        scratch = std::move(*bytes);
        return std::string_view(scratch);
    }

private:
    bool feed(std::string_view bytes, uint64_t offset) {
        cur_ = bytes;
        cur_off_ = offset;
        size_t p = 0;
        while (p < bytes.size()) {
            const void* hit = std::memchr(bytes.data() + p, '\n', bytes.size() - p);
            const size_t end =
                hit ? static_cast<size_t>(static_cast<const char*>(hit) - bytes.data()) + 1 : bytes.size();
            if (!long_line_) {
                if (pending_.size() + (end - p) > kRegexWindowBytes + 1) {
                    // Too long to gather: its windows are read once its end is known.
                    long_line_ = true;
                    pending_.clear();
                } else if (hit == nullptr || !pending_.empty()) {
                    pending_.append(bytes.data() + p, end - p);  // a line inside `bytes` is read in place
                }
            }
            if (hit == nullptr) return true;
            if (!finish_line(offset + end)) return false;
            p = end;
        }
        return true;
    }

    bool finish_line(uint64_t line_end) {
        if (!sink_.before_line()) return false;
        const bool go = scan_regex_line(program_, *this, line_from_, line_end, mid_line_, sink_);
        pending_.clear();
        long_line_ = false;
        mid_line_ = false;
        line_from_ = line_end;
        pending_base_ = line_end;
        return go;
    }

    const PieceTable& table_;
    const RegexProgram& program_;
    EngineSink& sink_;
    uint64_t line_from_ = 0;  // where the current line's search starts
    bool mid_line_ = false;   // ... inside the line: the byte before it is context
    std::string pending_;     // the current line's bytes from pending_base_, when gathered
    uint64_t pending_base_ = 0;
    bool long_line_ = false;
    std::string_view cur_;  // the bytes being fed, at cur_off_
    uint64_t cur_off_ = 0;
    std::string block_;  // copy of the mapped bytes being fed
    bool fault_ = false;
};

std::optional<Range> literal_find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                       const SearchOptions& options, const SearchEngine::Cancel& cancel,
                                       SearchOutcome& outcome) {
    if (pattern.empty() || start >= table.size()) return std::nullopt;
    const LiteralMatcher matcher(pattern, options.case_sensitive);
    LiteralScan scan(table, matcher, options.whole_word);
    std::optional<Range> found;
    auto visit = [&](uint64_t s) -> uint64_t {
        found = Range{s, s + pattern.size()};
        return kStop;
    };
    auto poll = [&] {
        if (!cancelled(cancel)) return false;
        outcome.stop = SearchStop::Cancelled;
        return true;
    };
    if (!scan.run(start, table.size(), visit, poll)) outcome.stop = SearchStop::ReadError;
    return found;
}

std::optional<Range> regex_find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                     const SearchOptions& options, const SearchEngine::Cancel& cancel,
                                     SearchOutcome& outcome) {
    if (pattern.empty() || start >= table.size()) return std::nullopt;
    const RegexProgram program(pattern, options.case_sensitive);
    if (!program.ok()) return std::nullopt;
    EngineSink sink(nullptr, kNoMatchLimit, cancel, true, outcome);
    RegexScan scan(table, program, sink);
    if (!scan.run(start)) outcome.stop = SearchStop::ReadError;
    outcome.windowed = sink.windowed;
    return sink.first;
}

std::vector<Range> find_all_impl(const PieceTable& table, std::string_view pattern, const SearchOptions& options,
                                 const SearchEngine::Cancel& cancel, bool poll_stretches, uint64_t max_matches,
                                 SearchOutcome& outcome) {
    outcome = SearchOutcome{};
    std::vector<Range> out;
    const uint64_t size = table.size();
    if (pattern.empty() || size == 0) return out;

    if (options.regex) {
        const RegexProgram program(pattern, options.case_sensitive);
        if (!program.ok()) return out;
        EngineSink sink(&out, max_matches, cancel, poll_stretches, outcome);
        RegexScan scan(table, program, sink);
        if (!scan.run(0)) outcome.stop = SearchStop::ReadError;
        outcome.windowed = sink.windowed;
        return out;
    }

    if (cancelled(cancel)) {
        outcome.stop = SearchStop::Cancelled;
        return out;
    }
    const uint64_t m = pattern.size();
    const LiteralMatcher matcher(pattern, options.case_sensitive);
    LiteralScan scan(table, matcher, options.whole_word);
    auto visit = [&](uint64_t s) -> uint64_t {
        if (out.size() >= max_matches) {
            outcome.stop = SearchStop::MatchLimit;
            return kStop;
        }
        out.push_back({s, s + m});
        const uint64_t next = s + m;  // matches do not overlap
        if (next >= size) return kStop;
        if (cancelled(cancel)) {
            outcome.stop = SearchStop::Cancelled;
            return kStop;
        }
        return next;
    };
    auto poll = [&] {
        if (!poll_stretches || !cancelled(cancel)) return false;
        outcome.stop = SearchStop::Cancelled;
        return true;
    };
    if (!scan.run(0, size, visit, poll)) outcome.stop = SearchStop::ReadError;
    return out;
}

}  // namespace

std::optional<std::string> SearchEngine::regex_error(std::string_view pattern, const SearchOptions& options) {
    if (!options.regex) return std::nullopt;
    return regex_compile_error(pattern, options.case_sensitive);
}

std::optional<Range> SearchEngine::find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                             const SearchOptions& options) {
    SearchOutcome outcome;
    return find_next(table, pattern, start, options, Cancel{}, outcome);
}

std::optional<Range> SearchEngine::find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                             const SearchOptions& options, const Cancel& cancel,
                                             SearchOutcome& outcome) {
    outcome = SearchOutcome{};
    return options.regex ? regex_find_next(table, pattern, start, options, cancel, outcome)
                         : literal_find_next(table, pattern, start, options, cancel, outcome);
}

std::vector<Range> SearchEngine::find_all(const PieceTable& table, std::string_view pattern,
                                          const SearchOptions& options, const Cancel& cancel) {
    SearchOutcome outcome;
    return find_all_impl(table, pattern, options, cancel, false, kNoMatchLimit, outcome);
}

std::vector<Range> SearchEngine::find_all(const PieceTable& table, std::string_view pattern,
                                          const SearchOptions& options, const Cancel& cancel, uint64_t max_matches,
                                          SearchOutcome& outcome) {
    return find_all_impl(table, pattern, options, cancel, true, max_matches, outcome);
}

std::vector<Range> SearchEngine::find_all_in_range(const PieceTable& table, std::string_view pattern, uint64_t from,
                                                   uint64_t to, const SearchOptions& options) {
    SearchOutcome outcome;
    return find_all_in_range(table, pattern, from, to, options, kNoMatchLimit, outcome);
}

std::vector<Range> SearchEngine::find_all_in_range(const PieceTable& table, std::string_view pattern, uint64_t from,
                                                   uint64_t to, const SearchOptions& options, uint64_t max_matches,
                                                   SearchOutcome& outcome) {
    outcome = SearchOutcome{};
    std::vector<Range> out;
    const uint64_t size = table.size();
    if (pattern.empty() || from >= size || from >= to) return out;
    to = std::min(to, size);
    const uint64_t m = pattern.size();
    const LiteralMatcher matcher(pattern, options.case_sensitive);
    LiteralScan scan(table, matcher, options.whole_word);
    auto visit = [&](uint64_t s) -> uint64_t {
        if (s >= to) return kStop;
        if (out.size() >= max_matches) {
            outcome.stop = SearchStop::MatchLimit;
            return kStop;
        }
        out.push_back({s, s + m});
        return s + 1;  // overlapping matches are all reported
    };
    auto never = [] { return false; };
    if (!scan.run(from, std::min(size, to + m - 1), visit, never)) outcome.stop = SearchStop::ReadError;
    return out;
}

namespace {


// Where the line that holds `last` ends (after its line feed), looking no
// further than `limit`; `limit` itself when no line feed comes first.
std::optional<uint64_t> line_end_from(const PieceTable& table, uint64_t last, uint64_t limit) {
    uint64_t offset = last;
    std::optional<uint64_t> found;
    const bool ok = table.for_each_chunk(last, limit - last, [&](std::string_view chunk) -> bool {
        if (const void* hit = std::memchr(chunk.data(), '\n', chunk.size())) {
            found = offset + static_cast<uint64_t>(static_cast<const char*>(hit) - chunk.data()) + 1;
            return false;
        }
        offset += chunk.size();
        return true;
    });
    if (found) return found;
    if (!ok) return std::nullopt;
    return limit;
}

}  // namespace

std::vector<Range> SearchEngine::find_all_regex_in_range(const PieceTable& table, std::string_view pattern,
                                                         uint64_t from, uint64_t to, const SearchOptions& options,
                                                         uint64_t max_matches, SearchOutcome& outcome) {
    outcome = SearchOutcome{};
    std::vector<Range> out;
    const uint64_t size = table.size();
    if (pattern.empty() || from >= size || from >= to) return out;
    to = std::min(to, size);
    const RegexProgram program(pattern, options.case_sensitive);
    if (!program.ok()) return out;

    const uint64_t reach_limit = to + std::min(kRangeLineReach, size - to);
    const std::optional<uint64_t> line_end = line_end_from(table, to - 1, reach_limit);
    if (!line_end) {
        outcome.stop = SearchStop::ReadError;
        return out;
    }
    const uint64_t end = *line_end;
    const bool cut = end < size && table.at(end - 1) != '\n';
    const uint64_t before = from > 0 ? 1 : 0;
    const uint64_t after = cut ? 1 : 0;
    const std::optional<std::string> bytes = table.try_substr(from - before, end + after - (from - before));
    if (!bytes || bytes->size() != end + after - (from - before)) {
        outcome.stop = SearchStop::ReadError;
        return out;
    }
    outcome.windowed = cut;
    RegexCollector sink(out, max_matches, outcome, to);
    scan_regex_lines(program, *bytes, static_cast<size_t>(before), static_cast<size_t>(end - (from - before)),
                     from - before, sink);
    return out;
}

}  // namespace editor
