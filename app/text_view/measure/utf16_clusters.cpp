#include "app/text_view/measure/utf16_clusters.h"

#include <QTextBoundaryFinder>

#include <utility>

#include "editor/layout/permissive_utf8.h"

namespace zun_app {

namespace {

// The engine's permissive decoding, less what UTF-16 cannot hold: a
// surrogate code point or one beyond U+10FFFF is its lead byte alone.
std::pair<char32_t, size_t> decode_at(std::string_view s, size_t i) {
    const editor::layout::PermissiveCodePoint step = editor::layout::decode_permissive_at(s, i);
    if (step.length > 1 && (step.code_point >= 0x110000 || (step.code_point >= 0xD800 && step.code_point <= 0xDFFF)))
        return {static_cast<unsigned char>(s[i]), 1};
    return {step.code_point, step.length};
}

}  // namespace

Utf16Text to_utf16_keeping_offsets(std::string_view utf8) {
    Utf16Text out;
    out.text.reserve(static_cast<qsizetype>(utf8.size()));
    out.byte_of_unit.reserve(utf8.size() + 1);
    size_t i = 0;
    while (i < utf8.size()) {
        const auto [cp, length] = decode_at(utf8, i);
        if (cp > 0xFFFF) {
            out.text.append(QChar(QChar::highSurrogate(cp)));
            out.text.append(QChar(QChar::lowSurrogate(cp)));
            out.byte_of_unit.push_back(i);
            out.byte_of_unit.push_back(i);
        } else {
            out.text.append(QChar(static_cast<char16_t>(cp)));
            out.byte_of_unit.push_back(i);
        }
        i += length;
    }
    out.byte_of_unit.push_back(utf8.size());
    return out;
}

std::vector<int> grapheme_boundaries(const QString& text) {
    std::vector<int> boundaries{0};
    if (text.isEmpty()) return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        boundaries.push_back(static_cast<int>(p));
    if (boundaries.back() != text.size()) boundaries.push_back(static_cast<int>(text.size()));
    return boundaries;
}

}  // namespace zun_app
