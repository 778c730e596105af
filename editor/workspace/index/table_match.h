// Which index entry stands for each row of one file table: the entry of the
// last segment holding the row's path, kept only when its recorded size and
// modification time equal the table's. A row without a trustworthy entry is
// kNone and is searched without the index vouching for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace editor {
class FileTable;
}

namespace editor::cidx {

class OpenIndex;

class TableMatch {
public:
    static constexpr uint64_t kNone = ~uint64_t{0};

    // One pass over every file of every segment and one probe per row. A set
    // `cancel` (may be null) leaves the rows not matched yet at kNone.
    static TableMatch make(const OpenIndex& index, const FileTable& table, const std::atomic<bool>* cancel);

    // segment position << 32 | file index, or kNone (also past the end).
    uint64_t at(uint64_t row) const { return row < slots_.size() ? slots_[row] : kNone; }
    uint64_t size() const { return slots_.size(); }

    static uint32_t segment_of(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
    static uint32_t file_of(uint64_t slot) { return static_cast<uint32_t>(slot); }

private:
    std::vector<uint64_t> slots_;
};

// The row's path relative to the table's root, into `out`.
void base_rel(const FileTable& table, uint64_t row, std::string& out);

}  // namespace editor::cidx
