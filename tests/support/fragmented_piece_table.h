// A piece table holding a given text in many pieces: an original buffer for
// the tail and small inserts, made out of order so that no two pieces can
// merge, for the rest. Lines then cross piece (chunk) borders everywhere.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/buffer/piece_table.h"

namespace test_support {

inline editor::PieceTable fragmented_piece_table(const std::string& text, uint32_t seed = 1,
                                                 size_t max_piece = 5) {
    std::mt19937 rng(seed);
    const size_t head = text.size() / 2;
    editor::PieceTable table(text.substr(head));
    // Cut the head into small pieces and insert them last to first at the
    // start, each before the previous one.
    std::vector<std::pair<size_t, size_t>> cuts;
    for (size_t pos = 0; pos < head;) {
        const size_t len = std::min(head - pos, 1 + rng() % max_piece);
        cuts.emplace_back(pos, len);
        pos += len;
    }
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) table.insert(0, text.substr(it->first, it->second));
    return table;
}

}  // namespace test_support
