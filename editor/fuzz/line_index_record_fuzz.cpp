// Feeds arbitrary bytes to the line-index record reader: under a fixed key,
// under the key the input's own header names (so that records that look
// valid get past the key check), and once more with the input's last 8 bytes
// replaced by the right checksum (so that mutated records reach the rebuild
// too). Whatever the reader accepts must be a complete index that writes
// back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/io/fnv1a64.h"
#include "editor/io/line_index_record.h"

namespace {

uint64_t load_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void check(std::string_view bytes, const editor::SidecarKey& key) {
    std::optional<editor::BufferLineIndex> index = editor::deserialize_index(bytes, key);
    if (!index) return;
    if (!index->is_complete()) std::abort();
    // With data the record is fully determined by the index; an empty
    // original may have been written with any block size.
    if (index->total_size() != 0 && editor::serialize_index(*index, key) != bytes) std::abort();
    const uint64_t lines = index->exact_original_newline_count();
    if (index->line_at_offset(index->total_size()) != lines) std::abort();
    if (lines > 0 && index->exact_offset_of_line(lines).value_or(UINT64_MAX) > index->total_size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, editor::SidecarKey{123456, 1700000000123, 0x1111222233334444ull, 0x5555666677778888ull});
    if (size < 40) return 0;
    const editor::SidecarKey own{load_u64(data + 8), load_u64(data + 16), load_u64(data + 24), load_u64(data + 32)};
    check(bytes, own);
    if (size >= 80) {
        std::string resealed(bytes);
        uint64_t sum = editor::fnv1a64(std::string_view(resealed).substr(0, size - 8));
        for (size_t i = 0; i < 8; ++i, sum >>= 8) resealed[size - 8 + i] = static_cast<char>(sum & 0xff);
        check(resealed, own);
    }
    return 0;
}
