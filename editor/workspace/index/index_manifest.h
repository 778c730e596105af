// The manifest of a content index folder ("manifest"): which segments are
// live, and the root, rules and large-file threshold the index belongs to.
//
//   offset 0   "ZUNCIDX\0"          offset 24  large-file threshold (u64)
//   offset 8   version 2 (u32)      offset 32  n, segment ids (u32)
//   offset 12  K, key length (u32)  offset 36  n ids (u32), strictly ascending
//   offset 16  rules fingerprint    then       K key bytes
//
// Little-endian, exactly 36 + 4n + K bytes; no checksum.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::cidx {

// What an index folder must belong to.
struct IndexBinding {
    std::string key;                 // the root's file-table key, UTF-8
    uint64_t rules_fingerprint = 0;  // of the root's rules
    uint64_t large_file_threshold = 0;

    bool operator==(const IndexBinding&) const = default;
};

struct Manifest {
    std::string key;
    uint64_t rules_fingerprint = 0;
    uint64_t large_file_threshold = 0;
    std::vector<uint32_t> segment_ids;  // strictly ascending

    bool operator==(const Manifest&) const = default;
    bool binds(const IndexBinding& binding) const {
        return key == binding.key && rules_fingerprint == binding.rules_fingerprint &&
               large_file_threshold == binding.large_file_threshold;
    }
};

inline constexpr std::string_view kManifestName = "manifest";

// `folder`/<id in decimal>.seg, without zero fill.
std::filesystem::path segment_path(const std::filesystem::path& folder, uint32_t id);

// The file's bytes; nothing when a length does not fit or the ids do not
// strictly ascend.
std::optional<std::string> encode_manifest(const Manifest& manifest);
// Nothing unless the bytes are exactly one well-formed manifest.
std::optional<Manifest> decode_manifest(std::string_view bytes);

bool save_manifest(const std::filesystem::path& folder, const Manifest& manifest);
// Nothing for a missing, unreadable (over 64 MiB) or malformed manifest.
std::optional<Manifest> load_manifest(const std::filesystem::path& folder);

}  // namespace editor::cidx
