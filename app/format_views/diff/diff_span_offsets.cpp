#include "app/format_views/diff/diff_span_offsets.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace zun_app {

namespace {

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A split point: the decoding of the bytes before it and of those from it,
// put together, is the decoding of the whole. No sequence of Qt's decoder
// runs past a byte that is not a continuation byte, and a sequence cut short
// by the end of its input gives what it gives when a foreign byte cuts it.
bool clean(std::string_view text, size_t at) { return at == 0 || at >= text.size() || !continuation(text[at]); }

int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// The decoding of bytes [begin, end) from a split point `begin`. Bytes past
// the first four of it are continuation bytes (callers start at the last
// split point): the first sequence takes at most four bytes, and each byte
// after it stands alone as one replacement character.
int64_t tail_length(std::string_view text, size_t begin, size_t end) {
    const size_t window = std::min<size_t>(end - begin, 4);
    return decoded_length(text, begin, begin + window) + static_cast<int64_t>(end - begin - window);
}

}  // namespace

int64_t decoded_length(std::string_view text, size_t begin, size_t end) {
    if (end <= begin) return 0;
    const QByteArrayView bytes(text.data() + begin, static_cast<qsizetype>(end - begin));
    if (begin == 0) return QString::fromUtf8(bytes).size();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(bytes)).size();
}

QList<DiffSpan> utf16_spans(std::string_view text, const int32_t* pairs, size_t count) {
    const int64_t size = static_cast<int64_t>(text.size());
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges(count);
    std::vector<size_t> points;
    points.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        const int64_t s = pairs[2 * i];
        const int64_t n = pairs[2 * i + 1];
        const int64_t begin = s < 0 ? size : std::min(s, size);
        const int64_t end = n < 0 ? size : std::min(size, begin + n);
        ranges[i] = {static_cast<size_t>(begin), static_cast<size_t>(end)};
        points.push_back(ranges[i].begin);
        points.push_back(ranges[i].end);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // One walk over the text finds, for every point, the split points at or
    // before it (last) and at or after it (next).
    std::vector<size_t> last(points.size()), next(points.size());
    std::vector<size_t> waiting;
    size_t previous_clean = 0;
    size_t q = 0;
    for (size_t at = 0; q < points.size() || !waiting.empty(); ++at) {
        const bool is_clean = clean(text, at);
        if (is_clean) {
            previous_clean = at;
            for (const size_t w : waiting) next[w] = at;
            waiting.clear();
        }
        for (; q < points.size() && points[q] == at; ++q) {
            last[q] = previous_clean;
            if (is_clean) {
                next[q] = at;
            } else {
                waiting.push_back(q);
            }
        }
    }

    // The decoded length up to each split point met, summed piece by piece.
    std::vector<std::pair<size_t, int64_t>> prefix;  // (split point, length before it), ascending
    {
        std::vector<size_t> splits;
        splits.reserve(2 * points.size() + 1);
        splits.push_back(0);
        splits.insert(splits.end(), last.begin(), last.end());
        splits.insert(splits.end(), next.begin(), next.end());
        std::sort(splits.begin(), splits.end());
        splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
        prefix.reserve(splits.size());
        int64_t length = 0;
        size_t from = 0;
        for (const size_t split : splits) {
            length += decoded_length(text, from, split);
            prefix.emplace_back(split, length);
            from = split;
        }
    }
    const auto index_of = [&](size_t point) {
        return static_cast<size_t>(std::lower_bound(points.begin(), points.end(), point) - points.begin());
    };
    const auto prefix_at = [&](size_t split) {
        return std::lower_bound(prefix.begin(), prefix.end(), std::pair<size_t, int64_t>(split, 0))->second;
    };
    // The decoding of [0, point).
    const auto length_before = [&](size_t point) {
        const size_t split = last[index_of(point)];
        return prefix_at(split) + tail_length(text, split, point);
    };

    QList<DiffSpan> spans;
    spans.reserve(static_cast<qsizetype>(count));
    for (const Range& range : ranges) {
        const int64_t start = length_before(range.begin);
        int64_t length = 0;
        if (range.begin == 0) {
            length = length_before(range.end);
        } else if (range.end > range.begin) {
            const size_t first_split = next[index_of(range.begin)];
            if (first_split >= range.end) {
                // Only continuation bytes: each is a replacement character.
                length = static_cast<int64_t>(range.end - range.begin);
            } else {
                const size_t last_split = last[index_of(range.end)];
                length = static_cast<int64_t>(first_split - range.begin) + prefix_at(last_split) -
                         prefix_at(first_split) + tail_length(text, last_split, range.end);
            }
        }
        spans.append(DiffSpan{saturated(start), saturated(length)});
    }
    return spans;
}

}  // namespace zun_app
