#include "preview_html.h"

#include <cstring>

#include "page_script.h"

namespace diagram_preview {

namespace {

// How many bytes each byte takes escaped: 1 (itself), 2 (a backslash
// pair) or 6 (\u00XX).
struct EscapeTable {
    unsigned char width[256];
    constexpr EscapeTable() : width() {
        for (int b = 0; b < 256; ++b) width[b] = b < 0x20 ? 6 : 1;
        for (const unsigned char b : {'"', '\\', '\n', '\r', '\t', '/'}) width[b] = 2;
        for (const unsigned char b : {'<', '>', '&'}) width[b] = 6;
    }
};
constexpr EscapeTable kEscape;

qsizetype escaped_size(const QByteArray& bytes) {
    qsizetype size = 2;
    for (const char c : bytes) size += kEscape.width[static_cast<unsigned char>(c)];
    return size;
}

// Writes the escaped bytes, quotes included, from `out` on; returns the
// end. Runs of bytes that stay as they are are copied whole.
char* write_escaped(const QByteArray& bytes, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char* in = bytes.constData();
    const char* const end = in + bytes.size();
    *out++ = '"';
    while (in < end) {
        const char* run = in;
        while (in < end && kEscape.width[static_cast<unsigned char>(*in)] == 1) ++in;
        std::memcpy(out, run, size_t(in - run));
        out += in - run;
        if (in == end) break;
        const auto b = static_cast<unsigned char>(*in++);
        *out++ = '\\';
        switch (b) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        case '/': *out++ = '/'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[b >> 4];
            *out++ = kHex[b & 0xF];
        }
    }
    *out++ = '"';
    return out;
}

}  // namespace

QByteArray json_escape(const QByteArray& bytes) {
    QByteArray out(escaped_size(bytes), Qt::Uninitialized);
    write_escaped(bytes, out.data());
    return out;
}

QByteArray build_preview_html(const QByteArray& markdown, bool export_page, bool dark, int point_size) {
    const bool mermaid = markdown.contains("mermaid");
    const char* theme = !export_page && dark ? "dark" : "default";

    // The text, escaped, goes straight into the page: it may be megabytes.
    const qsizetype escaped = escaped_size(markdown);
    QByteArray page;
    page.reserve(escaped + 16 * 1024);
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
    page += "<script id=\"md\" type=\"application/json\">";
    const qsizetype at = page.size();
    page.resize(at + escaped);
    write_escaped(markdown, page.data() + at);
    page += "</script>\n";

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
