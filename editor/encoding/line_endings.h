// Line-ending kinds. Inside the engine every text breaks lines with LF alone;
// a document remembers the kind its file used and writes that kind back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

enum class EolKind : uint32_t {
    Lf = 0,    // LF
    Crlf = 1,  // CR LF
    Cr = 2,    // CR alone
};

// The line breaks of a text by kind. A CR that ends the range is lone, even
// when the file goes on with an LF beyond it.
struct EolCounts {
    uint64_t crlf = 0;  // CR LF pairs
    uint64_t cr = 0;    // lone CRs
    uint64_t lf = 0;    // lone LFs

    // The kind to write back: CR LF wins every tie, and LF wins a tie between
    // lone LFs and lone CRs; no break at all is LF.
    EolKind dominant() const;
    // More than one kind occurs, so saving in the dominant kind rewrites some
    // line endings.
    bool mixed() const { return (crlf != 0) + (cr != 0) + (lf != 0) > 1; }

    bool operator==(const EolCounts&) const = default;
};

EolCounts count_eol(std::string_view bytes);

// The dominant kind of `bytes`.
EolKind detect_eol(std::string_view bytes);

// Turns every CR LF and lone CR of `text` into LF in place (no second buffer)
// and returns the dominant kind the text had; `counts`, when given, receives
// the counts before the change. A text without CR is not touched.
EolKind normalize_to_lf(std::string& text, EolCounts* counts = nullptr);

// A copy of the LF text with each LF written as `kind`'s sequence (CRs already
// in the input are copied unchanged). Any value other than Lf and Crlf writes CR.
std::string apply_eol(std::string_view lf_text, EolKind kind);

}  // namespace editor
