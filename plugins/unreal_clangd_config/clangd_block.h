// The block of a game's ".clangd" file that the generator owns: marked by a
// begin line carrying the stamp of the project file it came from and an end
// line; every other line of the file stays as the user wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vcxproj_parse.h"

namespace ue {

inline constexpr std::string_view kBeginMarker = "# BEGIN zun-ue";
inline constexpr std::string_view kEndMarker = "# END zun-ue";

// The block's lines, each ended by LF, from the begin line to the end line.
std::string render_block(const CompileModel& model, uint64_t stamp);

// `old_text` with its block replaced by `block`, or with `block` appended
// after a blank line when it has none. A begin line without an end marker
// after it gives nothing: the file is left as it is rather than losing the
// user's lines below it.
std::optional<std::string> merge_block(std::string_view old_text, std::string_view block);

// The stamp written in the text's block, or 0.
uint64_t extract_stamp(std::string_view text);

// Where the block's begin line starts: the marker at the start of a line,
// followed by " (generated; stamp="; npos when there is none.
size_t find_begin_marker(std::string_view text);

}  // namespace ue
