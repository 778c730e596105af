#include "app/editor_tab/editor/tab_unwritable_check.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "editor/document/document.h"
#include "editor/encoding/utf8_sequence.h"
#include "editor/io/mapping_guard.h"

namespace zun_app {

namespace {

using editor::encoding::TextEncoding;

constexpr size_t kSliceBytes = size_t{1} << 20;

bool continuation(char c) { return editor::encoding::is_utf8_continuation(static_cast<unsigned char>(c)); }

// The byte of a buffer, read under the mapping guard; 0 past its end or
// when the read faulted.
char buffer_byte(std::string_view buffer, uint64_t at) {
    if (at >= buffer.size()) return 0;
    char byte = 0;
    const char* from = buffer.data() + at;
    if (!editor::run_guarded([&byte, from] { byte = *from; })) return 0;
    return byte;
}

// A slice of checked bytes is known to encode only while it starts and ends
// on character boundaries of its buffer: an erase may cut a character.
bool whole_slice(std::string_view buffer, uint64_t start, uint64_t end) {
    return !continuation(buffer_byte(buffer, start)) && !continuation(buffer_byte(buffer, end));
}

// A text range widened by the longest UTF-8 sequence on each side, then to
// whole sequences, so that a character split between a checked and an
// unchecked piece (or cut by an edit) is read whole and reported where a
// full pass reports it.
std::pair<uint64_t, uint64_t> whole_characters(const editor::PieceTable& table, uint64_t from, uint64_t to) {
    constexpr uint64_t kLongest = 4;
    const uint64_t size = table.size();
    from = from > kLongest ? from - kLongest : 0;
    to = std::min(size, to + kLongest);
    for (uint64_t step = 0; step < kLongest && from > 0 && continuation(table.at(from)); ++step) --from;
    for (uint64_t step = 0; step < kLongest && to < size && continuation(table.at(to)); ++step) ++to;
    return {from, to};
}

std::optional<editor::encoding::Unmappable> scan(const editor::PieceTable& table, uint64_t from, uint64_t to,
                                                 TextEncoding encoding) {
    editor::encoding::Encoder encoder;
    encoder.target = encoding;
    std::string scratch;
    table.for_each_chunk(from, to - from, [&](std::string_view chunk) -> bool {
        while (!chunk.empty()) {
            const std::string_view slice = chunk.substr(0, kSliceBytes);
            chunk.remove_prefix(slice.size());
            scratch.clear();
            if (!encoder.feed(slice, scratch)) return false;
        }
        return true;
    });
    if (!encoder.failure) {
        scratch.clear();
        encoder.finish(scratch);
    }
    if (!encoder.failure) return std::nullopt;
    editor::encoding::Unmappable found = *encoder.failure;
    found.offset += from;
    return found;
}

}  // namespace

void TabUnwritableCheck::note_decoded(const editor::Document& document) {
    reset_for(document);
    const uint64_t size = document.table.buffer_view(editor::BufferKind::Original).size();
    if (!document.keep_bytes && size > 0) known_[0].emplace_back(0, size);
}

void TabUnwritableCheck::reset_for(const editor::Document& document) {
    version_ = document.table.version();
    encoding_ = document.encoding;
    known_[0].clear();
    known_[1].clear();
}

bool TabUnwritableCheck::covers(const Ranges& ranges, uint64_t from, uint64_t to) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), from,
                               [](uint64_t at, const std::pair<uint64_t, uint64_t>& range) { return at < range.first; });
    if (it == ranges.begin()) return false;
    --it;
    return it->first <= from && to <= it->second;
}

void TabUnwritableCheck::add(Ranges& ranges, uint64_t from, uint64_t to) {
    auto it = std::lower_bound(ranges.begin(), ranges.end(), std::make_pair(from, uint64_t{0}));
    if (it != ranges.begin() && std::prev(it)->second >= from) --it;
    auto last = it;
    while (last != ranges.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    it = ranges.erase(it, last);
    ranges.insert(it, {from, to});
}

std::optional<editor::encoding::Unmappable> TabUnwritableCheck::first_unmappable(const editor::Document& document) {
    const TextEncoding encoding = document.encoding;
    if (document.keep_bytes || encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom) return std::nullopt;
    if (document.table.version() != version_ || encoding != encoding_) reset_for(document);

    const editor::PieceTable& table = document.table;
    const std::vector<editor::Piece> pieces = table.pieces(table.snapshot());
    // The text ranges of the pieces not known to encode, adjacent ones joined.
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    uint64_t offset = 0;
    for (const editor::Piece& piece : pieces) {
        const Ranges& known = known_[static_cast<size_t>(piece.buffer)];
        const uint64_t end = piece.start + piece.length;
        if (!covers(known, piece.start, end) || !whole_slice(table.buffer_view(piece.buffer), piece.start, end)) {
            if (!runs.empty() && runs.back().second == offset) {
                runs.back().second = offset + piece.length;
            } else {
                runs.emplace_back(offset, offset + piece.length);
            }
        }
        offset += piece.length;
    }
    for (const auto& [from, to] : runs) {
        const auto [start, end] = whole_characters(table, from, to);
        if (std::optional<editor::encoding::Unmappable> found = scan(table, start, end, encoding)) return found;
    }
    for (const editor::Piece& piece : pieces) {
        add(known_[static_cast<size_t>(piece.buffer)], piece.start, piece.start + piece.length);
    }
    return std::nullopt;
}

}  // namespace zun_app
