// How the host reads the kind and the text of an EditorRichResult, in one
// place for every caller (the rich document tab, the search extractor), so
// that no two of them read one plug-in result apart.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

// The largest text a result may hold: its length must fit a signed 32-bit
// count.
inline constexpr uint64_t kMaxRichTextBytes = (uint64_t{1} << 31) - 1;

struct RichResultText {
    enum class Refusal { None, Malformed, TooLarge };

    bool html = false;      // kind EDITOR_RICH_KIND_HTML; any other kind is plain text
    std::string_view text;  // UTF-8 in the plug-in's memory, valid until its free_result
    // Why the text cannot be used; `text` is then empty. A length with its
    // top bit set (a negative signed length) is too large: nothing says the
    // bytes behind it end at a NUL, so they are never scanned for one.
    Refusal refusal = Refusal::None;
};

// `text_len` bytes of `text`, NULs included. A null text with a length is
// malformed; a length over kMaxRichTextBytes is too large.
RichResultText rich_result_text(const EditorRichResult& result);

}  // namespace zun_app
