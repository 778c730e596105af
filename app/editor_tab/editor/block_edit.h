// The edit of whole source lines that the Markdown preview's block editor
// asks for, placed in the document's piece table by the rule the page
// applies to its own copy of the text, so that both keep the same lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {
class PieceTable;
}

namespace zun_app {

// Replace the bytes [start, end) by `text` (UTF-8).
struct BlockEdit {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string text;
};

// The edit that puts `text` in place of lines [ls, le) (0-based, end
// exclusive). A text holding anything but space, tab, CR and LF replaces the
// block and keeps its final line break; an empty or blank text deletes the
// block with the blank lines after it, and, when only blank lines follow up
// to the end, with the blank lines before it too. Where the block's lines
// end in CR LF the replacement's breaks are CR LF as well. Nothing when the
// range is empty or reversed, runs past the text, or the line index is
// still being built.
std::optional<BlockEdit> block_edit(const editor::PieceTable& table, unsigned ls, unsigned le, std::string_view text);

}  // namespace zun_app
