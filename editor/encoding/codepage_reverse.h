// Code point -> byte tables for encoding into the single-byte encodings: the
// 256 entries of a code-page table sorted by code point, built once per
// process on first use and read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "editor/encoding/single_byte_codepages.h"
#include "editor/encoding/text_encoding.h"

namespace editor::encoding::detail {

struct ReverseEntry {
    char32_t code_point = 0;
    uint8_t byte = 0;
};

using ReverseTable = std::array<ReverseEntry, 256>;

// Entry b holds (table[b], b), then the array is sorted ascending by code point.
ReverseTable make_reverse(const CodePageTable& table);

// The reverse table of a single-byte encoding; nullptr for the others. The
// first call builds the tables of all three encodings (windows-1251, cp866,
// windows-1252) exactly once, safely from any number of threads.
const ReverseTable* reverse_for(TextEncoding encoding);

// The byte that encodes `code_point` (lower-bound search), or nothing.
std::optional<uint8_t> reverse_lookup(const ReverseTable& table, char32_t code_point);

// A reverse table with a direct index for the code points below 0x800 (the
// letters of these code pages), which saving meets on nearly every character;
// the sorted table answers the rest.
struct ReverseIndex {
    static constexpr char32_t kDirectLimit = 0x800;
    const ReverseTable* sorted = nullptr;
    std::array<uint16_t, kDirectLimit> direct{};  // 0x100 | byte, or 0 when unmapped
};

// Built together with the reverse tables; nullptr for multi-byte encodings.
const ReverseIndex* reverse_index_for(TextEncoding encoding);

inline std::optional<uint8_t> reverse_lookup(const ReverseIndex& index, char32_t code_point) {
    if (code_point < ReverseIndex::kDirectLimit) {
        const uint16_t entry = index.direct[code_point];
        if (entry == 0) return std::nullopt;
        return static_cast<uint8_t>(entry & 0xFF);
    }
    return reverse_lookup(*index.sorted, code_point);
}

}  // namespace editor::encoding::detail
