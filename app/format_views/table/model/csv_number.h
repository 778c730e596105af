// Whether a cell reads as a number, for right-aligning numeric columns: an
// optional '-', then "inf", "infinity" or "nan" (ASCII letters in any case),
// or digits with an optional '.' and fraction (one digit at least) and an
// optional exponent (e or E, an optional sign, one digit at least). Nothing
// else: no '+', spaces, thousands separators, decimal comma or hex prefix.
#pragma once

#include <string_view>

namespace zun_app {

bool is_numeric_cell(std::string_view cell);

}  // namespace zun_app
