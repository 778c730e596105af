#include "app/plugin_host/rich_result_text.h"

namespace zun_app {

RichResultText rich_result_text(const EditorRichResult& result) {
    RichResultText read;
    read.html = result.kind == EDITOR_RICH_KIND_HTML;
    if (result.text_len == 0) return read;
    if (result.text == nullptr) {
        read.refusal = RichResultText::Refusal::Malformed;
    } else if (result.text_len > kMaxRichTextBytes) {
        read.refusal = RichResultText::Refusal::TooLarge;
    } else {
        read.text = std::string_view(result.text, static_cast<size_t>(result.text_len));
    }
    return read;
}

}  // namespace zun_app
