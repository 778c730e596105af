// Decoding a file's bytes into the engine's UTF-8 text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/encoding/text_encoding.h"

namespace editor::encoding {

struct DecodedText {
    std::string text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes `bytes` (as on disk, mark included) into `out`, replacing it; `bytes`
// must not point into `out`. Fails for an unknown encoding and for
// utf-8-bom / utf-16 input that does not begin with its byte-order mark (both
// without touching `out`), for an odd number of UTF-16 bytes after the mark
// (untouched too), and for a lone or unpaired UTF-16 surrogate (`out` is left
// empty). UTF-8 is copied as it is, invalid bytes included; single-byte input
// always decodes.
bool decode_into(std::string_view bytes, TextEncoding encoding, std::string& out);

std::optional<std::string> decode(std::string_view bytes, TextEncoding encoding);

// Decodes in `forced` or, without it, in the encoding `detect` gives.
std::optional<DecodedText> decode_text(std::string_view bytes, std::optional<TextEncoding> forced = std::nullopt);

namespace detail {

// For a single-byte encoding: the UTF-8 length of `bytes` decoded, and the
// decoding itself, which writes exactly that many bytes at `out` and nothing
// beyond them (so that pieces of one input can be decoded side by side into
// one output). Both do nothing (0) for any other encoding.
size_t single_byte_decoded_length(std::string_view bytes, TextEncoding encoding);
void decode_single_byte_to(std::string_view bytes, TextEncoding encoding, char* out);

// True exactly when `decode_into(bytes, encoding, ...)` would succeed for a
// UTF-16 encoding, without producing the text.
bool utf16_decodes(std::string_view bytes, TextEncoding encoding);

}  // namespace detail
}  // namespace editor::encoding
