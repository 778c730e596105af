#include "app/text_view/editing/indent_style.h"

#include <algorithm>
#include <string>

#include "editor/document/document.h"

namespace zun_app {

IndentStyle IndentStyle::detect(std::string_view text, size_t max_lines) {
    const IndentStyle tabs{TabBehavior::Tabs, kDefaultWidth};
    if (text.empty() || max_lines == 0) return tabs;
    size_t tab_lines = 0;
    size_t space_lines = 0;
    size_t smallest = 0;
    size_t pos = 0;
    for (size_t line = 0; line < max_lines && pos < text.size(); ++line) {
        const size_t newline = text.find('\n', pos);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view row = text.substr(pos, end - pos);
        pos = newline == std::string_view::npos ? text.size() : newline + 1;
        if (row.empty()) continue;
        if (row.front() == '\t') {
            ++tab_lines;
        } else if (row.front() == ' ') {
            const size_t n = row.find_first_not_of(' ');
            // Spaces only, or spaces then a TAB: neither kind.
            if (n == std::string_view::npos || row[n] == '\t') continue;
            smallest = space_lines == 0 ? n : std::min(smallest, n);
            ++space_lines;
        }
    }
    const size_t total = tab_lines + space_lines;
    if (total == 0 || tab_lines * 10 >= total * 6) return tabs;
    return {TabBehavior::Spaces, smallest <= 2 ? 2 : 4};
}

IndentStyle IndentStyle::detect_in(const editor::Document& document) {
    const std::string sample = document.table.substr(0, std::min<uint64_t>(document.table.size(), kSampleBytes));
    return detect(sample, kSampleLines);
}

IndentStyle IndentStyle::configured(TabBehavior kind, int width) {
    return {kind, width <= 0 ? kDefaultWidth : std::clamp(width, kMinWidth, kMaxWidth)};
}

IndentStyle::TabBehavior IndentStyle::behavior_from_setting(std::string_view value) {
    return value == "tabs" ? TabBehavior::Tabs : TabBehavior::Spaces;
}

}  // namespace zun_app
