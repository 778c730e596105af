#include "editor/workspace/index/index_manifest.h"

#include <cstring>

#include "editor/io/little_endian.h"
#include "editor/workspace/index/small_file.h"

namespace editor::cidx {

namespace {

constexpr std::string_view kMagic{"ZUNCIDX\0", 8};
constexpr uint32_t kVersion = 2;
constexpr uint64_t kFixedBytes = 36;
constexpr uint64_t kReadCap = uint64_t{64} << 20;

bool ascending(const std::vector<uint32_t>& ids) {
    for (size_t i = 1; i < ids.size(); ++i) {
        if (ids[i] <= ids[i - 1]) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path segment_path(const std::filesystem::path& folder, uint32_t id) {
    return folder / (std::to_string(id) + ".seg");
}

std::optional<std::string> encode_manifest(const Manifest& manifest) {
    if (manifest.key.size() > UINT32_MAX || manifest.segment_ids.size() > UINT32_MAX) return std::nullopt;
    if (!ascending(manifest.segment_ids)) return std::nullopt;
    std::string bytes;
    bytes.reserve(kFixedBytes + 4 * manifest.segment_ids.size() + manifest.key.size());
    bytes.append(kMagic);
    append_le<uint32_t>(bytes, kVersion);
    append_le<uint32_t>(bytes, static_cast<uint32_t>(manifest.key.size()));
    append_le<uint64_t>(bytes, manifest.rules_fingerprint);
    append_le<uint64_t>(bytes, manifest.large_file_threshold);
    append_le<uint32_t>(bytes, static_cast<uint32_t>(manifest.segment_ids.size()));
    for (const uint32_t id : manifest.segment_ids) append_le<uint32_t>(bytes, id);
    bytes += manifest.key;
    return bytes;
}

std::optional<Manifest> decode_manifest(std::string_view bytes) {
    if (bytes.size() < kFixedBytes || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    const char* p = bytes.data();
    if (load_le<uint32_t>(p + 8) != kVersion) return std::nullopt;
    const uint64_t key_length = load_le<uint32_t>(p + 12);
    const uint64_t count = load_le<uint32_t>(p + 32);
    if (kFixedBytes + 4 * count + key_length != bytes.size()) return std::nullopt;
    Manifest manifest;
    manifest.rules_fingerprint = load_le<uint64_t>(p + 16);
    manifest.large_file_threshold = load_le<uint64_t>(p + 24);
    manifest.segment_ids.reserve(count);
    for (uint64_t i = 0; i < count; ++i) manifest.segment_ids.push_back(load_le<uint32_t>(p + kFixedBytes + 4 * i));
    if (!ascending(manifest.segment_ids)) return std::nullopt;
    manifest.key.assign(bytes.substr(kFixedBytes + 4 * count));
    return manifest;
}

bool save_manifest(const std::filesystem::path& folder, const Manifest& manifest) {
    const std::optional<std::string> bytes = encode_manifest(manifest);
    return bytes && write_index_file(folder, kManifestName, *bytes);
}

std::optional<Manifest> load_manifest(const std::filesystem::path& folder) {
    const std::optional<std::string> bytes = read_small_file(folder / kManifestName, kReadCap);
    if (!bytes) return std::nullopt;
    return decode_manifest(*bytes);
}

}  // namespace editor::cidx
