#include "app/format_views/table/model/csv_number.h"

#include <cstddef>

namespace zun_app {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ascii_folded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

bool is_numeric_cell(std::string_view cell) {
    if (!cell.empty() && cell.front() == '-') cell.remove_prefix(1);
    if (cell.empty()) return false;
    if (equals_ascii_folded(cell, "inf") || equals_ascii_folded(cell, "infinity") ||
        equals_ascii_folded(cell, "nan")) {
        return true;
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < cell.size() && is_digit(cell[i])) ++i, ++digits;
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        while (i < cell.size() && is_digit(cell[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
        const size_t exponent_start = i;
        while (i < cell.size() && is_digit(cell[i])) ++i;
        if (i == exponent_start) return false;
    }
    return i == cell.size();
}

}  // namespace zun_app
