#include "editor/encoding/codepage_reverse.h"

#include <algorithm>

namespace editor::encoding::detail {

namespace {

ReverseIndex make_index(const ReverseTable& sorted) {
    ReverseIndex index;
    index.sorted = &sorted;
    for (const ReverseEntry& entry : sorted) {
        if (entry.code_point < ReverseIndex::kDirectLimit) {
            index.direct[entry.code_point] = static_cast<uint16_t>(0x100 | entry.byte);
        }
    }
    return index;
}

struct ReverseTables {
    ReverseTable cp1251 = make_reverse(cp1251_table());
    ReverseTable cp866 = make_reverse(cp866_table());
    ReverseTable cp1252 = make_reverse(cp1252_table());
    ReverseIndex index1251 = make_index(cp1251);
    ReverseIndex index866 = make_index(cp866);
    ReverseIndex index1252 = make_index(cp1252);
};

const ReverseTables& reverse_tables() {
    // Function-local statics are initialised exactly once, with other threads
    // waiting until the initialisation is complete.
    static const ReverseTables tables;
    return tables;
}

}  // namespace

ReverseTable make_reverse(const CodePageTable& table) {
    ReverseTable reverse;
    for (size_t b = 0; b < reverse.size(); ++b) {
        reverse[b] = {static_cast<char32_t>(table[b]), static_cast<uint8_t>(b)};
    }
    std::sort(reverse.begin(), reverse.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.code_point < b.code_point; });
    return reverse;
}

const ReverseTable* reverse_for(TextEncoding encoding) {
    const ReverseIndex* index = reverse_index_for(encoding);
    return index ? index->sorted : nullptr;
}

const ReverseIndex* reverse_index_for(TextEncoding encoding) {
    if (!is_single_byte(encoding)) return nullptr;
    const ReverseTables& tables = reverse_tables();
    switch (encoding) {
        case TextEncoding::Windows1251: return &tables.index1251;
        case TextEncoding::Cp866: return &tables.index866;
        default: return &tables.index1252;
    }
}

std::optional<uint8_t> reverse_lookup(const ReverseTable& table, char32_t code_point) {
    // Lower bound in eight halvings, without branches to mispredict.
    const ReverseEntry* first = table.data();
    size_t length = table.size();
    while (length > 1) {
        const size_t half = length / 2;
        first += half * static_cast<size_t>(first[half - 1].code_point < code_point);
        length -= half;
    }
    if (first->code_point != code_point) return std::nullopt;
    return first->byte;
}

}  // namespace editor::encoding::detail
