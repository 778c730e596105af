#include "editor/encoding/text_encoding.h"

namespace editor::encoding {

std::string_view to_id(TextEncoding encoding) {
    for (const auto& [value, id] : kEncodingIds) {
        if (value == encoding) return id;
    }
    return {};
}

std::optional<TextEncoding> from_id(std::string_view id) {
    for (const auto& [value, known] : kEncodingIds) {
        if (known == id) return value;
    }
    return std::nullopt;
}

std::optional<TextEncoding> from_setting_value(std::string_view value) {
    if (auto encoding = from_id(value)) return encoding;
    for (const auto& [label, encoding] : kLegacyLabels) {
        if (label == value) return encoding;
    }
    return std::nullopt;
}

std::string_view bom(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF";
        case TextEncoding::Utf16Le: return "\xFF\xFE";
        case TextEncoding::Utf16Be: return "\xFE\xFF";
        default: return {};
    }
}

}  // namespace editor::encoding
