// The one road by which the workspace engine reads the text of a file that is
// not open in an editor: binary files refused, the encoding detected, the text
// decoded to UTF-8 and handed out in parts of bounded size. Beside it: the
// line reader, the cut finder for searching a big file in parallel parts, and
// the root-relative path text of a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/encoding/text_encoding.h"
#include "editor/io/file_reader.h"

namespace editor {

class TextQuery;

// One piece of decoded text, valid only during the callback.
struct TextPart {
    std::string_view text;
    uint64_t bytes_read = 0;  // file offset read up to in this pass
    uint64_t total_read = 0;  // bytes read by the whole call (a second pass counts again)
    bool first = false;       // first part of a pass: consumers start over
    encoding::TextEncoding encoding = encoding::TextEncoding::Utf8;
};

enum class ReadStatus : uint8_t {
    Done = 0,
    Binary = 1,
    Unreadable = 2,
    Undecodable = 3,
    Stopped = 4,
};

using TextPartCallback = std::function<bool(const TextPart&)>;

ReadStatus read_text_parts(const std::filesystem::path& path, uint64_t part_size, const TextPartCallback& callback);
// `stream` is positioned after the bytes `buffer` already holds (possibly
// none); the buffer is used as the read buffer and stays with the caller.
ReadStatus read_text_parts(FileReader& stream, std::string& buffer, uint64_t part_size,
                           const TextPartCallback& callback);

// Longest line text `read_text_lines` hands back; longer lines are cut.
inline constexpr uint64_t kMaxLineTextBytes = 1u << 20;

struct LineText {
    std::string text;        // UTF-8, no terminator
    bool truncated = false;  // the line goes on past kMaxLineTextBytes
};

// The texts of the requested zero-based lines (ascending, repeats allowed),
// one entry per request; a line past the end has no entry. Nothing when the
// file is binary, unreadable or undecodable.
std::optional<std::vector<std::optional<LineText>>> read_text_lines(const std::filesystem::path& path,
                                                                    uint64_t part_size,
                                                                    std::span<const uint32_t> lines);

// The bytes begin with a UTF-16 or UTF-32 byte-order mark.
bool starts_with_wide_bom(std::string_view bytes);
// The bytes begin with such a mark, yet were decoded as `decoded_as`, another
// encoding: the text the mark announces could not be read (an odd length, a
// lone surrogate, or UTF-32, which no decoder here reads).
bool wide_text_undecoded(std::string_view head, encoding::TextEncoding decoded_as);

// Where a big file may be cut into parts that are searched independently.
struct PartCut {
    uint64_t offset = 0;
    bool mid_line = false;  // the cut lies inside a line
};

// The cut at or after `nominal` (within 64 KiB) that no match of `query`
// straddles; nothing when none lies in reach before `end`.
std::optional<PartCut> part_boundary(FileReader& stream, uint64_t nominal, uint64_t end, const TextQuery& query,
                                     std::string& buffer);

namespace detail {

// Grows `buffer` to `target` bytes read from `stream`, kept to what was read.
void read_more(FileReader& stream, std::string& buffer, uint64_t target);

// The root-relative text of `name` in `folder` (absolute, or already
// relative): "a/b/name", just "name" at the root, "a/b/" for an empty name.
std::string root_relative(const std::filesystem::path& root, std::string_view folder, std::string_view name);

// Lends a per-thread scratch string for a scope; when the scope ends the
// string's memory is released if it grew beyond 16 MiB.
class ScratchString {
public:
    explicit ScratchString(std::string& s) : s_(s) {}
    ~ScratchString();
    ScratchString(const ScratchString&) = delete;
    ScratchString& operator=(const ScratchString&) = delete;
    std::string& get() const { return s_; }

private:
    std::string& s_;
};

inline constexpr uint64_t kScratchKeepBytes = 16u << 20;

}  // namespace detail
}  // namespace editor
