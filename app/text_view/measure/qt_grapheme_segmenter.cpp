#include "app/text_view/measure/qt_grapheme_segmenter.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>

#include "app/text_view/measure/ascii_line_breaks.h"
#include "app/text_view/measure/byte_blocks.h"
#include "app/text_view/measure/utf16_clusters.h"

namespace zun_app {

namespace {

// The first byte from `from` on beyond ASCII, or the text's size.
size_t next_non_ascii(std::string_view text, size_t from) {
    return next_byte_where(text, from, [](unsigned char c) { return c >= 0x80; });
}

bool is_ascii(std::string_view text) { return next_non_ascii(text, 0) == text.size(); }

// Marks the clusters out[first..] after which a line may break; the one
// ending at the end of `units` never carries it. `unit_at_end(k)` is the
// UTF-16 unit where cluster k ends.
template <class UnitAt>
void mark_break_opportunities(const QString& units, std::vector<editor::layout::GraphemeInfo>& out, size_t first,
                              UnitAt unit_at_end) {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, units);
    const auto length = static_cast<int>(units.size());
    for (size_t k = first; k < out.size(); ++k) {
        const int b = unit_at_end(k);
        if (b >= length) continue;
        lines.setPosition(b);
        out[k].break_after = (lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0;
    }
}

bool is_plain(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Scripts whose clusters and breaks Qt tailors over a whole run of the
// script, into which it also draws the punctuation and marks next to it:
// the Indic scripts, Thai, Lao and Tibetan (U+0900-U+0FFF), Myanmar
// (U+1000-U+109F), Khmer (U+1780-U+17FF, U+19E0-U+19FF), Tai Tham
// (U+1A20-U+1AAF) and the Myanmar extensions (U+A9E0-U+A9FF,
// U+AA60-U+AADF), found by their first two bytes.
bool has_tailored_script(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0xE0 || lead > 0xEA) continue;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if ((lead == 0xE0 && second >= 0xA4 && second <= 0xBF) || (lead == 0xE1 && second >= 0x80 && second <= 0x82) ||
            (lead == 0xE1 && (second == 0x9E || second == 0x9F || second == 0xA7)) ||
            (lead == 0xE1 && second >= 0xA8 && second <= 0xAA) ||
            (lead == 0xEA && (second == 0xA7 || (second >= 0xA9 && second <= 0xAB))))
            return true;
    }
    return false;
}

// Text with some bytes beyond ASCII and no CR: every ASCII byte is a
// cluster of its own but a printable one that a mark or a joiner after it
// may join, so only the stretches around the other bytes are segmented,
// from the printable byte before them to the first two printable bytes in a
// row after them, where a cluster always ends: their clusters are those of
// the whole text. False (and `out` unusable) when a stretch holds a script
// Qt tailors beyond it.
bool segment_mostly_ascii(std::string_view text, bool with_breaks, editor::layout::CompactClusters& out) {
    const size_t n = text.size();
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < n;) {
        const size_t high = next_non_ascii(text, i);
        if (high == n) break;
        const size_t from = high > i && is_plain(at(high - 1)) ? high - 1 : high;
        size_t to = high + 1;
        while (to < n && !(is_plain(at(to - 1)) && is_plain(at(to)))) ++to;
        const std::string_view stretch = text.substr(from, to - from);
        if (has_tailored_script(stretch)) return false;
        const Utf16Text units = to_utf16_keeping_offsets(stretch);
        const std::vector<int> bounds = grapheme_boundaries(units.text);
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
            const uint64_t start = units.byte_of_unit[static_cast<size_t>(bounds[k])];
            const uint64_t end = units.byte_of_unit[static_cast<size_t>(bounds[k + 1])];
            if (end - start > 1) out.joined.push_back({from + start, end - start});
        }
        i = to;
    }
    out.breaks.clear();
    if (with_breaks) line_breaks(text, out.breaks);
    return true;
}

}  // namespace

void QtGraphemeSegmenter::segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const {
    if (text.empty()) return;
    const size_t first = out.size();
    if (is_ascii(text)) {
        // Every ASCII character is a cluster of its own but CR LF, and each
        // byte is one UTF-16 unit at its own offset: the grapheme finder and
        // the offset table would give exactly this.
        out.reserve(out.size() + text.size());
        for (size_t i = 0; i < text.size();) {
            const size_t length = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            editor::layout::GraphemeInfo info;
            info.offset = i;
            info.length = length;
            out.push_back(info);
            i += length;
        }
        std::vector<uint8_t> breaks;
        ascii_line_breaks(text, breaks);
        for (size_t k = first; k < out.size(); ++k) {
            const size_t end = out[k].offset + out[k].length;
            if (end < text.size()) out[k].break_after = breaks[end - 1] != 0;
        }
        return;
    }
    const Utf16Text utf16 = to_utf16_keeping_offsets(text);
    const std::vector<int> bounds = grapheme_boundaries(utf16.text);
    out.reserve(out.size() + bounds.size() - 1);
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        editor::layout::GraphemeInfo info;
        info.offset = utf16.byte_of_unit[size_t(bounds[k])];
        info.length = utf16.byte_of_unit[size_t(bounds[k + 1])] - info.offset;
        out.push_back(info);
    }
    mark_break_opportunities(utf16.text, out, first, [&](size_t k) { return bounds[k - first + 1]; });
}

void QtGraphemeSegmenter::segment_compact(std::string_view text, bool with_breaks,
                                          editor::layout::CompactClusters& out) const {
    if (!is_ascii(text)) {
        // CR LF joins as a pair, which the stretches do not know.
        out.joined.clear();
        if (std::memchr(text.data(), '\r', text.size()) == nullptr && segment_mostly_ascii(text, with_breaks, out))
            return;
        IGraphemeSegmenter::segment_compact(text, with_breaks, out);
        return;
    }
    out.joined.clear();
    for (const char* cr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size())); cr != nullptr;) {
        const auto at = static_cast<size_t>(cr - text.data());
        if (at + 1 < text.size() && text[at + 1] == '\n') out.joined.push_back({at, 2});
        cr = at + 1 < text.size() ? static_cast<const char*>(std::memchr(cr + 1, '\r', text.size() - at - 1)) : nullptr;
    }
    out.breaks.clear();
    if (!with_breaks) return;
    ascii_line_breaks(text, out.breaks);
    // Qt never breaks inside CR LF; the flag belongs to the pair's end.
    for (const editor::layout::CompactClusters::Span& pair : out.joined) out.breaks[pair.offset] = 0;
}

}  // namespace zun_app
