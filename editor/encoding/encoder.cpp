#include "editor/encoding/encoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "editor/encoding/byte_scan.h"
#include "editor/encoding/codepage_reverse.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::encoding {

namespace {

constexpr size_t kScanPiece = size_t{1} << 20;

bool is_utf8_target(TextEncoding target) {
    return target == TextEncoding::Utf8 || target == TextEncoding::Utf8Bom;
}

void append_unit(uint32_t unit, bool big_endian, std::string& out) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (big_endian) {
        out.push_back(high);
        out.push_back(low);
    } else {
        out.push_back(low);
        out.push_back(high);
    }
}

void append_ascii_as_utf16(const unsigned char* p, size_t length, bool big_endian, std::string& out) {
    const size_t at = out.size();
    out.resize(at + 2 * length);
    char* o = out.data() + at;
    for (size_t k = 0; k < length; ++k) {
        o[2 * k + (big_endian ? 1 : 0)] = static_cast<char>(p[k]);
        o[2 * k + (big_endian ? 0 : 1)] = 0;
    }
}

void append_code_point_utf16(uint32_t code_point, bool big_endian, std::string& out) {
    if (code_point <= 0xFFFF) {
        append_unit(code_point, big_endian, out);
    } else {
        append_unit(0xD800 + ((code_point - 0x10000) >> 10), big_endian, out);
        append_unit(0xDC00 + (code_point & 0x3FF), big_endian, out);
    }
}

// Encodes one complete character; false when the target cannot hold it.
bool append_code_point(uint32_t code_point, TextEncoding target, const detail::ReverseIndex* reverse,
                       std::string& out) {
    if (!reverse) {
        append_code_point_utf16(code_point, target == TextEncoding::Utf16Be, out);
        return true;
    }
    const auto byte = detail::reverse_lookup(*reverse, code_point);
    if (!byte) return false;
    out.push_back(static_cast<char>(*byte));
    return true;
}

// The rest of a chunk into a single-byte target, from `i`. Each character
// gives one byte for at least one byte of input, so the output grows once.
bool encode_single_byte(std::string_view chunk, size_t i, uint64_t chunk_start, const detail::ReverseIndex& index,
                        Encoder& encoder, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const size_t n = chunk.size();
    const size_t base = out.size();
    out.resize(base + (n - i));
    char* const begin = out.data() + base;
    char* o = begin;
    bool ok = true;
    while (i < n) {
        if (i + 16 <= n && editor::detail::is_ascii16(p + i)) {
            std::memcpy(o, p + i, 16);
            o += 16;
            i += 16;
            continue;
        }
        const unsigned lead = p[i];
        if (lead < 0x80) {
            *o++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        uint32_t code_point = 0;
        size_t length = 2;
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            code_point = ((lead & 0x1F) << 6) | (p[i + 1] & 0x3F);
        } else {
            const Utf8Step step = detail::utf8_step(chunk, i);
            if (step.status == StepStatus::Truncated) {
                encoder.pending.assign(chunk.substr(i));
                break;
            }
            if (step.status == StepStatus::Invalid) {
                encoder.failure = Unmappable{chunk_start + i, lead, true};
                ok = false;
                break;
            }
            code_point = step.code_point;
            length = step.length;
        }
        const auto byte = detail::reverse_lookup(index, code_point);
        if (!byte) {
            encoder.failure = Unmappable{chunk_start + i, code_point, false};
            ok = false;
            break;
        }
        *o++ = static_cast<char>(*byte);
        i += length;
    }
    out.resize(base + static_cast<size_t>(o - begin));
    return ok;
}

// The rest of a chunk into UTF-16, from `i`.
bool encode_utf16(std::string_view chunk, size_t i, uint64_t chunk_start, bool big_endian, Encoder& encoder,
                  std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const size_t n = chunk.size();
    while (i < n) {
        const size_t ascii_end = editor::detail::skip_ascii(p, i, n);
        if (ascii_end > i) append_ascii_as_utf16(p + i, ascii_end - i, big_endian, out);
        i = ascii_end;
        if (i >= n) break;
        const Utf8Step step = detail::utf8_step(chunk, i);
        if (step.status == StepStatus::Truncated) {
            encoder.pending.assign(chunk.substr(i));
            return true;
        }
        if (step.status == StepStatus::Invalid) {
            encoder.failure = Unmappable{chunk_start + i, p[i], true};
            return false;
        }
        append_code_point_utf16(step.code_point, big_endian, out);
        i += step.length;
    }
    return true;
}

// Common to feed and finish: refuses a failed stream or an unknown target,
// and writes the byte-order mark once.
bool begin_stream(Encoder& encoder, std::string& out) {
    if (encoder.failure) return false;
    if (!is_known(encoder.target)) {
        encoder.failure = Unmappable{encoder.consumed, 0, false};
        return false;
    }
    if (!encoder.started) {
        out.append(bom(encoder.target));
        encoder.started = true;
    }
    return true;
}

}  // namespace

bool Encoder::feed(std::string_view chunk, std::string& out) {
    if (!begin_stream(*this, out)) return false;
    if (is_utf8_target(target)) {
        out.append(chunk);
        consumed += chunk.size();
        return true;
    }

    const detail::ReverseIndex* reverse = detail::reverse_index_for(target);
    const uint64_t chunk_start = consumed;
    consumed += chunk.size();

    // Complete the sequence carried over from the last chunk: it needs at
    // most three more bytes, so only the head of the chunk joins it.
    size_t from = 0;
    if (!pending.empty()) {
        const uint64_t head_start = chunk_start - pending.size();
        const size_t carried = pending.size();
        std::string head = pending;
        head.append(chunk.substr(0, std::min<size_t>(chunk.size(), 4)));
        pending.clear();
        const Utf8Step step = detail::utf8_step(head, 0);
        if (step.status == StepStatus::Truncated) {
            pending = head;  // the whole chunk was part of the sequence
            return true;
        }
        if (step.status == StepStatus::Invalid) {
            failure = Unmappable{head_start, static_cast<unsigned char>(head[0]), true};
            return false;
        }
        if (!append_code_point(step.code_point, target, reverse, out)) {
            failure = Unmappable{head_start, step.code_point, false};
            return false;
        }
        from = step.length - carried;
    }

    if (reverse) return encode_single_byte(chunk, from, chunk_start, *reverse, *this, out);
    return encode_utf16(chunk, from, chunk_start, target == TextEncoding::Utf16Be, *this, out);
}

bool Encoder::finish(std::string& out) {
    if (!begin_stream(*this, out)) return false;
    if (!pending.empty()) {
        failure = Unmappable{consumed - pending.size(), static_cast<unsigned char>(pending[0]), true};
        return false;
    }
    return true;
}

std::optional<Unmappable> find_unmappable(std::string_view text, TextEncoding encoding) {
    if (is_utf8_target(encoding)) return std::nullopt;
    Encoder encoder{encoding};
    std::string scratch;
    // Pieces keep the scratch output small; the encoder carries sequences
    // across their boundaries.
    for (size_t at = 0; at < text.size(); at += kScanPiece) {
        scratch.clear();
        if (!encoder.feed(text.substr(at, kScanPiece), scratch)) return encoder.failure;
    }
    scratch.clear();
    if (!encoder.finish(scratch)) return encoder.failure;
    return std::nullopt;
}

std::string describe_unmappable(const Unmappable& failure, TextEncoding target) {
    char text[160];
    if (failure.invalid_byte) {
        std::snprintf(text, sizeof text, "the byte 0x%02X at offset %llu is not valid UTF-8", failure.code_point,
                      static_cast<unsigned long long>(failure.offset));
    } else {
        std::snprintf(text, sizeof text, "the character U+%04X at offset %llu cannot be written in %s",
                      failure.code_point, static_cast<unsigned long long>(failure.offset),
                      std::string(to_id(target)).c_str());
    }
    return text;
}

}  // namespace editor::encoding
