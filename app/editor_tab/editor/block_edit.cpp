#include "app/editor_tab/editor/block_edit.h"

#include "editor/buffer/piece_table.h"

namespace zun_app {
namespace {

bool blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool blank_text(std::string_view text) {
    for (char c : text) {
        if (!blank_byte(c)) return false;
    }
    return true;
}

// Stops at the first byte that is not blank, so a long line costs no more
// than its blank prefix.
bool blank_line(const editor::PieceTable& table, uint32_t line) {
    const uint64_t from = table.offset_of_line(line);
    const uint64_t to = table.next_line_start(line);
    bool blank = true;
    table.for_each_chunk(from, to - from, [&blank](std::string_view slice) {
        blank = blank_text(slice);
        return blank;
    });
    return blank;
}

uint64_t line_start(const editor::PieceTable& table, uint32_t line) {
    return line < table.line_count() ? table.offset_of_line(line) : table.size();
}

// The block's first line break is CR LF.
bool crlf_block(const editor::PieceTable& table, uint64_t start, uint64_t end) {
    uint64_t at = start;
    bool crlf = false;
    bool found = false;
    char previous = 0;
    table.for_each_chunk(start, end - start, [&](std::string_view slice) {
        for (char c : slice) {
            if (c == '\n') {
                crlf = at > start && previous == '\r';
                found = true;
                return false;
            }
            previous = c;
            ++at;
        }
        return true;
    });
    return found && crlf;
}

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::optional<BlockEdit> block_edit(const editor::PieceTable& table, unsigned ls, unsigned le, std::string_view text) {
    if (ls >= le || table.is_progressive()) return std::nullopt;
    const uint32_t lines = table.line_count();
    if (le > lines) return std::nullopt;
    const uint64_t start = line_start(table, ls);
    const uint64_t end = line_start(table, le);
    if (start > end) return std::nullopt;

    if (!blank_text(text)) {
        BlockEdit edit{start, end, {}};
        const bool ends_in_break = end > start && table.at(end - 1) == '\n';
        if (crlf_block(table, start, end)) {
            edit.text = with_crlf(text);
            if (ends_in_break) edit.text += "\r\n";
        } else {
            edit.text.assign(text);
            if (ends_in_break) edit.text.push_back('\n');
        }
        return edit;
    }

    uint32_t next = le;
    while (next < lines && blank_line(table, next)) ++next;
    if (next < lines) return BlockEdit{start, table.offset_of_line(next), {}};
    uint32_t first = ls;
    while (first > 0 && blank_line(table, first - 1)) --first;
    return BlockEdit{first == 0 ? 0 : table.offset_of_line(first), table.size(), {}};
}

}  // namespace zun_app
