#include "app/search_panel/results/large_file_lines.h"

#include <algorithm>
#include <cstring>

#include "editor/encoding/binary_gate.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/io/file_reader.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"

namespace zun_app {

namespace {

constexpr uint64_t kHeadBytes = editor::kPreviewLineLimit;  // enough for a line shown whole
constexpr uint64_t kKeepAround = editor::kPreviewContext + 8;

// The index of the k-th LF (k >= 1) in p[0, n), or n with `seen` LFs counted.
size_t nth_lf(const char* p, size_t n, uint64_t k, uint64_t& seen) {
    seen = 0;
    constexpr size_t kStride = 4096;
    size_t i = 0;
    // Whole strides are counted without being walked while k lies beyond.
    for (; i + kStride <= n; i += kStride) {
        const uint64_t count = count_lf(std::string_view(p + i, kStride));
        if (seen + count >= k) break;
        seen += count;
    }
    for (; i < n; ++i) {
        const void* hit = std::memchr(p + i, '\n', n - i);
        if (hit == nullptr) return n;
        i = size_t(static_cast<const char*>(hit) - p);
        if (++seen == k) return i;
    }
    return n;
}

// Gathers one wanted line as it streams by: its head, the bytes around the
// match, and the UTF-16 units before those.
struct Collector {
    const LargeFileLines::Wanted* want = nullptr;
    uint64_t pos = 0;
    std::string head;
    std::string around;
    uint64_t keep_from = 0;
    uint64_t keep_to = 0;
    int64_t units_before_keep = 0;

    void start(const LargeFileLines::Wanted& w) {
        want = &w;
        pos = 0;
        head.clear();
        around.clear();
        keep_from = w.has_match && w.column > kKeepAround ? w.column - kKeepAround : 0;
        keep_to = w.has_match ? w.column + w.length + kKeepAround : 0;
        units_before_keep = 0;
    }
    void feed(std::string_view bytes) {
        const uint64_t head_cap = want->has_match ? kHeadBytes : editor::kMaxLineTextBytes;
        if (pos < head_cap) head.append(bytes.substr(0, std::min<uint64_t>(bytes.size(), head_cap - pos)));
        if (want->has_match) {
            const uint64_t end = pos + bytes.size();
            if (pos < keep_from) {
                units_before_keep += utf16_units_of(bytes.substr(0, std::min(end, keep_from) - pos));
            }
            const uint64_t a = std::max(pos, keep_from);
            const uint64_t b = std::min(end, keep_to);
            if (a < b) around.append(bytes.substr(a - pos, b - a));
        }
        pos += bytes.size();
    }
    LargeFileLines::Found finish() const {
        LargeFileLines::Found out;
        out.found = true;
        const uint64_t full = pos;
        if (full < editor::kPreviewLineLimit) {
            out.text.text = head;
            return out;
        }
        if (!want->has_match) {
            // The head, cut back to a character start; the caller searches it.
            size_t e = head.size();
            if (full > e) {
                while (e > 0 && (static_cast<unsigned char>(head[e]) & 0xC0u) == 0x80u) --e;
            }
            out.text.text = head.substr(0, e);
            return out;
        }
        const uint64_t column = std::min(want->column, full);
        const LineWindow w = line_window(around, keep_from, full, &column, want->length);
        const uint64_t s = std::clamp<uint64_t>(w.start, keep_from, keep_from + around.size());
        const uint64_t e = std::clamp<uint64_t>(w.end, s, keep_from + around.size());
        out.text.text = around.substr(s - keep_from, e - s);
        out.text.start = s;
        out.text.units_before = units_before_keep + utf16_units_of(std::string_view(around).substr(0, s - keep_from));
        return out;
    }
};

}  // namespace

LargeFileLines::Known& LargeFileLines::known_for(const std::filesystem::path& path, uint64_t size, int64_t mtime_ns,
                                                 uint64_t first_offset) {
    const auto it = std::find_if(files_.begin(), files_.end(), [&](const Known& k) { return k.path == path; });
    Known known;
    if (it != files_.end()) {
        if (it->size == size && it->mtime_ns == mtime_ns) known = std::move(*it);
        files_.erase(it);
    }
    if (known.marks.empty()) {
        known.path = path;
        known.size = size;
        known.mtime_ns = mtime_ns;
        known.marks.push_back(Mark{first_offset, false});
    }
    if (files_.size() >= kFilesKept) files_.erase(files_.begin());
    files_.push_back(std::move(known));
    return files_.back();
}

size_t LargeFileLines::checkpoints(const std::filesystem::path& path) const {
    const auto it = std::find_if(files_.begin(), files_.end(), [&](const Known& k) { return k.path == path; });
    return it == files_.end() ? 0 : it->marks.size();
}

std::optional<std::vector<LargeFileLines::Found>> LargeFileLines::read_decoded(const std::filesystem::path& path,
                                                                             std::span<const Wanted> wanted) {
    // Other encodings go through the engine's decoding line reader, whose
    // lines stop at 1 MiB; each is then cut like a line held whole.
    std::vector<uint32_t> numbers;
    numbers.reserve(wanted.size());
    for (const Wanted& w : wanted) numbers.push_back(w.line);
    auto lines = editor::read_text_lines(path, kBlockBytes, numbers);
    if (!lines) return std::nullopt;
    std::vector<Found> out(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!(*lines)[i]) continue;
        out[i].found = true;
        const std::string& text = (*lines)[i]->text;
        if (wanted[i].has_match && wanted[i].column < text.size()) {
            out[i].text = window_of_line(text, &wanted[i].column, wanted[i].length);
        } else {
            out[i].text.text = text;
        }
    }
    return out;
}

std::optional<std::vector<LargeFileLines::Found>> LargeFileLines::read(const std::filesystem::path& path, uint64_t size,
                                                                     int64_t mtime_ns, std::span<const Wanted> wanted) {
    editor::FileReader stream;
    if (!stream.open(path)) return std::nullopt;
    std::string block(std::min<uint64_t>(std::max<uint64_t>(size, 1), kBlockBytes), '\0');
    const uint64_t sniffed = stream.read(block.data(), std::min<uint64_t>(block.size(), 65536));
    if (stream.failed()) return std::nullopt;
    const std::string_view sample(block.data(), sniffed);
    const std::string_view gate = sample.substr(0, std::min<size_t>(sample.size(), editor::kBinarySniffBytes));
    if (!editor::has_text_bom(gate) && editor::looks_binary(gate)) return std::nullopt;
    const editor::encoding::TextEncoding enc = editor::encoding::detect_prefix(sample);
    using editor::encoding::TextEncoding;
    if (enc != TextEncoding::Utf8 && enc != TextEncoding::Utf8Bom) {
        stream.close();
        return read_decoded(path, wanted);
    }
    std::vector<Found> out(wanted.size());
    if (wanted.empty()) return out;

    const uint64_t bom = enc == TextEncoding::Utf8Bom ? 3 : 0;
    Known& known = known_for(path, size, mtime_ns, bom);
    const uint64_t first_mark = std::min<uint64_t>(wanted.front().line / kCheckpointLines, known.marks.size() - 1);
    uint64_t line = first_mark * kCheckpointLines;
    bool prev_cr = known.marks[first_mark].after_cr;
    uint64_t offset = known.marks[first_mark].offset;
    stream.clear();
    if (!stream.seek(offset)) return std::nullopt;

    size_t next = 0;
    bool collecting = false;
    Collector collector;
    const auto note_line_start = [&](uint64_t at, bool after_cr) {
        if (line % kCheckpointLines == 0 && line / kCheckpointLines == known.marks.size()) {
            known.marks.push_back(Mark{at, after_cr});
        }
    };
    const auto end_line = [&] {
        if (collecting) {
            out[next++] = collector.finish();
            collecting = false;
        }
        ++line;
    };

    while (next < wanted.size()) {
        const uint64_t n = stream.read(block.data(), block.size());
        if (stream.failed()) return std::nullopt;
        const char* p = block.data();
        size_t i = 0;
        if (prev_cr && n > 0) {
            prev_cr = false;
            if (p[0] == '\n') i = 1;
        }
        const bool has_cr = std::memchr(p + i, '\r', n - i) != nullptr;
        while (i < n && next < wanted.size()) {
            if (!collecting && line == wanted[next].line) {
                collector.start(wanted[next]);
                collecting = true;
            }
            if (collecting) {
                size_t t = i;
                if (has_cr) {
                    while (t < n && p[t] != '\n' && p[t] != '\r') ++t;
                } else {
                    const void* hit = std::memchr(p + i, '\n', n - i);
                    t = hit ? size_t(static_cast<const char*>(hit) - p) : n;
                }
                collector.feed(std::string_view(p + i, t - i));
                if (t == n) {
                    i = n;
                    break;
                }
                i = t + 1;
                if (p[t] == '\r') {
                    if (i < n) {
                        if (p[i] == '\n') ++i;
                    } else {
                        prev_cr = true;
                    }
                }
                end_line();
                note_line_start(offset + i, prev_cr);
                continue;
            }
            // Skip to the next wanted line or the next line start to keep.
            const uint64_t next_mark = (line / kCheckpointLines + 1) * kCheckpointLines;
            const uint64_t target = std::min<uint64_t>(wanted[next].line, next_mark);
            if (!has_cr) {
                uint64_t seen = 0;
                const size_t at = nth_lf(p + i, n - i, target - line, seen);
                if (i + at == n) {
                    line += seen;
                    i = n;
                    break;
                }
                line = target;
                i += at + 1;
                note_line_start(offset + i, false);
                continue;
            }
            while (i < n && line < target) {
                const char c = p[i++];
                if (c == '\n') {
                    ++line;
                    note_line_start(offset + i, false);
                } else if (c == '\r') {
                    ++line;
                    if (i < n) {
                        if (p[i] == '\n') ++i;
                    } else {
                        prev_cr = true;
                    }
                    note_line_start(offset + i, prev_cr);
                }
            }
        }
        offset += n;
        if (stream.eof() || n < block.size()) {
            // The last line has no break after it.
            if (collecting) end_line();
            break;
        }
    }
    return out;
}

}  // namespace zun_app
