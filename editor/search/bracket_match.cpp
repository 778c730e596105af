#include "editor/search/bracket_match.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "editor/buffer/piece_table.h"

namespace editor {
namespace {

constexpr std::string_view kOpeners = "([{";
constexpr std::string_view kClosers = ")]}";

bool is_inert(std::span<const InertRange> inert, uint64_t pos) {
    auto after = std::upper_bound(inert.begin(), inert.end(), pos,
                                  [](uint64_t value, const InertRange& r) { return value < r.start; });
    if (after == inert.begin()) return false;
    const InertRange& r = *std::prev(after);
    return pos - r.start < r.length;
}

bool is_bracket(char c) { return kOpeners.find(c) != std::string_view::npos || kClosers.find(c) != std::string_view::npos; }

}  // namespace

std::optional<std::pair<uint64_t, uint64_t>> match_bracket_at(const PieceTable& table, uint64_t caret,
                                                              std::span<const InertRange> inert, uint64_t budget) {
    const uint64_t size = table.size();
    if (budget == 0 || size == 0) return std::nullopt;
    uint64_t p = caret;
    if (caret >= size || !is_bracket(table.at(caret))) {
        if (caret == 0) return std::nullopt;
        p = std::min(caret, size) - 1;
        if (!is_bracket(table.at(p))) return std::nullopt;
    }
    if (is_inert(inert, p)) return std::nullopt;

    const char bracket = table.at(p);
    const size_t open_kind = kOpeners.find(bracket);
    if (open_kind != std::string_view::npos) {
        const char closer = kClosers[open_kind];
        const std::optional<std::string> bytes = table.try_substr(p, std::min(size - p, budget));
        if (!bytes) return std::nullopt;
        uint64_t depth = 0;
        for (size_t k = 0; k < bytes->size(); ++k) {
            const char c = (*bytes)[k];
            if ((c != bracket && c != closer) || is_inert(inert, p + k)) continue;
            if (c == bracket) {
                ++depth;
            } else if (depth == 1) {
                return std::make_pair(p, p + k);
            } else {
                --depth;
            }
        }
        return std::nullopt;
    }

    const char opener = kOpeners[kClosers.find(bracket)];
    const uint64_t count = std::min(p + 1, budget);
    const uint64_t first = p + 1 - count;
    const std::optional<std::string> bytes = table.try_substr(first, count);
    if (!bytes || bytes->empty()) return std::nullopt;
    uint64_t depth = 0;
    for (size_t k = bytes->size(); k-- > 0;) {
        const char c = (*bytes)[k];
        if ((c != bracket && c != opener) || is_inert(inert, first + k)) continue;
        if (c == bracket) {
            ++depth;
        } else if (depth == 1) {
            return std::make_pair(first + k, p);
        } else {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace editor
