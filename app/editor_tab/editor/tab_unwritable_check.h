// The text editor tab's question "which character can the encoding not
// write?", answered from the pieces that changed since the last answer: the
// bytes of the buffers already known to encode (the original a load decoded
// from this encoding, the added bytes checked before) are not read again, so
// a check after a few edits of a large single-byte text reads the edits only.
// GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "editor/encoding/encoder.h"
#include "editor/encoding/text_encoding.h"

namespace editor {
class Document;
}

namespace zun_app {

class TabUnwritableCheck {
public:
    // The document's text was just decoded from its file in the document's
    // encoding: every byte of its original buffer encodes back.
    void note_decoded(const editor::Document& document);
    // The first place the document's encoding cannot hold; nothing for
    // UTF-8 and for raw bytes. Answers as Document::first_unmappable does.
    std::optional<editor::encoding::Unmappable> first_unmappable(const editor::Document& document);

private:
    // Sorted, disjoint byte ranges [from, to) of one buffer.
    using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;
    static bool covers(const Ranges& ranges, uint64_t from, uint64_t to);
    static void add(Ranges& ranges, uint64_t from, uint64_t to);
    void reset_for(const editor::Document& document);

    uint64_t version_ = 0;  // the table content the ranges describe
    editor::encoding::TextEncoding encoding_ = editor::encoding::TextEncoding::Utf8;
    Ranges known_[2];  // per buffer kind: original, added
};

}  // namespace zun_app
