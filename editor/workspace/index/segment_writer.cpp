#include "editor/workspace/index/segment_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/little_endian.h"
#include "editor/workspace/index/cancel_flag.h"
#include "editor/workspace/index/index_folder.h"
#include "editor/workspace/index/leb128.h"
#include "editor/workspace/index/radix_sort_pairs.h"
#include "editor/workspace/index/segment_layout.h"

namespace editor::cidx {

static_assert(std::endian::native == std::endian::little, "sections are written from memory as they are");

namespace {

namespace L = segment_layout;

constexpr size_t kCancelStride = size_t{1} << 20;
constexpr size_t kSinkBytes = size_t{1} << 20;

// Sections 0 to 5, built in memory by the first pass.
struct Dictionary {
    std::vector<uint32_t> buckets = std::vector<uint32_t>(L::kCells + 1, 0);
    std::vector<uint8_t> third_bytes;
    std::vector<uint32_t> doc_freqs;
    std::vector<uint32_t> first_blocks;
    std::vector<uint32_t> block_heads;
    std::vector<uint64_t> block_offsets;
    uint64_t delta_bytes = 0;
};

// Output in pieces of up to 1 MiB; larger pieces go to the file directly.
// After the first failed write nothing more is written.
class Sink {
public:
    explicit Sink(const std::filesystem::path& path) : buffer_(new char[kSinkBytes]) {
        ok_ = writer_.open(path, index_file_options());
    }

    void write(const void* data, size_t size) {
        if (!ok_ || size == 0) return;
        written_ += size;
        if (size >= kSinkBytes) {
            ok_ = flush() && writer_.write(std::string_view(static_cast<const char*>(data), size));
            return;
        }
        if (used_ + size > kSinkBytes && !flush()) return;
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }

    void zeros_to(uint64_t offset) {
        static constexpr char kZeros[8] = {};
        while (ok_ && offset > written_) write(kZeros, static_cast<size_t>(std::min<uint64_t>(8, offset - written_)));
    }

    template <class T>
    void write_array(const std::vector<T>& values) {
        write(values.data(), values.size() * sizeof(T));
    }

    bool commit() { return ok_ && flush() && writer_.commit(); }
    uint64_t written() const { return written_; }
    bool ok() const { return ok_; }

private:
    bool flush() {
        if (used_ == 0) return ok_;
        ok_ = ok_ && writer_.write(std::string_view(buffer_.get(), used_));
        used_ = 0;
        return ok_;
    }

    AtomicFileWriter writer_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    uint64_t written_ = 0;
    bool ok_ = false;
};


// Checks the pairs and counts the trigrams and blocks, so that the
// dictionary arrays are allocated once at their exact size.
bool count_dictionary(std::span<const uint64_t> pairs, uint64_t file_count, const std::atomic<bool>* cancel,
                      uint64_t& trigrams, uint64_t& blocks) {
    trigrams = 0;
    blocks = 0;
    uint64_t previous = 0;
    uint64_t in_list = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i % kCancelStride == 0 && cancelled(cancel)) return false;
        const uint64_t pair = pairs[i];
        if ((pair >> 56) != 0 || pair_file(pair) >= file_count) return false;
        if (i > 0 && pair <= previous) return false;
        if (i == 0 || (pair >> 32) != (previous >> 32)) {
            ++trigrams;
            in_list = 0;
        }
        if (in_list % L::kBlockLength == 0) ++blocks;
        ++in_list;
        previous = pair;
    }
    return blocks <= L::kMaxBlocks;
}

// Sections 0 to 5 of pairs that count_dictionary accepted.
bool build_dictionary(std::span<const uint64_t> pairs, uint64_t file_count, const std::atomic<bool>* cancel,
                      Dictionary& d) {
    uint64_t trigrams = 0, blocks = 0;
    if (!count_dictionary(pairs, file_count, cancel, trigrams, blocks)) return false;
    d.third_bytes.reserve(trigrams);
    d.doc_freqs.reserve(trigrams);
    d.first_blocks.reserve(trigrams + 1);
    d.block_heads.reserve(blocks);
    d.block_offsets.reserve(blocks + 1);
    uint64_t previous = 0;
    uint32_t trigram = 0;
    uint64_t in_list = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i % kCancelStride == 0 && cancelled(cancel)) return false;
        const uint64_t pair = pairs[i];
        const uint32_t t = static_cast<uint32_t>(pair >> 32);
        if (i == 0 || t != trigram) {
            trigram = t;
            d.third_bytes.push_back(static_cast<uint8_t>(t & 0xFF));
            ++d.buckets[(t >> 8) + 1];
            d.doc_freqs.push_back(0);
            d.first_blocks.push_back(static_cast<uint32_t>(d.block_heads.size()));
            in_list = 0;
        }
        if (in_list % L::kBlockLength == 0) {
            d.block_heads.push_back(pair_file(pair));
            d.block_offsets.push_back(d.delta_bytes);
        } else {
            d.delta_bytes += leb128_length(pair_file(pair) - pair_file(previous));
        }
        ++d.doc_freqs.back();
        ++in_list;
        previous = pair;
    }
    for (uint64_t c = 1; c <= L::kCells; ++c) d.buckets[c] += d.buckets[c - 1];
    d.first_blocks.push_back(static_cast<uint32_t>(d.block_heads.size()));
    d.block_offsets.push_back(d.delta_bytes);
    return !cancelled(cancel);
}

// The last pass: the LEB128 delta of every posting that starts no block.
bool write_deltas(std::span<const uint64_t> pairs, const std::atomic<bool>* cancel, Sink& sink) {
    std::array<unsigned char, 64 * 1024> chunk;
    size_t used = 0;
    uint64_t previous = 0;
    uint64_t in_list = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i % kCancelStride == 0 && cancelled(cancel)) return false;
        const uint64_t pair = pairs[i];
        if (i == 0 || (pair >> 32) != (previous >> 32)) in_list = 0;
        if (in_list % L::kBlockLength != 0) {
            used += write_leb128(pair_file(pair) - pair_file(previous), chunk.data() + used);
            if (used + 5 > chunk.size()) {
                sink.write(chunk.data(), used);
                used = 0;
            }
        }
        ++in_list;
        previous = pair;
    }
    sink.write(chunk.data(), used);
    return true;
}

// Writes one little-endian field per file, through a small buffer.
template <class F>
void write_per_file(Sink& sink, std::span<const SegmentFile> files, F field) {
    std::array<char, 64 * 1024> chunk;
    size_t used = 0;
    for (const SegmentFile& file : files) {
        const uint64_t value = field(file);
        std::memcpy(chunk.data() + used, &value, 8);
        used += 8;
        if (used == chunk.size()) {
            sink.write(chunk.data(), used);
            used = 0;
        }
    }
    sink.write(chunk.data(), used);
}

}  // namespace

bool write_segment(const std::filesystem::path& path, std::span<const uint64_t> pairs,
                   std::span<const SegmentFile> files, const std::atomic<bool>* cancel, SegmentSizes* sizes) {
    const uint64_t file_count = files.size();
    if (file_count > L::kMaxFiles) return false;

    std::vector<uint32_t> path_offsets;
    std::vector<uint64_t> text_offsets;
    path_offsets.reserve(files.size() + 1);
    text_offsets.reserve(files.size() + 1);
    uint64_t path_total = 0;
    uint64_t text_total = 0;
    for (const SegmentFile& file : files) {
        if (!is_storable_path(file.path)) return false;
        path_offsets.push_back(static_cast<uint32_t>(path_total));
        text_offsets.push_back(text_total);
        path_total += file.path.size();
        text_total += file.text.size();
        if (path_total > UINT32_MAX) return false;
    }
    path_offsets.push_back(static_cast<uint32_t>(path_total));
    text_offsets.push_back(text_total);

    Dictionary d;
    if (!build_dictionary(pairs, file_count, cancel, d)) return false;
    const uint64_t trigrams = d.third_bytes.size();
    const uint64_t blocks = d.block_heads.size();

    std::array<uint64_t, L::kSections> offset{};
    std::array<uint64_t, L::kSections> length{};
    uint64_t end = L::kHeaderSize;
    for (size_t s = 0; s < L::kSections; ++s) {
        uint64_t fixed = L::fixed_length(s, trigrams, blocks, file_count);
        if (fixed == L::kFreeLength) fixed = s == L::kDeltas ? d.delta_bytes : s == L::kPaths ? path_total : text_total;
        offset[s] = L::align8(end);
        length[s] = fixed;
        end = offset[s] + fixed;
    }

    std::string header;
    header.reserve(L::kHeaderSize);
    header.append(L::kMagic);
    append_le<uint32_t>(header, L::kVersion);
    append_le<uint32_t>(header, L::kBlockLength);
    append_le<uint32_t>(header, static_cast<uint32_t>(file_count));
    append_le<uint32_t>(header, static_cast<uint32_t>(trigrams));
    append_le<uint64_t>(header, pairs.size());
    append_le<uint64_t>(header, blocks);
    for (size_t s = 0; s < L::kSections; ++s) {
        append_le<uint64_t>(header, offset[s]);
        append_le<uint64_t>(header, length[s]);
    }
    header.resize(L::kHeaderSize, '\0');

    Sink sink(path);
    if (!sink.ok()) return false;
    sink.write(header.data(), header.size());
    const auto section = [&](size_t s, auto&& emit) {
        sink.zeros_to(offset[s]);
        emit();
    };
    section(L::kBuckets, [&] { sink.write_array(d.buckets); });
    if (cancelled(cancel)) return false;
    section(L::kThirdBytes, [&] { sink.write_array(d.third_bytes); });
    if (cancelled(cancel)) return false;
    section(L::kDocFreqs, [&] { sink.write_array(d.doc_freqs); });
    if (cancelled(cancel)) return false;
    section(L::kFirstBlocks, [&] { sink.write_array(d.first_blocks); });
    if (cancelled(cancel)) return false;
    section(L::kBlockHeads, [&] { sink.write_array(d.block_heads); });
    if (cancelled(cancel)) return false;
    section(L::kBlockOffsets, [&] { sink.write_array(d.block_offsets); });
    if (cancelled(cancel)) return false;
    sink.zeros_to(offset[L::kDeltas]);
    if (!write_deltas(pairs, cancel, sink) || cancelled(cancel)) return false;

    section(L::kSizes, [&] { write_per_file(sink, files, [](const SegmentFile& f) { return f.size; }); });
    section(L::kTimes, [&] {
        write_per_file(sink, files, [](const SegmentFile& f) { return static_cast<uint64_t>(f.mtime_ns); });
    });
    section(L::kPathOffsets, [&] { sink.write_array(path_offsets); });
    section(L::kPaths, [&] {
        for (const SegmentFile& file : files) sink.write(file.path.data(), file.path.size());
    });
    if (cancelled(cancel)) return false;
    section(L::kTextOffsets, [&] { sink.write_array(text_offsets); });
    section(L::kTexts, [&] {
        for (const SegmentFile& file : files) sink.write(file.text.data(), file.text.size());
    });
    if (cancelled(cancel)) return false;
    if (!sink.ok() || sink.written() != offset[L::kTexts] + length[L::kTexts]) return false;
    if (!sink.commit()) return false;

    if (sizes != nullptr) {
        *sizes = SegmentSizes{};
        for (size_t s = L::kBuckets; s <= L::kFirstBlocks; ++s) sizes->dictionary_bytes += length[s];
        for (size_t s = L::kBlockHeads; s <= L::kDeltas; ++s) sizes->lists_bytes += length[s];
        for (size_t s = L::kSizes; s <= L::kTexts; ++s) sizes->files_bytes += length[s];
        sizes->disk_bytes = sink.written();
    }
    return true;
}

}  // namespace editor::cidx
