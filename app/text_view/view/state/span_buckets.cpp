#include "app/text_view/view/state/span_buckets.h"

#include <algorithm>
#include <limits>

#include "editor/buffer/piece_table.h"

namespace zun_app {

uint64_t span_end(const EditorTokenSpan& span) {
    const uint64_t room = std::numeric_limits<uint64_t>::max() - span.start;
    return span.length > room ? std::numeric_limits<uint64_t>::max() : span.start + span.length;
}

std::vector<SpanBucket> bucket_spans_by_line(const std::vector<EditorTokenSpan>& spans,
                                             const std::vector<uint64_t>& starts, uint64_t limit) {
    std::vector<SpanBucket> buckets(starts.size());
    if (starts.empty()) return buckets;
    for (const EditorTokenSpan& span : spans) {
        if (span.length == 0) continue;
        const uint64_t end = span_end(span);
        // The last line starting at or before the span (line 0 for a span
        // that begins before the first line).
        size_t i = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), span.start) - starts.begin());
        i = i == 0 ? 0 : i - 1;
        for (size_t j = i; j < starts.size(); ++j) {
            if (starts[j] >= end) break;
            const uint64_t next = j + 1 < starts.size() ? starts[j + 1] : limit;
            if (next <= span.start) continue;
            const uint64_t from = std::max(span.start, starts[j]);
            const uint64_t to = std::min(next, end);
            if (to <= from) continue;
            buckets[j].push_back({from - starts[j], to - from, span.syntax_class});
        }
    }
    return buckets;
}

LineSpans bucket_document_spans(std::vector<EditorTokenSpan> spans, const editor::PieceTable& table) {
    LineSpans out;
    const uint64_t size = table.size();
    std::erase_if(spans, [&](const EditorTokenSpan& s) { return s.length == 0 || s.start >= size; });
    if (spans.empty()) return out;
    std::sort(spans.begin(), spans.end(),
              [](const EditorTokenSpan& a, const EditorTokenSpan& b) { return a.start < b.start; });
    uint64_t end = 0;
    for (const EditorTokenSpan& s : spans) end = std::max(end, span_end(s));
    end = std::min(end, size);
    const uint32_t first = table.line_at(spans.front().start);
    const uint32_t last = end == 0 ? table.line_at(0) : table.line_at(end - 1);
    std::vector<uint64_t> starts;
    starts.reserve(last >= first ? size_t{last - first} + 1 : 1);
    for (uint32_t line = first;; ++line) {
        starts.push_back(table.offset_of_line(line));
        if (line >= last) break;
    }
    const uint64_t limit = table.next_line_start(last);
    out.buckets = bucket_spans_by_line(spans, starts, limit);
    out.first_line = first;
    return out;
}

}  // namespace zun_app
