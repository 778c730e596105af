// Finds a literal pattern in a buffer, case-sensitively or with the folding of
// case_fold.h. Candidates are narrowed on the pattern's first and last bytes,
// 16 positions per step, before the exact comparison. The matcher borrows the
// pattern's bytes: whoever builds it keeps them alive and in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

class LiteralMatcher {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    LiteralMatcher() = default;
    LiteralMatcher(std::string_view pattern, bool case_sensitive);

    size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool case_sensitive() const { return case_sensitive_; }

    // Whether the pattern matches the `length()` bytes at `window`.
    bool matches_at(const char* window) const;

    // The smallest position p >= start with p + length() <= text.size() at
    // which the pattern matches, or npos.
    size_t find_in(std::string_view text, size_t start) const;

private:
    bool matches_inner(const unsigned char* window) const;
    size_t find_filtered(const unsigned char* text, size_t size, size_t start) const;
    size_t find_by_first_byte(const unsigned char* text, size_t size, size_t start) const;

    const unsigned char* pattern_ = nullptr;
    size_t length_ = 0;
    bool case_sensitive_ = true;
    bool filter_ = false;  // the first/last-byte filter may be used
    bool ascii_ = true;    // every pattern byte is below 0x80
    unsigned char first_ = 0;
    unsigned char first_mask_ = 0;
    unsigned char last_ = 0;
    unsigned char last_mask_ = 0;
    std::string lowered_;  // ASCII-folded pattern, for case-insensitive ASCII patterns
    // Without the filter: the bytes a matching text may start with.
    std::array<bool, 256> first_bytes_{};
    unsigned first_byte_count_ = 0;
    unsigned char first_byte_a_ = 0;
    unsigned char first_byte_b_ = 0;
};

}  // namespace editor
