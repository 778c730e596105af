// What the save pipeline writes: a plain text buffer or a rich document.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"

class QTextDocument;

namespace editor {
class PieceTable;
}

namespace zun_app {

class FrozenText;

enum class SourceKind : uint32_t {
    Plain = 0,  // a piece-table buffer
    Rich = 1,   // a QTextDocument
};

// Filled by the caller, who keeps everything it points to alive during the
// save; nothing is owned.
struct SaveSource {
    SourceKind kind = SourceKind::Plain;
    const editor::PieceTable* buffer = nullptr;  // Plain: LF line breaks, UTF-8 unless raw
    // Plain: the text to write, frozen from `buffer` by the caller; the
    // buffer's current text without one. A save on a worker thread reads
    // only this, while the buffer itself moves on.
    std::shared_ptr<const FrozenText> frozen;
    editor::EolKind eol = editor::EolKind::Lf;   // Plain: the line ending to write
    const QTextDocument* document = nullptr;     // Rich
    editor::encoding::TextEncoding encoding = editor::encoding::TextEncoding::Utf8;  // Plain
    // The buffer holds the file's raw, undecoded bytes: no line ending is
    // converted, nothing is encoded and no byte-order mark is added.
    bool keep_bytes = false;
    // Plain: the buffer holds the file's own line breaks, written as they
    // are (the text is still encoded).
    bool keep_line_breaks = false;
};

}  // namespace zun_app
