// The HTML page of the Markdown preview: the Markdown text embedded as JSON,
// rendered inside the page by markdown-it, diagrams by Mermaid when the text
// mentions it, and in the view variants a block editor that edits one
// top-level block of the source in place and posts the edit to the host.
//
// The page loads "preview.css", "markdown-it.min.js" and, only when the text
// holds the word "mermaid", the module "mermaid/mermaid.esm.min.mjs", all
// relative to the asset folder the renderer serves.
#pragma once

#include <QByteArray>

namespace diagram_preview {

// The bytes as a JSON string literal, quotes included. Besides the JSON
// escapes it writes "/" as "\/" and "<", ">" and "&" as "\u003c", "\u003e"
// and "\u0026", so that no text can close or reopen a script element of the
// page it is embedded in; other bytes from 0x20 up, UTF-8 sequences
// included, are copied unchanged.
QByteArray json_escape(const QByteArray& bytes);

// The preview page of the UTF-8 Markdown text. `export_page` makes the
// printing variant (no block editor; it posts "zun:render-done" once the
// diagrams are drawn, or failed) and ignores `dark`. A `point_size` of 1 or
// more sets the body's font size in points.
QByteArray build_preview_html(const QByteArray& markdown, bool export_page, bool dark, int point_size);

}  // namespace diagram_preview
