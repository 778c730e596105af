// A byte-at-a-time tokenizer that follows the highlighting rules literally,
// for the tests and the fuzz target to hold the word-at-a-time scan against.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "csv_tokenizer.h"

namespace csv_codec::reference {

inline bool same_span(const EditorTokenSpan& a, const EditorTokenSpan& b) {
    return a.start == b.start && a.length == b.length && a.syntax_class == b.syntax_class;
}

inline std::vector<EditorTokenSpan> tokenize(std::string_view text, size_t base = 0) {
    std::vector<EditorTokenSpan> spans;
    const char delimiter = detect_delimiter(text);
    bool quoted = false;
    size_t field_start = 0;
    size_t row = 0;
    size_t column = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char c = end ? '\n' : text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != delimiter && c != '\n')) continue;
        if (i > field_start) {
            if (row == 0 && base == 0) {
                spans.push_back({field_start, i - field_start, kHeaderClass});
            } else if (column % 2 == 1) {
                spans.push_back({field_start, i - field_start, kOddColumnClass});
            }
        }
        if (!end && c == delimiter) {
            spans.push_back({i, 1, kDelimiterClass});
            ++column;
        } else {
            ++row;
            column = 0;
        }
        field_start = i + 1;
    }
    return spans;
}

}  // namespace csv_codec::reference
