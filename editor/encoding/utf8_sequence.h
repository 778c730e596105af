// One UTF-8 sequence at a time: reading one by the well-formed table of the
// Unicode Standard, and writing one code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace editor::encoding {

// A byte 0x80 to 0xBF, which only continues a sequence.
inline constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

enum class StepStatus : uint32_t { Ok = 0, Invalid = 1, Truncated = 2 };

// The result of one decoding step. `code_point` is the decoded character with
// Ok and the lead byte's value otherwise.
struct Utf8Step {
    StepStatus status = StepStatus::Invalid;
    uint32_t code_point = 0;
    size_t length = 0;
};

namespace detail {

// The sequence that starts at `index`. Invalid (length 1) for a lead byte that
// starts no sequence or a present continuation byte out of range; Truncated
// (length = bytes left, lead included) when the input ends inside an otherwise
// well-formed sequence, and also at or past the end (length 0).
inline Utf8Step utf8_step(std::string_view bytes, size_t index) {
    const size_t n = bytes.size();
    if (index >= n) return {StepStatus::Truncated, 0, 0};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + index;
    const uint32_t lead = p[0];
    if (lead < 0x80) return {StepStatus::Ok, lead, 1};

    size_t continuations = 0;
    uint32_t code_point = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {StepStatus::Invalid, lead, 1};
    }

    const size_t present = continuations < n - index - 1 ? continuations : n - index - 1;
    for (size_t k = 0; k < present; ++k) {
        const unsigned c = p[1 + k];
        if (c < low || c > high) return {StepStatus::Invalid, lead, 1};
        low = 0x80;
        high = 0xBF;
        code_point = (code_point << 6) | (c & 0x3F);
    }
    if (present < continuations) return {StepStatus::Truncated, lead, n - index};
    return {StepStatus::Ok, code_point, continuations + 1};
}

// Writes the UTF-8 form of `code_point` (at most 0x10FFFF) to `out`, which has
// room for four bytes; returns the number of bytes written.
inline size_t write_utf8(uint32_t code_point, char* out) {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

}  // namespace detail
}  // namespace editor::encoding
