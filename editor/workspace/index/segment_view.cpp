#include "editor/workspace/index/segment_view.h"

#include <cstring>

#include "editor/io/little_endian.h"
#include "editor/io/mapping_guard.h"

namespace editor::cidx {

namespace L = segment_layout;

uint32_t SegmentView::u32(size_t section, uint64_t i) const { return load_le<uint32_t>(at(section) + 4 * i); }
uint64_t SegmentView::u64(size_t section, uint64_t i) const { return load_le<uint64_t>(at(section) + 8 * i); }

bool SegmentView::read_header(std::string_view bytes) {
    data_ = bytes.data();
    size_ = bytes.size();
    if (size_ < L::kHeaderSize || std::memcmp(data_, L::kMagic.data(), L::kMagic.size()) != 0) return false;
    version_ = load_le<uint32_t>(data_ + L::kVersionAt);
    if (version_ != L::kVersion && version_ != L::kVersionWithoutTexts) return false;
    if (load_le<uint32_t>(data_ + L::kBlockLengthAt) != L::kBlockLength) return false;
    has_texts_ = version_ == L::kVersion;
    const size_t sections = has_texts_ ? L::kSections : L::kSectionsWithoutTexts;
    for (uint64_t i = L::kSectionTable + 16 * sections; i < L::kHeaderSize; ++i) {
        if (data_[i] != 0) return false;
    }

    files_ = load_le<uint32_t>(data_ + L::kFilesAt);
    trigrams_ = load_le<uint32_t>(data_ + L::kTrigramsAt);
    postings_ = load_le<uint64_t>(data_ + L::kPostingsAt);
    blocks_ = load_le<uint64_t>(data_ + L::kBlocksAt);
    const uint64_t f = files_, t = trigrams_, s = blocks_, p = postings_;
    if (s > L::kMaxBlocks || f == 4294967295u || t > L::kMaxTrigrams) return false;
    if (s < t || p < s || p > L::kBlockLength * s || p > t * f) return false;

    uint64_t previous_end = L::kHeaderSize;
    for (size_t k = 0; k < sections; ++k) {
        const uint64_t offset = load_le<uint64_t>(data_ + L::kSectionTable + 16 * k);
        const uint64_t length = load_le<uint64_t>(data_ + L::kSectionTable + 16 * k + 8);
        if (offset > size_ || offset % 8 != 0 || offset < previous_end || length > size_ - offset) return false;
        const uint64_t fixed = L::fixed_length(k, t, s, f);
        if (fixed != L::kFreeLength && length != fixed) return false;
        offset_[k] = offset;
        length_[k] = length;
        previous_end = offset + length;
    }
    return true;
}

bool SegmentView::buckets_valid() const {
    if (u32(L::kBuckets, 0) != 0) return false;
    uint32_t previous = 0;
    for (uint64_t c = 1; c <= L::kCells; ++c) {
        const uint32_t here = u32(L::kBuckets, c);
        if (here < previous || here - previous > 256) return false;
        previous = here;
    }
    return previous == trigrams_;
}

std::optional<SegmentView> SegmentView::open(std::string_view bytes) {
    SegmentView view;
    bool ok = false;
    if (!run_guarded([&] { ok = view.read_header(bytes) && view.buckets_valid(); }) || !ok) return std::nullopt;
    return view;
}

bool SegmentView::list_of(uint32_t index, Entry& entry) const {
    if (index >= trigrams_) return false;
    const uint32_t df = u32(L::kDocFreqs, index);
    const uint32_t first = u32(L::kFirstBlocks, index);
    const uint32_t end = u32(L::kFirstBlocks, uint64_t{index} + 1);
    if (df < 1 || df > files_ || end < first || end > blocks_) return false;
    if ((uint64_t{df} + L::kBlockLength - 1) / L::kBlockLength != end - first) return false;
    entry = Entry{df, first, end};
    return true;
}

SegmentView::Lookup SegmentView::lookup(uint32_t trigram) const {
    if (trigram > 0xFFFFFF) return {};
    Lookup result;
    const bool read = run_guarded([&] {
        const uint32_t cell = trigram >> 8;
        const uint32_t low = u32(L::kBuckets, cell);
        const uint32_t high = u32(L::kBuckets, uint64_t{cell} + 1);
        if (high <= low) return;
        const auto* third = reinterpret_cast<const unsigned char*>(at(L::kThirdBytes));
        const unsigned want = trigram & 0xFF;
        bool found = false;
        uint32_t index = 0;
        for (uint32_t i = low; i < high; ++i) {
            if (i > low && third[i] <= third[i - 1]) {
                result.status = LookupStatus::Damaged;
                return;
            }
            if (third[i] == want) {
                found = true;
                index = i;
            }
        }
        if (!found) return;
        Entry entry;
        if (!list_of(index, entry)) {
            result.status = LookupStatus::Damaged;
            return;
        }
        result = {LookupStatus::Found, index};
    });
    if (!read) return {LookupStatus::Damaged, 0};
    return result;
}

std::optional<uint32_t> SegmentView::find(uint32_t trigram) const {
    const Lookup found = lookup(trigram);
    if (found.status != LookupStatus::Found) return std::nullopt;
    return found.index;
}

std::optional<SegmentView::Entry> SegmentView::entry(uint32_t index) const {
    Entry entry;
    bool ok = false;
    if (!run_guarded([&] { ok = list_of(index, entry); }) || !ok) return std::nullopt;
    return entry;
}

uint32_t SegmentView::doc_freq(uint32_t index) const {
    const std::optional<Entry> found = entry(index);
    return found ? found->doc_freq : 0;
}

uint64_t SegmentView::list_bytes(uint32_t index) const {
    uint64_t bytes = 0;
    if (!run_guarded([&] {
            Entry entry;
            if (!list_of(index, entry)) return;
            const uint64_t start = u64(L::kBlockOffsets, entry.first_block);
            const uint64_t end = u64(L::kBlockOffsets, entry.end_block);
            if (start > end || end > length_[L::kDeltas]) return;
            bytes = 12 * uint64_t{entry.end_block - entry.first_block} + (end - start);
        })) {
        return 0;
    }
    return bytes;
}

std::optional<std::vector<uint32_t>> SegmentView::files_of(uint32_t index) const {
    const std::optional<Entry> found = entry(index);
    if (!found) return std::nullopt;
    const Entry e = *found;
    std::vector<uint32_t> files;
    files.resize(e.doc_freq);
    bool ok = false;
    // Writes only into storage sized before: no allocation under the guard.
    uint32_t* const out = files.data();
    size_t produced = 0;
    const bool read = run_guarded([&] {
        const uint64_t delta_length = length_[L::kDeltas];
        const auto* deltas = reinterpret_cast<const unsigned char*>(at(L::kDeltas));
        uint64_t last = 0;
        for (uint64_t b = e.first_block; b < e.end_block; ++b) {
            const uint64_t start = u64(L::kBlockOffsets, b);
            const uint64_t end = u64(L::kBlockOffsets, b + 1);
            if (start > end || end > delta_length) return;
            const uint32_t head = u32(L::kBlockHeads, b);
            if (head >= files_ || (b > e.first_block && head <= last)) return;
            out[produced++] = head;
            last = head;
            const uint64_t postings =
                b + 1 < e.end_block ? L::kBlockLength : e.doc_freq - L::kBlockLength * (b - e.first_block);
            uint64_t pos = start;
            for (uint64_t k = 1; k < postings; ++k) {
                uint64_t value = 0;
                for (unsigned n = 0;; ++n) {
                    if (pos >= end) return;
                    const unsigned char byte = deltas[pos++];
                    value |= uint64_t{byte & 0x7Fu} << (7 * n);
                    if ((byte & 0x80) == 0) break;
                    if (n == 4) return;
                }
                if (value == 0 || last + value >= files_) return;
                last += value;
                out[produced++] = static_cast<uint32_t>(last);
            }
            if (pos != end) return;
        }
        ok = true;
    });
    if (!read || !ok || produced != files.size()) return std::nullopt;
    return files;
}

uint32_t SegmentView::trigram(uint32_t index) const {
    if (index >= trigrams_) return kNoTrigram;
    uint32_t value = kNoTrigram;
    if (!run_guarded([&] {
            // The cell is the last c whose bucket entry is at most `index`.
            uint64_t low = 0, high = L::kCells;  // bucket[low] <= index < bucket[high]
            while (high - low > 1) {
                const uint64_t mid = (low + high) / 2;
                if (u32(L::kBuckets, mid) <= index) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
            value = static_cast<uint32_t>(low << 8) | static_cast<unsigned char>(at(L::kThirdBytes)[index]);
        })) {
        return kNoTrigram;
    }
    return value;
}

uint32_t SegmentView::cell_start(uint32_t cell) const {
    if (cell >= L::kCells) return trigrams_;
    uint32_t value = trigrams_;
    if (!run_guarded([&] { value = u32(L::kBuckets, cell); })) return trigrams_;
    return value;
}

uint8_t SegmentView::third_byte(uint32_t index) const {
    if (index >= trigrams_) return 0;
    uint8_t value = 0;
    if (!run_guarded([&] { value = static_cast<uint8_t>(at(L::kThirdBytes)[index]); })) return 0;
    return value;
}

bool SegmentView::path_of(uint32_t index, uint64_t& start, uint64_t& end) const {
    if (index >= files_) return false;
    start = u32(L::kPathOffsets, index);
    end = u32(L::kPathOffsets, uint64_t{index} + 1);
    if (end < start || end > length_[L::kPaths]) return false;
    return is_storable_path(std::string_view(at(L::kPaths) + start, end - start));
}

std::optional<SegmentFile> SegmentView::file(uint32_t index) const {
    uint64_t start = 0, end = 0, size = 0;
    int64_t mtime = 0;
    bool ok = false;
    if (!run_guarded([&] {
            if (!path_of(index, start, end)) return;
            size = u64(L::kSizes, index);
            mtime = static_cast<int64_t>(u64(L::kTimes, index));
            ok = true;
        }) ||
        !ok) {
        return std::nullopt;
    }
    SegmentFile file;
    file.size = size;
    file.mtime_ns = mtime;
    file.path.resize(end - start);
    char* const out = file.path.data();
    if (!run_guarded([&] { std::memcpy(out, at(L::kPaths) + start, end - start); })) return std::nullopt;
    return file;
}

std::optional<std::string_view> SegmentView::text(uint32_t index) const {
    if (!has_texts_ || index >= files_) return std::nullopt;
    uint64_t start = 0, end = 0;
    if (!run_guarded([&] {
            start = u64(L::kTextOffsets, index);
            end = u64(L::kTextOffsets, uint64_t{index} + 1);
        })) {
        return std::nullopt;
    }
    if (end < start || end > length_[L::kTexts]) return std::nullopt;
    return std::string_view(at(L::kTexts) + start, end - start);
}

SegmentSizes SegmentView::sizes() const {
    SegmentSizes sizes;
    for (size_t s = L::kBuckets; s <= L::kFirstBlocks; ++s) sizes.dictionary_bytes += length_[s];
    for (size_t s = L::kBlockHeads; s <= L::kDeltas; ++s) sizes.lists_bytes += length_[s];
    for (size_t s = L::kSizes; s <= L::kTexts; ++s) sizes.files_bytes += length_[s];
    sizes.disk_bytes = size_;
    return sizes;
}

}  // namespace editor::cidx
