// The byte -> code point tables of the single-byte encodings: windows-1251,
// IBM866 (cp866) and windows-1252 as the WHATWG Encoding Standard gives them.
// Bytes 0x00-0x7F are ASCII; bytes the vendor tables leave undefined map to
// the C1 control of the same value, so every byte decodes and no code point
// repeats within a table.
#pragma once

#include <array>
#include <cstdint>

#include "editor/encoding/text_encoding.h"

namespace editor::encoding::detail {

using CodePageTable = std::array<uint32_t, 256>;

const CodePageTable& cp1251_table();
const CodePageTable& cp866_table();
const CodePageTable& cp1252_table();

// The table of a single-byte encoding; nullptr for every other value.
inline const CodePageTable* single_byte_table(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Windows1251: return &cp1251_table();
        case TextEncoding::Cp866: return &cp866_table();
        case TextEncoding::Windows1252: return &cp1252_table();
        default: return nullptr;
    }
}

}  // namespace editor::encoding::detail
