#include "app/plugin_host/rich_result_text.h"

#include <cstdint>
#include <cstring>

namespace zun_app {

RichResultText rich_result_text(const EditorRichResult& result) {
    RichResultText read;
    read.html = result.kind == EDITOR_RICH_KIND_HTML;
    if (result.text == nullptr) return read;
    if (static_cast<int64_t>(result.text_len) < 0) {
        read.text = std::string_view(result.text, std::strlen(result.text));
    } else {
        read.text = std::string_view(result.text, static_cast<size_t>(result.text_len));
    }
    return read;
}

}  // namespace zun_app
