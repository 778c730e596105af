// The byte layout of a segment file, shared by its writer and its reader.
// Little-endian throughout: a 256-byte header, then 13 sections (11 in the
// older version 2, which has no stored texts), each starting on a multiple of
// 8 after the one before.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace editor::cidx::segment_layout {

inline constexpr std::string_view kMagic{"ZUNCSEG\0", 8};
inline constexpr uint32_t kVersion = 3;
inline constexpr uint32_t kVersionWithoutTexts = 2;
inline constexpr uint32_t kBlockLength = 128;
inline constexpr uint64_t kHeaderSize = 256;
inline constexpr uint64_t kSectionTable = 40;
inline constexpr size_t kSections = 13;
inline constexpr size_t kSectionsWithoutTexts = 11;
inline constexpr uint64_t kCells = 65536;
inline constexpr uint64_t kMaxFiles = 4294967294u;
inline constexpr uint64_t kMaxTrigrams = 16777216;
inline constexpr uint64_t kMaxBlocks = 4294967295u;

// Header fields.
inline constexpr uint64_t kVersionAt = 8;
inline constexpr uint64_t kBlockLengthAt = 12;
inline constexpr uint64_t kFilesAt = 16;
inline constexpr uint64_t kTrigramsAt = 20;
inline constexpr uint64_t kPostingsAt = 24;
inline constexpr uint64_t kBlocksAt = 32;

enum Section : size_t {
    kBuckets = 0,      // u32 × 65,537: trigrams below each two-byte cell
    kThirdBytes = 1,   // u8 × T, trigrams ascending
    kDocFreqs = 2,     // u32 × T
    kFirstBlocks = 3,  // u32 × (T + 1)
    kBlockHeads = 4,   // u32 × S
    kBlockOffsets = 5, // u64 × (S + 1), into the deltas
    kDeltas = 6,       // LEB128 bytes
    kSizes = 7,        // u64 × F
    kTimes = 8,        // i64 × F
    kPathOffsets = 9,  // u32 × (F + 1)
    kPaths = 10,       // bytes
    kTextOffsets = 11, // u64 × (F + 1)
    kTexts = 12,       // bytes
};

inline constexpr uint64_t align8(uint64_t value) { return (value + 7) & ~uint64_t{7}; }

// The length a section must have for the counts, or nothing (~0) for the
// three sections of free length (deltas, paths, texts).
inline constexpr uint64_t kFreeLength = ~uint64_t{0};
inline constexpr uint64_t fixed_length(size_t section, uint64_t trigrams, uint64_t blocks, uint64_t files) {
    switch (section) {
        case kBuckets: return 4 * (kCells + 1);
        case kThirdBytes: return trigrams;
        case kDocFreqs: return 4 * trigrams;
        case kFirstBlocks: return 4 * trigrams + 4;
        case kBlockHeads: return 4 * blocks;
        case kBlockOffsets: return 8 * blocks + 8;
        case kSizes:
        case kTimes: return 8 * files;
        case kPathOffsets: return 4 * files + 4;
        case kTextOffsets: return 8 * files + 8;
        default: return kFreeLength;
    }
}

}  // namespace editor::cidx::segment_layout
