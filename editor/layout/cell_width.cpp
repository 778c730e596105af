#include "editor/layout/cell_width.h"

#include <algorithm>
#include <iterator>

#include "editor/layout/cell_width_tables.h"
#include "editor/layout/permissive_utf8.h"

namespace editor::layout {
namespace {

constexpr uint32_t kRegionalIndicatorFirst = 0x1F1E6;
constexpr uint32_t kRegionalIndicatorLast = 0x1F1FF;
constexpr uint32_t kTextPresentation = 0xFE0E;
constexpr uint32_t kEmojiPresentation = 0xFE0F;

template <size_t N>
bool in_table(const CodePointRange (&table)[N], uint32_t cp) {
    // The last range whose first code point is <= cp is the only candidate.
    const CodePointRange* after = std::upper_bound(
        std::begin(table), std::end(table), cp,
        [](uint32_t value, const CodePointRange& range) { return value < range.first; });
    return after != std::begin(table) && cp <= std::prev(after)->last;
}

bool is_regional_indicator(uint32_t cp) { return cp >= kRegionalIndicatorFirst && cp <= kRegionalIndicatorLast; }

}  // namespace

int cells_for(uint32_t code_point) {
    if (in_table(kZeroRanges, code_point)) return 0;
    if (is_regional_indicator(code_point) || in_table(kWideRanges, code_point)) return 2;
    return 1;
}

int cells_for_cluster(std::string_view cluster) {
    if (cluster.empty()) return 1;
    const PermissiveCodePoint first = decode_permissive_at(cluster, 0);
    const int cells = cells_for(first.code_point);
    if (cells == 0) return 0;
    for (size_t pos = first.length; pos < cluster.size();) {
        const PermissiveCodePoint next = decode_permissive_at(cluster, pos);
        if (next.code_point == kTextPresentation || next.code_point == kEmojiPresentation) {
            if (!in_table(kEmojiRanges, first.code_point)) return cells;
            return next.code_point == kEmojiPresentation ? 2 : 1;
        }
        pos += next.length;
    }
    return cells;
}

bool is_right_to_left_cluster(std::string_view cluster) {
    if (cluster.empty() || static_cast<unsigned char>(cluster[0]) < 0xD6) return false;  // below U+0590
    const uint32_t cp = decode_permissive_at(cluster, 0).code_point;
    return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
           (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF);
}

}  // namespace editor::layout
