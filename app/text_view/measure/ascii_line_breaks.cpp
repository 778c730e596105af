#include "app/text_view/measure/ascii_line_breaks.h"

#include <QString>
#include <QTextBoundaryFinder>

#include "app/text_view/measure/byte_blocks.h"
#include "app/text_view/measure/utf16_clusters.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zun_app {

namespace {

// Two windows closer than this run as one: one finder costs more than the
// few characters between them.
constexpr size_t kMergeGap = 8;

// Windows up to this long are remembered by their text, per thread: numbers
// in records and source repeat ("id":1234, [i + 1]), and a window's answers
// depend on its text alone.
constexpr size_t kRememberedWindow = 96;
constexpr size_t kRememberedWindows = 1024;

// Printable characters and the tab take their answers from the tables.
bool by_table(unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7F && !(c >= '0' && c <= '9')); }

bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Qt's answers for `text`: out[i] for the break after byte i. ASCII text is
// one unit a byte; other text is turned into UTF-16, and a break before a
// unit is the answer after the last byte of the code point before it (bytes
// inside a code point answer 0).
void finder_breaks(const char* text, size_t length, uint8_t* out) {
    const std::string_view bytes(text, length);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        const QString units = QString::fromLatin1(text, static_cast<qsizetype>(length));
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, units);
        for (size_t i = 0; i + 1 < length; ++i) {
            lines.setPosition(static_cast<int>(i + 1));
            out[i] = (lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0 ? 1 : 0;
        }
        return;
    }
    // The last answer is not the window's to give.
    if (length > 0) std::fill(out, out + length - 1, uint8_t{0});
    const Utf16Text units = to_utf16_keeping_offsets(bytes);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, units.text);
    for (qsizetype u = 1; u < units.text.size(); ++u) {
        const uint64_t byte = units.byte_of_unit[static_cast<size_t>(u)];
        if (byte == units.byte_of_unit[static_cast<size_t>(u - 1)]) continue;  // inside a surrogate pair
        lines.setPosition(static_cast<int>(u));
        if ((lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0) out[byte - 1] = 1;
    }
}

// The finder's answers for one window, from memory when its text was seen.
void window_breaks(const char* text, size_t length, uint8_t* out) {
    if (length > kRememberedWindow) {
        finder_breaks(text, length, out);
        return;
    }
    // Looked up by the window's bytes in place: a key is built only when
    // an answer is kept.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    thread_local std::unordered_map<std::string, std::string, BytesHash, std::equal_to<>> remembered;
    const std::string_view key(text, length);
    if (const auto found = remembered.find(key); found != remembered.end()) {
        std::memcpy(out, found->second.data(), length);
        return;
    }
    finder_breaks(text, length, out);
    if (remembered.size() >= kRememberedWindows) remembered.clear();
    remembered.emplace(std::string(key), std::string(reinterpret_cast<const char*>(out), length));
}

// How the scan treats each byte.
enum ByteKind : uint8_t { kByTable, kLetter, kWindow };

struct PairTables {
    // answer[0][a][b]: "ab" may break between a and b; answer[1][a][b]: "a b"
    // may break before b. Row kUnknown (no character yet, or one beyond
    // ASCII) and column ' ' are all 0.
    static constexpr int kUnknown = 128;
    uint8_t answer[2][129][128] = {};
    // answer[0] by the two bytes (first | next << 8), 0 where either is
    // beyond ASCII; a space's entries are replaced by the pass over spaces.
    std::array<uint8_t, 65536> unspaced{};
    std::array<ByteKind, 256> kind{};
};

PairTables ask_pairs() {
    PairTables tables;
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        tables.kind[u] = is_letter(u) ? kLetter : (u < 0x80 && by_table(u) ? kByTable : kWindow);
    }
    for (int a = 0; a < 128; ++a) {
        if (!by_table(static_cast<unsigned char>(a))) continue;
        for (int b = 0; b < 128; ++b) {
            if (!by_table(static_cast<unsigned char>(b)) || b == ' ') continue;
            const char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
            finder_breaks(pair, 2, &tables.answer[0][a][b]);
            const char spaced[3] = {static_cast<char>(a), ' ', static_cast<char>(b)};
            uint8_t answers[2] = {};
            finder_breaks(spaced, 3, answers);
            tables.answer[1][a][b] = answers[1];
        }
    }
    for (int a = 0; a < 128; ++a) {
        for (int b = 0; b < 128; ++b) tables.unspaced[static_cast<size_t>(a | b << 8)] = tables.answer[0][a][b];
    }
    return tables;
}

const PairTables& pair_tables() {
    static const PairTables tables = ask_pairs();
    return tables;
}

// Calls on_space(i) for every space of `text`, in order, sixteen bytes at a
// time where the processor compares them at once.
template <class OnSpace>
void for_each_space(std::string_view text, OnSpace&& on_space) {
    const char* data = text.data();
    const size_t n = text.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i spaces = _mm_set1_epi8(' ');
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, spaces))); mask != 0;
             mask &= mask - 1)
            on_space(i + static_cast<size_t>(std::countr_zero(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == ' ') on_space(i);
    }
}

// The answers of the tables for every position; positions near a digit, a
// control character or one beyond ASCII are answered again by the finder
// afterwards. After a character that is not a space the answer depends on
// the two bytes alone and is read by them; only spaces need the last
// character before them, and they are answered one by one afterwards.
void answer_by_table(std::string_view text, uint8_t* breaks) {
    const PairTables& tables = pair_tables();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i + 1 < n; ++i) breaks[i] = tables.unspaced[bytes[i] | bytes[i + 1] << 8];
    unsigned last = PairTables::kUnknown;  // the last character that is not a space
    for_each_space(text.substr(0, n - 1), [&](size_t i) {
        const unsigned before = i > 0 ? bytes[i - 1] : unsigned{PairTables::kUnknown};
        if (before != ' ') last = before < 0x80 ? before : unsigned{PairTables::kUnknown};
        const unsigned next = bytes[i + 1];
        breaks[i] = next < 0x80 ? tables.answer[1][last][next] : 0;
    });
}

// A byte the tables do not answer for (kWindow): a control character but
// the tab, a digit, DEL or a byte beyond ASCII.
bool needs_finder(unsigned char c) { return !by_table(c); }

// The first byte from `from` on that needs the finder, or the text's size.
size_t next_for_finder(std::string_view text, size_t from) { return next_byte_where(text, from, needs_finder); }

// A byte that may begin a line-ending character.
bool may_end_line(unsigned char c) { return static_cast<unsigned char>(c - 0x0A) < 4 || c == 0xC2 || c == 0xE2; }

// A character that ends a line: LF, CR, VT, FF, NEL (U+0085), and the line
// and paragraph separators (U+2028, U+2029). Only the bytes that may begin
// one are looked at.
bool has_line_break(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = next_byte_where(text, 0, may_end_line); i < n; i = next_byte_where(text, i + 1, may_end_line)) {
        const unsigned char c = bytes[i];
        if (c >= 0x0A && c <= 0x0D) return true;
        if (c == 0xC2 && i + 1 < n && bytes[i + 1] == 0x85) return true;
        if (c == 0xE2 && i + 2 < n && bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9))
            return true;
    }
    return false;
}

}  // namespace

void line_breaks(std::string_view text, std::vector<uint8_t>& breaks) {
    const size_t n = text.size();
    breaks.assign(n, 0);
    if (n < 2) return;
    // After a line break the finder's answers depend on what came long
    // before; text holding one is answered by the finder as a whole.
    if (has_line_break(text)) {
        finder_breaks(text.data(), n, breaks.data());
        breaks[n - 1] = 0;
        return;
    }
    answer_by_table(text, breaks.data());

    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Windows the finder answers: each starts at a letter (or the start) and
    // ends at the next letter after what the tables cannot answer (or the end).
    size_t window_start = 0;
    size_t window_end = 0;  // exclusive; empty while none is open
    const auto flush = [&] {
        if (window_end > window_start)
            window_breaks(text.data() + window_start, window_end - window_start, breaks.data() + window_start);
        window_end = window_start;
    };
    const std::array<ByteKind, 256>& kind = pair_tables().kind;
    for (size_t i = 0; i < n;) {
        // The next byte the tables cannot answer for; a space at the very
        // start has no character before it to pair with.
        size_t k = i;
        if (k > 0 || at(0) != ' ') {
            k = next_for_finder(text, k);
            if (k == n) break;
        }
        // From the last letter before it (or the start).
        size_t start = k;
        while (start > 0 && kind[at(start)] != kLetter) --start;
        size_t end = k + 1;
        while (end < n && kind[at(end)] != kLetter) ++end;
        end = std::min(n, end + 1);  // the letter itself
        if (window_end > window_start && start <= window_end + kMergeGap) {
            window_end = std::max(window_end, end);
        } else {
            flush();
            window_start = start;
            window_end = end;
        }
        // Go on after the closing letter, the start of a window should
        // another digit follow.
        i = end;
    }
    flush();
    breaks[n - 1] = 0;
}

void ascii_line_breaks(std::string_view text, std::vector<uint8_t>& breaks) { line_breaks(text, breaks); }

}  // namespace zun_app
