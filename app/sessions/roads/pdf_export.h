// What Export to PDF proposes and when it applies.
#pragma once

#include <filesystem>
#include <string>

namespace zun_app {

// The file the export dialog proposes for a document at `source`:
// "untitled.pdf" without a path, else the path with its extension replaced
// by ".pdf" (appended when it has none); UTF-8.
std::string pdf_default_name(const std::filesystem::path& source);

// What the enabled state of Export to PDF depends on.
struct PdfExportState {
    bool rich_tab = false;         // the current tab is a rich-document tab
    bool markdown_tab = false;     // ... a text tab of a Markdown document
    bool preview_active = false;   // its preview is shown
    bool block_edit_open = false;  // a block edit is open inside the preview
    bool provider_prints = false;  // the Markdown preview provider can print to PDF
};

// A rich-document tab always exports; a Markdown tab only from its preview,
// with no block edit open, through a provider that prints.
bool pdf_export_enabled(const PdfExportState& state);

}  // namespace zun_app
