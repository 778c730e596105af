// Slow, obviously correct literal search used as the reference in tests of
// the text search: every position is compared character by character.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/search/search_options.h"

namespace naive {

struct Char {
    uint32_t value;
    size_t length;
    bool lone;
};

// One character within [at, end): lead-byte classes C0-DF, E0-EF, F0-F7, all
// continuation bytes present, else the byte alone.
inline Char read_char(std::string_view s, size_t at, size_t end) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = b(at);
    size_t len = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    if (len == 1) return {lead, 1, false};
    if (len == 0 || at + len > end) return {lead, 1, true};
    uint32_t value = lead & (0xFFu >> (len + 1));
    for (size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return {lead, 1, true};
        value = value * 64 + (b(at + i) & 0x3F);
    }
    return {value, len, false};
}

inline uint32_t fold(uint32_t c) {
    if ('A' <= c && c <= 'Z') return c + 32;
    if (0xC0 <= c && c <= 0xDE && c != 0xD7) return c + 32;
    if (0x410 <= c && c <= 0x42F) return c + 32;
    if (0x400 <= c && c <= 0x40F) return c + 80;
    if (0x391 <= c && c <= 0x3A9 && c != 0x3A2) return c + 32;
    return c;
}

inline bool match_at(std::string_view pattern, std::string_view text, size_t p, bool case_sensitive) {
    const size_t m = pattern.size();
    if (m == 0 || p + m > text.size()) return false;
    if (case_sensitive) return text.compare(p, m, pattern) == 0;
    std::string_view window = text.substr(p, m);
    size_t i = 0;
    while (i < m) {
        const Char a = read_char(pattern, i, m);
        const Char b = read_char(window, i, m);
        if (a.length != b.length) return false;
        if (a.lone || b.lone) {
            if (pattern[i] != window[i]) return false;
        } else if (fold(a.value) != fold(b.value)) {
            return false;
        }
        i += a.length;
    }
    return true;
}

inline bool word_byte(unsigned char c) {
    return c >= 0x80 || c == '_' || ('0' <= c && c <= '9') || ('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z');
}

inline bool accepted(std::string_view pattern, std::string_view text, size_t p, editor::SearchOptions o) {
    if (!match_at(pattern, text, p, o.case_sensitive)) return false;
    if (!o.whole_word) return true;
    const size_t e = p + pattern.size();
    return (p == 0 || !word_byte(static_cast<unsigned char>(text[p - 1]))) &&
           (e == text.size() || !word_byte(static_cast<unsigned char>(text[e])));
}

// Non-overlapping matches from `start`, each search going on after the match.
inline std::vector<editor::Range> find_all(std::string_view pattern, std::string_view text, editor::SearchOptions o,
                                           size_t start = 0) {
    std::vector<editor::Range> out;
    for (size_t p = start; !pattern.empty() && p + pattern.size() <= text.size();) {
        if (accepted(pattern, text, p, o)) {
            out.push_back({p, p + pattern.size()});
            p += pattern.size();
        } else {
            ++p;
        }
    }
    return out;
}

// Every match, overlapping ones included, that starts in [from, to).
inline std::vector<editor::Range> find_overlapping(std::string_view pattern, std::string_view text,
                                                   editor::SearchOptions o, size_t from, size_t to) {
    std::vector<editor::Range> out;
    for (size_t p = from; p < to && p + pattern.size() <= text.size(); ++p) {
        if (accepted(pattern, text, p, o)) out.push_back({p, p + pattern.size()});
    }
    return out;
}

// Random text over a small alphabet that mixes ASCII letters of both cases,
// word and non-word bytes, line breaks and two-byte letters with their
// capitals, plus now and then a stray byte that is not UTF-8.
inline std::string random_text(std::mt19937& rng, size_t length) {
    static const char* const kPieces[] = {"a", "A", "b", "B", "c", " ", "_", ".", "1", "\n", "\r",
                                          "é", "É", "ё", "Ё", "ж", "Ж", "σ", "Σ", "ß", "€"};
    std::string out;
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> stray(0, 60);
    while (out.size() < length) {
        if (stray(rng) == 0) {
            out.push_back(static_cast<char>(0xC3));  // lead byte without its continuation
        } else {
            out += kPieces[pick(rng)];
        }
    }
    return out;
}

// A pattern cut from `text` (so it often occurs), with letters' case now and
// then flipped, or a short random string.
inline std::string random_pattern(std::mt19937& rng, const std::string& text) {
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<size_t> len(1, 6);
    std::string p;
    if (kind(rng) == 0 || text.size() < 8) {
        p = random_text(rng, len(rng));
    } else {
        std::uniform_int_distribution<size_t> at(0, text.size() - 1);
        const size_t s = at(rng);
        p = text.substr(s, len(rng));
    }
    for (char& c : p) {
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z' && kind(rng) == 0) c ^= 0x20;
    }
    return p;
}

}  // namespace naive
