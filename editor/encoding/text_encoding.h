// The seven text encodings a document can be read and written in, with the
// stable ids that settings, sessions and recovery records store them by.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace editor::encoding {

enum class TextEncoding : uint32_t {
    Utf8 = 0,
    Utf8Bom = 1,
    Utf16Le = 2,
    Utf16Be = 3,
    Windows1251 = 4,
    Cp866 = 5,
    Windows1252 = 6,
};

inline constexpr std::array<TextEncoding, 7> kAllEncodings = {
    TextEncoding::Utf8,        TextEncoding::Utf8Bom, TextEncoding::Utf16Le,     TextEncoding::Utf16Be,
    TextEncoding::Windows1251, TextEncoding::Cp866,   TextEncoding::Windows1252,
};

// Ids are lower case and compared exactly.
inline constexpr std::array<std::pair<TextEncoding, std::string_view>, 7> kEncodingIds = {{
    {TextEncoding::Utf8, "utf-8"},
    {TextEncoding::Utf8Bom, "utf-8-bom"},
    {TextEncoding::Utf16Le, "utf-16le"},
    {TextEncoding::Utf16Be, "utf-16be"},
    {TextEncoding::Windows1251, "windows-1251"},
    {TextEncoding::Cp866, "cp866"},
    {TextEncoding::Windows1252, "windows-1252"},
}};

// Labels an older settings format stored in place of ids.
inline constexpr std::array<std::pair<std::string_view, TextEncoding>, 4> kLegacyLabels = {{
    {"UTF-8", TextEncoding::Utf8},
    {"UTF-16", TextEncoding::Utf16Le},
    {"Windows-1251", TextEncoding::Windows1251},
    {"Latin-1", TextEncoding::Windows1252},
}};

// True for the seven values above; anything else (a value read from a file or
// cast from an integer) is refused by every function of this namespace.
constexpr bool is_known(TextEncoding encoding) {
    return static_cast<uint32_t>(encoding) <= static_cast<uint32_t>(TextEncoding::Windows1252);
}

// True for windows-1251, cp866 and windows-1252.
constexpr bool is_single_byte(TextEncoding encoding) {
    return encoding == TextEncoding::Windows1251 || encoding == TextEncoding::Cp866 ||
           encoding == TextEncoding::Windows1252;
}

// The id; empty for an unknown value.
std::string_view to_id(TextEncoding encoding);
// The encoding whose id equals `id` exactly (case-sensitive).
std::optional<TextEncoding> from_id(std::string_view id);
// An id, else an exactly equal legacy label.
std::optional<TextEncoding> from_setting_value(std::string_view value);
// The byte-order mark the encoding begins a file with; empty for encodings
// without one and for unknown values.
std::string_view bom(TextEncoding encoding);

}  // namespace editor::encoding
