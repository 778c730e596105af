// The per-file half of find in files: one plain file searched whole or
// streamed, and the one rule by which match ranges become matches with line,
// column and preview (lines counted from 0, columns in bytes of the UTF-8
// text with every line break as LF).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "editor/buffer/range.h"
#include "editor/workspace/search/file_search_types.h"
#include "editor/workspace/search/search_listing.h"
#include "editor/workspace/search/rich_files.h"
#include "editor/workspace/search/search_stats.h"

namespace editor {

class RegexLines;
class TextQuery;

// Lines at least this long show a window around each match as preview.
inline constexpr uint64_t kPreviewLineLimit = 4097;
inline constexpr uint64_t kPreviewContext = 1024;

// The preview window [start, end) in columns of a long line: up to 1,024
// bytes either side of the match, never inside a UTF-8 character.
// `line` holds the line's bytes from column `base` on; `full` is its length.
std::pair<uint64_t, uint64_t> preview_cut(std::string_view line, uint64_t base, uint64_t full, uint64_t column,
                                          uint64_t length);

namespace detail {

// Where a searched text sits within its file.
struct TextPlace {
    uint32_t first_line = 0;
    uint64_t column_base = 0;  // column of the text's first byte
    bool more = false;         // the file goes on after the text
    bool cut = false;          // previews of long lines are windows
};

// Appends one match per range (ascending, not overlapping) until the budget's
// cap; false when the cap cut the list short (the result is then truncated).
bool add_matches(FileSearchResult& result, std::string_view text, std::span<const Range> ranges,
                 const TextPlace& place, MatchBudget& budget);

// Normalises the text's line breaks (in place) and collects its matches;
// nothing when there are none. Size and time stay 0.
std::optional<FileSearchResult> collect_matches(const std::filesystem::path& path, std::string& text,
                                                const TextQuery& query, const RegexLines* lines, bool cut,
                                                MatchBudget& budget);

// Size and time (ms) of the file now; each 0 when it cannot be read.
void stamp(FileSearchResult& result, const std::filesystem::path& path, FileSearchStats* stats);

// One plain file: binary test and verdict, then a whole or streamed read.
std::optional<FileSearchResult> search_plain(const SearchEntry& entry, const std::filesystem::path& path,
                                             const SearchListing& listing, const TextQuery& query,
                                             std::string& buffer, const std::function<bool()>& cancel,
                                             MatchBudget& budget);

}  // namespace detail
}  // namespace editor
