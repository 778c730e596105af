// A plain, unoptimised encoding detector that follows the detection rules
// step by step (one utf8_step per sequence, one byte at a time for the
// statistics, a full decode for the UTF-16 marks), for checking the fast
// detector against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/text_encoding.h"
#include "editor/encoding/utf8_sequence.h"

namespace zun_test {

inline editor::encoding::TextEncoding reference_detect(std::string_view bytes, bool prefix) {
    using editor::encoding::StepStatus;
    using editor::encoding::TextEncoding;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return TextEncoding::Utf8Bom;
    if (bytes.size() >= 2) {
        std::string scratch;
        if (bytes.substr(0, 2) == "\xFF\xFE" &&
            (prefix || editor::encoding::decode_into(bytes, TextEncoding::Utf16Le, scratch))) {
            return TextEncoding::Utf16Le;
        }
        if (bytes.substr(0, 2) == "\xFE\xFF" &&
            (prefix || editor::encoding::decode_into(bytes, TextEncoding::Utf16Be, scratch))) {
            return TextEncoding::Utf16Be;
        }
    }
    if (bytes.empty()) return TextEncoding::Utf8;
    uint64_t invalid = 0;
    uint64_t multibyte = 0;
    for (size_t i = 0; i < bytes.size();) {
        const auto step = editor::encoding::detail::utf8_step(bytes, i);
        if (step.status == StepStatus::Ok) {
            multibyte += step.length >= 2;
            i += step.length;
            continue;
        }
        if (step.status == StepStatus::Truncated && prefix) break;
        ++invalid;
        ++i;
    }
    if (invalid == 0) return TextEncoding::Utf8;
    if (multibyte > 0 && invalid * 100 <= multibyte) return TextEncoding::Utf8;
    uint64_t high1251 = 0;
    uint64_t high866 = 0;
    for (unsigned char b : bytes) {
        high1251 += b >= 0xC0;
        high866 += (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
    }
    if (10 * high1251 > 12 * high866) return TextEncoding::Windows1251;
    if (12 * high1251 < 10 * high866) return TextEncoding::Cp866;
    return TextEncoding::Windows1252;
}

}  // namespace zun_test
