// Guessing a file's encoding from its bytes (byte-order mark included).
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/encoding/text_encoding.h"

namespace editor::encoding {

// For a whole file: a UTF-16 mark counts only when the whole input decodes in
// that encoding, and a sequence cut at the end counts as invalid bytes.
TextEncoding detect(std::string_view bytes);

// For a leading sample that may end inside a sequence: a UTF-16 mark decides
// at once, and a sequence cut at the end is ignored.
TextEncoding detect_prefix(std::string_view bytes);

namespace detail {

// Bytes that are Cyrillic letters in windows-1251 (0xC0-0xFF) and in cp866
// (0x80-0xAF, 0xE0-0xEF); 0xE0-0xEF count in both.
struct CyrillicStatistics {
    uint64_t high1251 = 0;
    uint64_t high866 = 0;
};

CyrillicStatistics cyrillic_statistics(std::string_view bytes);

}  // namespace detail
}  // namespace editor::encoding
