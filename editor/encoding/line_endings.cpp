#include "editor/encoding/line_endings.h"

#include <cstring>

#include "editor/encoding/byte_scan.h"

namespace editor {

namespace {

uint64_t count_lf(std::string_view bytes) {
    return detail::count_byte(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), '\n');
}

}  // namespace

EolKind EolCounts::dominant() const {
    if (crlf == 0 && cr == 0 && lf == 0) return EolKind::Lf;
    if (crlf >= cr && crlf >= lf) return EolKind::Crlf;
    if (cr > crlf && cr > lf) return EolKind::Cr;
    return EolKind::Lf;
}

EolCounts count_eol(std::string_view bytes) {
    EolCounts counts;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    while (p < end) {
        const void* found = std::memchr(p, '\r', static_cast<size_t>(end - p));
        if (!found) break;
        const char* cr = static_cast<const char*>(found);
        if (cr + 1 < end && cr[1] == '\n') {
            ++counts.crlf;
            p = cr + 2;
        } else {
            ++counts.cr;
            p = cr + 1;
        }
    }
    counts.lf = count_lf(bytes) - counts.crlf;
    return counts;
}

EolKind detect_eol(std::string_view bytes) { return count_eol(bytes).dominant(); }

EolKind normalize_to_lf(std::string& text, EolCounts* counts) {
    EolCounts found;
    char* const begin = text.data();
    const size_t size = text.size();
    void* first = std::memchr(begin, '\r', size);
    if (!first) {
        if (counts) *counts = EolCounts{0, 0, count_lf(text)};
        return EolKind::Lf;
    }

    // Compact in one pass: each run up to a CR moves down once, the CR becomes
    // LF, and an LF right after it is dropped.
    const char* const end = begin + size;
    char* write = static_cast<char*>(first);
    const char* read = write;
    while (read < end) {
        // `read` is at a CR.
        *write++ = '\n';
        if (read + 1 < end && read[1] == '\n') {
            ++found.crlf;
            read += 2;
        } else {
            ++found.cr;
            read += 1;
        }
        const void* next = std::memchr(read, '\r', static_cast<size_t>(end - read));
        const char* run_end = next ? static_cast<const char*>(next) : end;
        const size_t run = static_cast<size_t>(run_end - read);
        if (run != 0 && write != read) std::memmove(write, read, run);
        write += run;
        read = run_end;
    }
    text.resize(static_cast<size_t>(write - begin));
    found.lf = count_lf(text) - found.crlf - found.cr;
    if (counts) *counts = found;
    return found.dominant();
}

std::string apply_eol(std::string_view lf_text, EolKind kind) {
    if (kind == EolKind::Lf) return std::string(lf_text);
    const std::string_view sequence = kind == EolKind::Crlf ? std::string_view("\r\n") : std::string_view("\r");
    std::string out;
    out.reserve(lf_text.size() + lf_text.size() / 16);
    const char* p = lf_text.data();
    const char* const end = p + lf_text.size();
    while (p < end) {
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* run_end = found ? static_cast<const char*>(found) : end;
        out.append(p, static_cast<size_t>(run_end - p));
        if (!found) break;
        out.append(sequence);
        p = run_end + 1;
    }
    return out;
}

}  // namespace editor
