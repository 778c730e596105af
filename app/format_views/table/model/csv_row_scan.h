// Finding where the rows of delimited text begin: after every LF that lies
// outside double quotes. A double quote flips the in-quotes state wherever it
// stands (a doubled quote flips it twice); CR is an ordinary byte. The scan
// keeps its state across calls, so text can be fed in any number of pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "editor/buffer/piece_table.h"

namespace zun_app {

class CsvRowScanner {
public:
    // The largest piece scan() takes, so that a piece's row starts fit a
    // buffer of this many entries.
    static constexpr size_t kMaxPiece = size_t{64} << 10;

    // Scans [p, p + n) (n at most kMaxPiece), the text from offset `base`,
    // and writes the start of each row it finds (the offset after its LF)
    // to `out`, which has room for n entries; returns how many it wrote.
    // Writes nothing but `out` and the scanner's own state, so it may read a
    // mapping under the SIGBUS guard.
    size_t scan(const char* p, size_t n, uint64_t base, uint64_t* out);

    bool in_quotes() const { return inside_ != 0; }

private:
    uint64_t inside_ = 0;  // all ones while inside quotes, else 0
};

// Scans [from, from + length) of the snapshot, at most kMaxPiece bytes,
// through `table` (reads of a mapping run under its SIGBUS guard); the
// number of row starts written to `out` (room for kMaxPiece), or nothing
// when the mapping faulted.
std::optional<size_t> scan_rows(const editor::PieceTable& table, const editor::PieceTable::Snapshot& snapshot,
                                uint64_t from, uint64_t length, CsvRowScanner& scanner, uint64_t* out);

// The length of a UTF-8 byte-order mark at the start of the text (3 or 0).
// The mark is no part of the first row.
uint64_t csv_text_start(const editor::PieceTable& table);

}  // namespace zun_app
