#include "preview_html.h"

#include "page_script.h"

namespace diagram_preview {

QByteArray json_escape(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    // One pass for the size, one to write: the text may be megabytes.
    qsizetype size = 2;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\' || b == '\n' || b == '\r' || b == '\t' || b == '/') size += 2;
        else if (b < 0x20 || b == '<' || b == '>' || b == '&') size += 6;
        else size += 1;
    }
    QByteArray out(size, Qt::Uninitialized);
    char* o = out.data();
    *o++ = '"';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': *o++ = '\\'; *o++ = '"'; break;
        case '\\': *o++ = '\\'; *o++ = '\\'; break;
        case '\n': *o++ = '\\'; *o++ = 'n'; break;
        case '\r': *o++ = '\\'; *o++ = 'r'; break;
        case '\t': *o++ = '\\'; *o++ = 't'; break;
        case '/': *o++ = '\\'; *o++ = '/'; break;
        default:
            if (b < 0x20 || b == '<' || b == '>' || b == '&') {
                *o++ = '\\';
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = kHex[b >> 4];
                *o++ = kHex[b & 0xF];
            } else {
                *o++ = c;
            }
        }
    }
    *o = '"';
    return out;
}

QByteArray build_preview_html(const QByteArray& markdown, bool export_page, bool dark, int point_size) {
    const QByteArray escaped = json_escape(markdown);
    const bool mermaid = markdown.contains("mermaid");
    const char* theme = !export_page && dark ? "dark" : "default";

    QByteArray page;
    page.reserve(escaped.size() + 12 * 1024);
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<link rel=\"stylesheet\" href=\"preview.css\">\n";
    if (point_size >= 1) page += "<style>body{font-size:" + QByteArray::number(point_size) + "pt}</style>\n";
    page += "<script src=\"markdown-it.min.js\"></script>\n";
    if (mermaid) page += "<link rel=\"modulepreload\" href=\"mermaid/mermaid.esm.min.mjs\">\n";
    if (export_page) {
        page += "</head>\n<body class=\"export\">\n";
    } else if (dark) {
        page += "</head>\n<body>\n";
    } else {
        page += "<style>:root{color-scheme:light}</style>\n</head>\n<body class=\"theme-light\">\n";
    }
    page += "<div id=\"content\"></div>\n";
    page += "<script id=\"md\" type=\"application/json\">" + escaped + "</script>\n";

    page += "<script>\n";
    page += mermaid ? page_script::kLazyMermaid : page_script::kInertMermaid;
    page += page_script::kRenderer;
    if (!export_page) page += page_script::kSourceLines;
    page += page_script::kRenderDom;
    page += "mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: '";
    page += theme;
    page += "' });\n";
    page += page_script::kPost;
    page += export_page ? page_script::kExportEnd : page_script::kViewEnd;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace diagram_preview
