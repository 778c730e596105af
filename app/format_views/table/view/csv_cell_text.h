// A cell's bytes as the table shows them: decoded (UTF-8, or the single-byte
// encoding of a file kept as its raw bytes), each CR and LF a space, and no
// longer than a column can show, so that a cell of megabytes costs what a
// short one does. A right-aligned cell keeps its end, since that is the part
// a clipped right-aligned text shows.
#pragma once

#include <QString>

#include <string_view>

#include "editor/encoding/text_encoding.h"

namespace zun_app {

// Characters kept of a shown or measured cell: wider than any column (at
// most 60 characters) even where characters are narrow.
inline constexpr int kShownCellChars = 256;

enum class CellEnd { Start, End };

QString csv_cell_display_text(std::string_view bytes, editor::encoding::TextEncoding encoding,
                              CellEnd keep = CellEnd::Start, int max_chars = kShownCellChars);

// The whole cell decoded, line breaks kept (what Copy puts on the clipboard).
QString csv_cell_text(std::string_view bytes, editor::encoding::TextEncoding encoding);

}  // namespace zun_app
