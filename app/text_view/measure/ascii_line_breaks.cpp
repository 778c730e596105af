#include "app/text_view/measure/ascii_line_breaks.h"

#include <QString>
#include <QTextBoundaryFinder>

#include "app/text_view/measure/utf16_clusters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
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
    thread_local std::unordered_map<std::string, std::string> remembered;
    std::string key(text, length);
    if (const auto found = remembered.find(key); found != remembered.end()) {
        std::memcpy(out, found->second.data(), length);
        return;
    }
    finder_breaks(text, length, out);
    if (remembered.size() >= kRememberedWindows) remembered.clear();
    remembered.emplace(std::move(key), std::string(reinterpret_cast<const char*>(out), length));
}

// How the scan treats each byte.
enum ByteKind : uint8_t { kByTable, kLetter, kWindow };

struct PairTables {
    // answer[0][a][b]: "ab" may break between a and b; answer[1][a][b]: "a b"
    // may break before b. Row kUnknown (no character yet, or one beyond
    // ASCII) and column ' ' are all 0.
    static constexpr int kUnknown = 128;
    uint8_t answer[2][129][128] = {};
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
    return tables;
}

const PairTables& pair_tables() {
    static const PairTables tables = ask_pairs();
    return tables;
}

// The answers of the tables for every position; positions near a digit, a
// control character or one beyond ASCII are answered again by the finder
// afterwards. Without branches on the text: spaces and letters alternate
// too irregularly to be guessed.
void answer_by_table(std::string_view text, uint8_t* breaks) {
    const PairTables& tables = pair_tables();
    int last = PairTables::kUnknown;  // the last character that is not a space
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool space = c == ' ';
        last = space ? last : (c < 0x80 ? c : PairTables::kUnknown);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        const uint8_t answer = tables.answer[space ? 1 : 0][last][next & 0x7F];
        breaks[i] = next < 0x80 ? answer : 0;
    }
}

// A character that ends a line: LF, CR, VT, FF, NEL (U+0085), and the line
// and paragraph separators (U+2028, U+2029).
bool has_line_break(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0A && c <= 0x0D) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return true;
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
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
            while (k < n && kind[at(k)] != kWindow) ++k;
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
