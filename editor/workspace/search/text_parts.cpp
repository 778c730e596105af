#include "editor/workspace/search/text_parts.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/encoding/binary_gate.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/search/text_query.h"

namespace editor {

namespace detail {

ScratchString::~ScratchString() {
    if (s_.capacity() > kScratchKeepBytes) {
        s_.clear();
        s_.shrink_to_fit();
    }
}

void read_more(FileReader& stream, std::string& buffer, uint64_t target) {
    const uint64_t have = buffer.size();
    if (have >= target) return;
    buffer.resize(target);
    const uint64_t got = stream.read(buffer.data() + have, target - have);
    buffer.resize(have + got);
}

std::string root_relative(const std::filesystem::path& root, std::string_view folder, std::string_view name) {
    std::string text(folder);
    const std::filesystem::path folder_path(text);
    if (folder_path.has_root_directory()) text = folder_path.lexically_relative(root).generic_string();
    if (text == ".") text.clear();
    if (!text.empty()) text += '/';
    text += name;
    return text;
}

}  // namespace detail

namespace {

using encoding::TextEncoding;

constexpr uint64_t kDetectSample = 65536;

std::string& decoded_slot() {
    thread_local std::string slot;
    return slot;
}

bool is_utf16(TextEncoding e) { return e == TextEncoding::Utf16Le || e == TextEncoding::Utf16Be; }

// Bytes of the buffer a UTF-16 part may take without cutting a code unit or
// a surrogate pair; the rest waits for the next part.
uint64_t utf16_take(const std::string& buffer, uint64_t mark, TextEncoding e) {
    uint64_t take = buffer.size();
    if (take < mark) return take;
    if ((take - mark) % 2 != 0) --take;
    if (take - mark >= 2) {
        const auto high = static_cast<unsigned char>(e == TextEncoding::Utf16Le ? buffer[take - 1] : buffer[take - 2]);
        if ((high & 0xFC) == 0xD8) take -= 2;
    }
    return take;
}

ReadStatus read_pass(FileReader& stream, std::string& buffer, TextEncoding enc, uint64_t part_size,
                     const TextPartCallback& callback, uint64_t& total) {
    const std::string_view mark = encoding::bom(enc);
    const bool utf16 = is_utf16(enc);
    const bool plain_utf8 = enc == TextEncoding::Utf8 || enc == TextEncoding::Utf8Bom;
    detail::ScratchString slot(decoded_slot());
    slot.get().clear();
    uint64_t skip = utf16 ? 0 : std::min<uint64_t>(mark.size(), buffer.size());
    uint64_t pass_bytes = buffer.size();
    bool first = true;
    for (;;) {
        const bool last = stream.eof();
        const uint64_t take = utf16 && !last ? utf16_take(buffer, mark.size(), enc) : buffer.size();
        TextPart part;
        if (plain_utf8) {
            part.text = std::string_view(buffer.data() + skip, take - skip);
        } else {
            if (!encoding::decode_into(std::string_view(buffer.data(), take), enc, slot.get()))
                return ReadStatus::Undecodable;
            part.text = slot.get();
        }
        part.bytes_read = pass_bytes;
        part.total_read = total;
        part.first = first;
        part.encoding = enc;
        const bool go_on = callback(part);
        if (last) return ReadStatus::Done;
        if (!go_on) return ReadStatus::Stopped;

        buffer.erase(0, take);
        if (utf16) buffer.insert(0, mark);
        const uint64_t before = buffer.size();
        detail::read_more(stream, buffer, before + part_size);
        if (stream.failed()) return ReadStatus::Unreadable;
        pass_bytes += buffer.size() - before;
        total += buffer.size() - before;
        first = false;
        skip = 0;
    }
}

}  // namespace

ReadStatus read_text_parts(FileReader& stream, std::string& buffer, uint64_t part_size,
                           const TextPartCallback& callback) {
    part_size = std::max<uint64_t>(part_size, 1);
    detail::read_more(stream, buffer, part_size + 1);
    if (stream.failed()) return ReadStatus::Unreadable;
    const TextEncoding first_guess =
        encoding::detect_prefix(std::string_view(buffer).substr(0, std::min<uint64_t>(buffer.size(), kDetectSample)));
    uint64_t total = buffer.size();
    const ReadStatus status = read_pass(stream, buffer, first_guess, part_size, callback, total);
    if (status != ReadStatus::Undecodable) return status;

    stream.clear();
    stream.seek(0);
    buffer.clear();
    detail::read_more(stream, buffer, part_size + 1);
    if (stream.failed()) return ReadStatus::Unreadable;
    total += buffer.size();
    // An odd sample never decodes as UTF-16, so the second pass reads the
    // file as UTF-8 or a single-byte code page.
    const uint64_t sample = buffer.size() % 2 == 1 ? buffer.size() : (buffer.empty() ? 0 : buffer.size() - 1);
    const TextEncoding second_guess = encoding::detect(std::string_view(buffer).substr(0, sample));
    return read_pass(stream, buffer, second_guess, part_size, callback, total);
}

ReadStatus read_text_parts(const std::filesystem::path& path, uint64_t part_size, const TextPartCallback& callback) {
    FileReader stream;
    if (!stream.open(path)) return ReadStatus::Unreadable;
    std::string buffer;
    detail::read_more(stream, buffer, kBinarySniffBytes);
    if (stream.failed()) return ReadStatus::Unreadable;
    if (!has_text_bom(buffer) && looks_binary(buffer)) return ReadStatus::Binary;
    return read_text_parts(stream, buffer, part_size, callback);
}

std::optional<std::vector<std::optional<LineText>>> read_text_lines(const std::filesystem::path& path,
                                                                    uint64_t part_size,
                                                                    std::span<const uint32_t> lines) {
    std::vector<std::optional<LineText>> result(lines.size());
    if (lines.empty()) return result;
    size_t next = 0;
    uint32_t current = 0;
    LineText text;
    bool prev_cr = false;

    const auto finish_line = [&] {
        while (next < lines.size() && lines[next] == current) result[next++] = text;
        text.text.clear();
        text.truncated = false;
        if (current != std::numeric_limits<uint32_t>::max()) ++current;
    };
    const auto append = [&](std::string_view piece) {
        if (next >= lines.size() || lines[next] != current) return;
        const uint64_t room = kMaxLineTextBytes - std::min<uint64_t>(kMaxLineTextBytes, text.text.size());
        if (piece.size() > room) text.truncated = true;
        text.text.append(piece.substr(0, room));
    };

    const ReadStatus status = read_text_parts(path, part_size, [&](const TextPart& part) {
        if (part.first) {
            next = 0;
            current = 0;
            text = LineText{};
            prev_cr = false;
            for (auto& entry : result) entry.reset();
        }
        const std::string_view s = part.text;
        size_t i = 0;
        while (i < s.size()) {
            if (prev_cr) {
                prev_cr = false;
                if (s[i] == '\n' && ++i == s.size()) break;
            }
            size_t t = i;
            while (t < s.size() && s[t] != '\n' && s[t] != '\r') ++t;
            append(s.substr(i, t - i));
            if (t == s.size()) return true;
            prev_cr = s[t] == '\r';
            finish_line();
            if (next == lines.size()) return false;
            i = t + 1;
        }
        return true;
    });
    if (status == ReadStatus::Done) finish_line();
    if (status == ReadStatus::Done || status == ReadStatus::Stopped) return result;
    return std::nullopt;
}

bool starts_with_wide_bom(std::string_view bytes) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return true;
    return bytes.size() >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF;
}

bool wide_text_undecoded(std::string_view head, TextEncoding decoded_as) {
    return starts_with_wide_bom(head) && !is_utf16(decoded_as);
}

std::optional<PartCut> part_boundary(FileReader& stream, uint64_t nominal, uint64_t end, const TextQuery& query,
                                     std::string& buffer) {
    if (nominal >= end) return PartCut{end, false};
    constexpr uint64_t kStretch = 65536;
    const uint64_t m = query.match_bytes();
    const uint64_t start = nominal - std::min(nominal, m);
    stream.clear();
    stream.seek(start);
    buffer.clear();
    detail::read_more(stream, buffer, m + (nominal - start) + kStretch + 1);
    const uint64_t base = nominal - start;
    const uint64_t stretch_end = std::min<uint64_t>(base + kStretch, buffer.size());

    for (uint64_t p = base; p < stretch_end; ++p) {
        const char c = buffer[p];
        if (c == '\n') return PartCut{start + p + 1, false};
        if (c == '\r' && (p + 1 == buffer.size() || buffer[p + 1] != '\n')) return PartCut{start + p + 1, false};
    }

    if (base < stretch_end) {
        if (m <= 1) return PartCut{nominal, true};
        // Each occurrence that could straddle a cut is found once: the cut
        // moves past it to its end, and the next search starts just after
        // its start (occurrences may overlap).
        const std::string_view text(buffer);
        uint64_t cut = base;
        while (cut < stretch_end) {
            const uint64_t from = cut >= m - 1 ? cut - (m - 1) : 0;
            const uint64_t slice_end = std::min<uint64_t>(text.size(), cut + m);
            SearchOutcome outcome;
            const auto found = from < cut ? query.find_all_from(text.substr(0, slice_end), from, 1, outcome)
                                          : std::vector<Range>{};
            if (found.empty() || found.front().start >= cut) return PartCut{start + cut, true};
            cut = found.front().start + m;
        }
    }
    if (start + buffer.size() >= end) return PartCut{end, false};
    return std::nullopt;
}

}  // namespace editor
