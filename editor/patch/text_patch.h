// Text patches: hunks that turn a base text into a newer one, with unchanged
// context on both sides so that they can still be placed after the base has
// moved a little, and their byte form "ZPH1" (little-endian):
//
//   "ZPH1", u32 hunk count, then per hunk: u64 position and the strings
//   before, removed, inserted, after, each a u32 length and its bytes.
//
// Plain C++ with no dependencies beyond the standard library: plug-ins link
// it through the small zun_text_patch library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor::patch {

struct Hunk {
    uint64_t position = 0;  // offset in the base text where `removed` begins
    std::string before;     // base bytes just before `position`
    std::string removed;    // base bytes the hunk removes
    std::string inserted;   // bytes that take their place
    std::string after;      // base bytes just after the removed range

    bool operator==(const Hunk&) const = default;
};

struct LocateResult {
    std::vector<uint64_t> positions;  // one per hunk; empty unless every hunk was found
    uint64_t missing = 0;             // hunks that could not be found
};

inline constexpr std::string_view kMagic = "ZPH1";
// The smallest encoded hunk: a position and four empty strings.
inline constexpr uint64_t kMinHunkBytes = 8 + 4 * 4;

// No hunk when the texts are equal; else one hunk over what lies between
// their common prefix and common suffix, with up to `context` bytes of
// context on each side.
std::vector<Hunk> diff(std::string_view base, std::string_view text, uint64_t context);

// The "ZPH1" bytes. Throws std::length_error for more than 2^32-1 hunks or a
// string of more than 2^32-1 bytes, which the format cannot hold.
std::string encode(std::span<const Hunk> hunks);

// The hunks, or nothing unless the whole input is exactly one well-formed
// patch. Never allocates more than the input can hold.
std::optional<std::vector<Hunk>> decode(std::string_view bytes);

// True when every hunk matches `text` exactly at its recorded position, in
// ascending order, no two hunks overlapping or inserting at one position.
bool fits_at(std::string_view text, std::span<const Hunk> hunks);

// Searches each hunk (its before + removed + after) near where it is
// expected, keeping the hunks in order and apart.
LocateResult locate(std::string_view text, std::span<const Hunk> hunks);

// The patched text, for positions from fits_at (the recorded ones) or from
// locate over the same text; the removed bytes are not compared again.
std::string apply(std::string_view text, std::span<const Hunk> hunks, std::span<const uint64_t> positions);

// The recorded positions of `hunks`, for apply after fits_at.
std::vector<uint64_t> recorded_positions(std::span<const Hunk> hunks);

}  // namespace editor::patch
