// How the host reads the kind and the text of an EditorRichResult, in one
// place for every caller (the rich document tab, the search extractor), so
// that no two of them read one plug-in result apart.
#pragma once

#include <string_view>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

struct RichResultText {
    bool html = false;      // kind EDITOR_RICH_KIND_HTML; any other kind is plain text
    std::string_view text;  // UTF-8 in the plug-in's memory, valid until its free_result
};

// `text_len` bytes of `text`, NULs included. A length with its top bit set
// (negative as a signed value, which plug-ins built for the older record
// report) means the text ends at its first NUL. A null text is empty.
RichResultText rich_result_text(const EditorRichResult& result);

}  // namespace zun_app
