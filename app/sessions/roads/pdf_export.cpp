#include "app/sessions/roads/pdf_export.h"

namespace zun_app {

std::string pdf_default_name(const std::filesystem::path& source) {
    if (source.empty()) return "untitled.pdf";
    std::filesystem::path named = source;
    named.replace_extension(".pdf");
    const std::u8string text = named.u8string();
    return std::string(text.begin(), text.end());
}

bool pdf_export_enabled(const PdfExportState& state) {
    if (state.rich_tab) return true;
    return state.markdown_tab && state.preview_active && !state.block_edit_open && state.provider_prints;
}

}  // namespace zun_app
