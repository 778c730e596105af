#include "app/format_views/table/view/csv_cell_text.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/utf8_sequence.h"

namespace zun_app {

namespace {

using editor::encoding::TextEncoding;

QString decoded(std::string_view bytes, TextEncoding encoding) {
    if (editor::encoding::is_single_byte(encoding)) {
        const std::optional<std::string> text = editor::encoding::decode(bytes, encoding);
        if (text) return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// At most `max_bytes` of `bytes` from the kept end, not starting or ending
// inside a UTF-8 sequence where the bytes are UTF-8.
std::string_view slice(std::string_view bytes, size_t max_bytes, CellEnd keep, bool utf8) {
    if (bytes.size() <= max_bytes) return bytes;
    if (keep == CellEnd::Start) {
        size_t end = max_bytes;
        if (utf8) {
            while (end > 0 && editor::encoding::is_utf8_continuation(static_cast<unsigned char>(bytes[end]))) --end;
        }
        return bytes.substr(0, end);
    }
    size_t begin = bytes.size() - max_bytes;
    if (utf8) {
        while (begin < bytes.size() && editor::encoding::is_utf8_continuation(static_cast<unsigned char>(bytes[begin]))) {
            ++begin;
        }
    }
    return bytes.substr(begin);
}

}  // namespace

QString csv_cell_display_text(std::string_view bytes, TextEncoding encoding, CellEnd keep, int max_chars) {
    const bool single_byte = editor::encoding::is_single_byte(encoding);
    // A character takes at most 4 UTF-8 bytes, or one byte of a single-byte file.
    const size_t max_bytes = static_cast<size_t>(std::max(0, max_chars)) * (single_byte ? 1 : 4);
    QString text = decoded(slice(bytes, max_bytes, keep, !single_byte), encoding);
    if (text.size() > max_chars) {
        if (keep == CellEnd::Start) {
            qsizetype end = max_chars;
            if (end > 0 && text[end - 1].isHighSurrogate()) --end;
            text.truncate(end);
        } else {
            qsizetype begin = text.size() - max_chars;
            if (begin < text.size() && text[begin].isLowSurrogate()) ++begin;
            text.remove(0, begin);
        }
    }
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    }
    return text;
}

QString csv_cell_text(std::string_view bytes, TextEncoding encoding) { return decoded(bytes, encoding); }

}  // namespace zun_app
