// Writes one segment file from a build's sorted (trigram, file) pairs and its
// files, start to end: a pass over the pairs checks them and counts the
// trigrams and blocks, a second builds the dictionary in memory (at its exact
// size) and measures the delta stream, a third produces the deltas straight
// into the output. Only the dictionary and offset arrays and a 1 MiB output
// buffer are held beyond the caller's data.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>

#include "editor/workspace/index/segment_file.h"

namespace editor::cidx {

// `pairs` must strictly ascend, each with its top byte zero and a file index
// below `files.size()`; every component of every path must be storable. True
// when the complete file is at `path` (sizes filled when given); false for
// bad input, a set `cancel` flag or any file-system failure, with `path` left
// as it was.
bool write_segment(const std::filesystem::path& path, std::span<const uint64_t> pairs,
                   std::span<const SegmentFile> files, const std::atomic<bool>* cancel,
                   SegmentSizes* sizes);

}  // namespace editor::cidx
