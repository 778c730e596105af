// Decoding a large file's bytes on several threads: single-byte code pages
// map every byte on its own, so the input is cut into chunks whose decoded
// lengths are summed first and which are then decoded side by side, each
// into its own place of the one output. The result equals decode_text's
// byte for byte; other encodings are decoded as decode_text does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/text_encoding.h"

namespace editor::encoding {

struct ParallelDecode {
    size_t chunk_bytes = size_t{4} << 20;  // input bytes of one chunk
    size_t threads = 0;                    // 0: bulk_thread_count()
    // The bytes are a file mapping that another program may shrink: a
    // single-byte input is then read under the mapping guard, and a read
    // fault makes the call fail (with `out` empty).
    bool mapped = false;
};

// decode_into, with single-byte input of more than one chunk decoded in chunks.
bool decode_into_parallel(std::string_view bytes, TextEncoding encoding, std::string& out,
                          const ParallelDecode& how = {});

// decode_text, decoding through decode_into_parallel.
std::optional<DecodedText> decode_text_parallel(std::string_view bytes, std::optional<TextEncoding> forced = std::nullopt,
                                                const ParallelDecode& how = {});

}  // namespace editor::encoding
