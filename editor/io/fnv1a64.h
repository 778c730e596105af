// The engine's 64-bit FNV-1a checksum. Its offset basis is the engine's own
// (0x14650fb0739d0383), not the usual FNV-1a basis: line-index cache records,
// their file names, recovery records and rich-document bases already on disk
// hold checksums made with it. Names and rule fingerprints elsewhere use the
// usual basis through functions of their own.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor {

inline constexpr uint64_t kFnv1a64Basis = 0x14650fb0739d0383ull;
inline constexpr uint64_t kFnv1a64Prime = 0x100000001b3ull;

// Continues a hash over more bytes: fnv1a64_extend(fnv1a64(a), b) equals
// fnv1a64 of a followed by b.
uint64_t fnv1a64_extend(uint64_t hash, std::string_view bytes);

inline uint64_t fnv1a64(std::string_view bytes) { return fnv1a64_extend(kFnv1a64Basis, bytes); }

}  // namespace editor
