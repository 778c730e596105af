// A segment file read in place: `open` validates the header, the section
// table and the bucket table of a mapped segment; the accessors answer from
// the mapping without copying and check every posting list, path and text
// when it is used, so that no read leaves the bytes given to `open`.
//
// Every accessor reads under editor::run_guarded: a segment that another
// program truncates while it is mapped reads as damaged (lookups report it,
// lists and paths come back empty) instead of raising SIGBUS. The view of a
// stored text points into the mapping; its reader needs the same guard.
//
// A view owns nothing: the mapping must outlive it. Views are copied freely
// and read by any number of threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/workspace/index/segment_file.h"
#include "editor/workspace/index/segment_layout.h"

namespace editor::cidx {

class SegmentView {
public:
    enum class LookupStatus : uint32_t { Absent = 0, Found = 1, Damaged = 2 };
    struct Lookup {
        LookupStatus status = LookupStatus::Absent;
        uint32_t index = 0;  // trigram index, when found
    };
    // One trigram's posting list: its files and its blocks [first, end).
    struct Entry {
        uint32_t doc_freq = 0;
        uint32_t first_block = 0;
        uint32_t end_block = 0;
    };

    // The value `trigram` gives for an index out of range.
    static constexpr uint32_t kNoTrigram = 16777216;

    // Nothing unless every header, section and bucket check passes.
    static std::optional<SegmentView> open(std::string_view bytes);

    Lookup lookup(uint32_t trigram) const;
    std::optional<uint32_t> find(uint32_t trigram) const;
    std::optional<Entry> entry(uint32_t index) const;
    uint32_t doc_freq(uint32_t index) const;
    // 12 bytes per block plus the list's delta bytes; 0 for a damaged list.
    uint64_t list_bytes(uint32_t index) const;
    // The ascending file indices of a list; nothing when it is damaged.
    std::optional<std::vector<uint32_t>> files_of(uint32_t index) const;
    uint32_t trigram(uint32_t index) const;
    uint32_t cell_start(uint32_t cell) const;
    uint8_t third_byte(uint32_t index) const;
    // Path, size and time of a file (its stored text left empty); nothing
    // when its path fails the checks.
    std::optional<SegmentFile> file(uint32_t index) const;
    // The stored text inside the mapping; nothing for version 2.
    std::optional<std::string_view> text(uint32_t index) const;
    SegmentSizes sizes() const;

    uint32_t version() const { return version_; }
    uint32_t file_count() const { return files_; }
    uint32_t trigram_count() const { return trigrams_; }
    uint64_t posting_count() const { return postings_; }
    uint64_t block_count() const { return blocks_; }
    bool has_texts() const { return has_texts_; }
    const char* data() const { return data_; }
    uint64_t size() const { return size_; }
    uint64_t section_offset(size_t section) const { return offset_[section]; }
    uint64_t section_length(size_t section) const { return length_[section]; }

private:
    SegmentView() = default;
    bool read_header(std::string_view bytes);
    bool buckets_valid() const;

    // Unguarded steps; callers hold the guard.
    const char* at(size_t section) const { return data_ + offset_[section]; }
    uint32_t u32(size_t section, uint64_t i) const;
    uint64_t u64(size_t section, uint64_t i) const;
    bool list_of(uint32_t index, Entry& entry) const;
    bool path_of(uint32_t index, uint64_t& start, uint64_t& end) const;

    const char* data_ = nullptr;
    uint64_t size_ = 0;
    std::array<uint64_t, segment_layout::kSections> offset_{};
    std::array<uint64_t, segment_layout::kSections> length_{};
    uint32_t version_ = 0;
    uint32_t files_ = 0;
    uint32_t trigrams_ = 0;
    uint64_t postings_ = 0;
    uint64_t blocks_ = 0;
    bool has_texts_ = false;
};

}  // namespace editor::cidx
