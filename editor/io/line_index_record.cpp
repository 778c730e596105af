#include "editor/io/line_index_record.h"

#include <algorithm>
#include <cstring>

#include "editor/io/fnv1a64.h"

namespace editor {

namespace {

constexpr char kMagic[4] = {'M', 'R', 'X', '1'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMinimumPrefix = 40;  // magic, version and the key

void store_u32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void put_u32(std::string& out, uint32_t v) {
    char b[4];
    store_u32(b, v);
    out.append(b, 4);
}

void put_u64(std::string& out, uint64_t v) {
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(b, 8);
}

uint32_t load_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Little-endian reads that refuse to run past the end of the input.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t cursor = 0;

    size_t remaining() const { return size - cursor; }

    bool get_u32(uint32_t& out) {
        if (remaining() < 4) return false;
        out = load_u32(data + cursor);
        cursor += 4;
        return true;
    }

    bool get_u64(uint64_t& out) {
        if (remaining() < 8) return false;
        out = 0;
        for (int i = 7; i >= 0; --i) out = out << 8 | data[cursor + static_cast<size_t>(i)];
        cursor += 8;
        return true;
    }
};

struct Header {
    SidecarKey key;
    uint64_t total_size = 0;
    uint64_t block_size = 0;
    uint64_t block_count = 0;
    uint64_t newline_count = 0;
};

// Checks one block's offsets: the count fits in what remains, and every
// offset is strictly above the previous one and below the block's length.
bool check_block(Reader& in, uint64_t block_length, uint64_t& count_out) {
    uint32_t count = 0;
    if (!in.get_u32(count)) return false;
    if (count > in.remaining() / 4) return false;
    const unsigned char* p = in.data + in.cursor;
    // Strictly ascending and below the block's length: with `next` the least
    // value the following offset may take.
    uint64_t next = 0;
    for (uint32_t i = 0; i < count; ++i, p += 4) {
        const uint64_t off = load_u32(p);
        if (off < next || off >= block_length) return false;
        next = off + 1;
    }
    in.cursor += 4 * static_cast<size_t>(count);
    count_out = count;
    return true;
}

}  // namespace

SidecarKey make_sidecar_key(const char* data, uint64_t size, uint64_t mtime_ms) {
    SidecarKey key;
    key.size = size;
    key.mtime = mtime_ms;
    if (size == 0 || data == nullptr) return key;
    const uint64_t sample = std::min(size, kSidecarSampleBytes);
    key.head_hash = fnv1a64(std::string_view(data, sample));
    key.tail_hash = fnv1a64(std::string_view(data + (size - sample), sample));
    return key;
}

std::string serialize_index(const BufferLineIndex& index, const SidecarKey& key) {
    const uint64_t blocks = index.block_count();
    std::string out;
    out.reserve(kLineIndexRecordHeaderBytes + 8 + 4 * blocks + 4 * index.exact_original_newline_count());
    out.append(kMagic, 4);
    put_u32(out, kVersion);
    put_u64(out, key.size);
    put_u64(out, key.mtime);
    put_u64(out, key.head_hash);
    put_u64(out, key.tail_hash);
    put_u64(out, index.total_size());
    put_u64(out, index.block_size());
    put_u64(out, blocks);
    put_u64(out, index.exact_original_newline_count());
    std::string chunk;
    for (uint64_t b = 0; b < blocks; ++b) {
        const std::vector<uint32_t> offsets = index.block_local_offsets(b);
        chunk.resize(4 * (offsets.size() + 1));
        char* p = chunk.data();
        store_u32(p, static_cast<uint32_t>(offsets.size()));
        for (uint32_t off : offsets) store_u32(p += 4, off);
        out += chunk;
    }
    put_u64(out, fnv1a64(out));
    return out;
}

std::optional<BufferLineIndex> deserialize_index(std::string_view bytes, const SidecarKey& expected) {
    Reader in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    if (bytes.size() < kMinimumPrefix) return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    in.cursor = 4;
    uint32_t version = 0;
    in.get_u32(version);
    if (version != kVersion) return std::nullopt;

    Header h;
    in.get_u64(h.key.size);
    in.get_u64(h.key.mtime);
    in.get_u64(h.key.head_hash);
    in.get_u64(h.key.tail_hash);
    if (h.key != expected) return std::nullopt;

    if (!in.get_u64(h.total_size) || !in.get_u64(h.block_size) || !in.get_u64(h.block_count) ||
        !in.get_u64(h.newline_count)) {
        return std::nullopt;
    }
    if (h.block_size == 0 && h.total_size != 0) return std::nullopt;
    const uint64_t blocks =
        h.block_size == 0 ? 0 : h.total_size / h.block_size + (h.total_size % h.block_size != 0 ? 1 : 0);
    if (h.block_count != blocks) return std::nullopt;
    if (h.block_count > in.remaining() / 4) return std::nullopt;

    // First pass: check every block without allocating anything.
    const size_t blocks_at = in.cursor;
    uint64_t sum = 0;
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint64_t start = b * h.block_size;
        const uint64_t length = std::min(h.block_size, h.total_size - start);
        uint64_t count = 0;
        if (!check_block(in, length, count)) return std::nullopt;
        sum += count;
    }
    if (sum != h.newline_count) return std::nullopt;

    const size_t checksum_at = in.cursor;
    uint64_t checksum = 0;
    if (!in.get_u64(checksum) || in.remaining() != 0) return std::nullopt;
    if (checksum != fnv1a64(bytes.substr(0, checksum_at))) return std::nullopt;

    // Second pass: the record is sound, so build the index block by block
    // (in order, which keeps each ingest O(1) beyond copying its offsets).
    BufferLineIndex index;
    index.begin_progressive(h.total_size, h.block_size);
    in.cursor = blocks_at;
    BlockNewlines block;
    for (uint64_t b = 0; b < blocks; ++b) {
        uint32_t count = 0;
        in.get_u32(count);
        block.offsets.resize(count);
        const unsigned char* p = in.data + in.cursor;
        for (uint32_t i = 0; i < count; ++i, p += 4) block.offsets[i] = load_u32(p);
        in.cursor += 4 * static_cast<size_t>(count);
        index.ingest_block(b, block);
    }
    if (!index.is_complete()) return std::nullopt;
    return index;
}

}  // namespace editor
