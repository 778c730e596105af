// The "MRX1" line-index cache record: a complete BufferLineIndex together with
// a key that identifies the file's content, in a self-checking little-endian
// record that ends with an fnv1a64 trailer over every preceding byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/buffer/buffer_line_index.h"

namespace editor {

// The identity of a file's content as far as the cache trusts it.
struct SidecarKey {
    uint64_t size = 0;
    uint64_t mtime = 0;      // milliseconds since the Unix epoch
    uint64_t head_hash = 0;  // fnv1a64 of the first min(size, 64 KiB) bytes
    uint64_t tail_hash = 0;  // fnv1a64 of the last min(size, 64 KiB) bytes

    friend bool operator==(const SidecarKey&, const SidecarKey&) = default;
};

inline constexpr uint64_t kSidecarSampleBytes = 64 * 1024;
inline constexpr size_t kLineIndexRecordHeaderBytes = 72;

// Both hashes stay 0 for an empty file or no data.
SidecarKey make_sidecar_key(const char* data, uint64_t size, uint64_t mtime_ms);

// The record of `index` (expected complete; a block never ingested is written
// with no LFs) under `key`.
std::string serialize_index(const BufferLineIndex& index, const SidecarKey& key);

// The index held by `bytes`, only when they are an intact record made under
// exactly `expected`. Besides the layout and the checksum, every block's
// offsets must be strictly ascending and lie inside the block's real length.
// Never allocates more than a small multiple of the input's size.
std::optional<BufferLineIndex> deserialize_index(std::string_view bytes, const SidecarKey& expected);

}  // namespace editor
