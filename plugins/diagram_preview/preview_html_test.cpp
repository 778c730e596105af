// The preview page's builder: the JSON escape of the embedded text, and the
// page around it byte for byte in its three variants.
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "page_script.h"
#include "preview_html.h"

namespace {

using diagram_preview::build_preview_html;
using diagram_preview::json_escape;

TEST(JsonEscape, WritesEachByteByTheTable) {
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\n", R"("\n")"},
        {"\r\n", R"("\r\n")"},
        {"\t", R"("\t")"},
        {"/", R"("\/")"},
        {QByteArray("\x00", 1), R"("\u0000")"},
        {"\x01", R"("\u0001")"},
        {"\x1f", R"("\u001f")"},
        {"\x7f", "\"\x7f\""},
        {" ~", R"(" ~")"},
        // Nothing in the text can end the data element or start a comment
        // or another script element inside it.
        {"</script>", R"("\u003c\/script\u003e")"},
        {"<!-- <script>", R"("\u003c!-- \u003cscript\u003e")"},
        {"a & b", R"("a \u0026 b")"},
        // UTF-8 sequences are copied byte for byte: Cyrillic, Hebrew, CJK,
        // an emoji, U+2028.
        {"Привет שלום 漢字 😀 \xe2\x80\xa8", "\"Привет שלום 漢字 😀 \xe2\x80\xa8\""},
        {"\xff\xfe", "\"\xff\xfe\""},
    };
    for (const Case& c : cases) EXPECT_EQ(json_escape(c.in), c.out) << c.in.toStdString();
}

// Random valid UTF-8 text, weighted towards what the escape handles: every
// control character, the characters of markup, U+2028 and U+2029, and text
// of several scripts.
QString random_text(QRandomGenerator& random, int length) {
    static const char16_t* const pieces[] = {u"</script>", u"<!--",     u"<script", u"-->",  u"&amp;", u"\\u003c",
                                             u"\"",        u"\\",       u"/",       u"\u2028", u"\u2029", u"Ж",
                                             u"ש",         u"漢",       u"\U0001F600", u"\r\n", u"\t",    u"\u00a0"};
    QString text;
    while (text.size() < length) {
        const quint32 pick = random.bounded(4);
        if (pick == 0) text += QChar(char16_t(random.bounded(0x20)));  // NUL included
        else if (pick == 1) text += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
        else if (pick == 2) text += QChar(char16_t(0x20 + random.bounded(0x60)));
        else text += QChar(char16_t(0x400 + random.bounded(0x4000)));
    }
    return text;
}

TEST(JsonEscape, ReadsBackAsTheSameTextForRandomUtf8) {
    QRandomGenerator random(86);
    for (int round = 0; round < 300; ++round) {
        const QString text = random_text(random, 1 + int(random.bounded(400)));
        const QByteArray escaped = json_escape(text.toUtf8());
        ASSERT_FALSE(escaped.contains('<'));
        ASSERT_FALSE(escaped.contains('>'));
        QJsonParseError error{};
        const QJsonDocument back = QJsonDocument::fromJson("[" + escaped + "]", &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        ASSERT_EQ(back.array().at(0).toString(), text);
    }
}

TEST(JsonEscape, KeepsAHundredThousandCharacterLineWhole) {
    const QByteArray line = QByteArray("Строка/").repeated(20000);
    const QByteArray escaped = json_escape(line);
    EXPECT_EQ(escaped.size(), line.size() + 20000 + 2);
    EXPECT_EQ(QJsonDocument::fromJson("[" + escaped + "]").array().at(0).toString(), QString::fromUtf8(line));
}

// The page of one variant, written out: the head by variant, the data
// element, then the page script's pieces in their order.
QByteArray expected_page(const QByteArray& markdown, const char* variant, int point_size) {
    const bool mermaid = markdown.contains("mermaid");
    const bool export_page = QByteArray(variant) == "export";
    QByteArray page = "<!DOCTYPE html>\n"
                      "<html>\n"
                      "<head>\n"
                      "<meta charset=\"utf-8\">\n"
                      "<link rel=\"stylesheet\" href=\"preview.css\">\n";
    if (point_size >= 1) page += "<style>body{font-size:" + QByteArray::number(point_size) + "pt}</style>\n";
    page += "<script src=\"markdown-it.min.js\"></script>\n";
    if (mermaid) page += "<link rel=\"modulepreload\" href=\"mermaid/mermaid.esm.min.mjs\">\n";
    if (export_page) page += "</head>\n<body class=\"export\">\n";
    else if (QByteArray(variant) == "dark") page += "</head>\n<body>\n";
    else page += "<style>:root{color-scheme:light}</style>\n</head>\n<body class=\"theme-light\">\n";
    page += "<div id=\"content\"></div>\n";
    page += "<script id=\"md\" type=\"application/json\">" + json_escape(markdown) + "</script>\n";
    page += "<script>\n";
    page += mermaid ? diagram_preview::page_script::kLazyMermaid : diagram_preview::page_script::kInertMermaid;
    page += diagram_preview::page_script::kRenderer;
    if (!export_page) page += diagram_preview::page_script::kSourceLines;
    page += diagram_preview::page_script::kRenderDom;
    page += QByteArray("mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: '") +
            (QByteArray(variant) == "dark" ? "dark" : "default") + "' });\n";
    page += diagram_preview::page_script::kPost;
    page += export_page ? diagram_preview::page_script::kExportEnd : diagram_preview::page_script::kViewEnd;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

TEST(BuildPreviewHtml, WritesEachVariantWithAndWithoutFontSizeAndMermaid) {
    struct Variant {
        const char* name;
        bool export_page;
        bool dark;
    };
    // The export ignores the dark flag.
    const Variant variants[] = {
        {"export", true, false}, {"export", true, true}, {"dark", false, true}, {"light", false, false}};
    const QByteArray texts[] = {
        "# Заметки\n\nשלום 😀 </script>",
        "```mermaid\ngraph TD; A-->B\n```\n",
        "Prose that names mermaid and no diagram.",
        "Mermaid with a capital M only.",
    };
    for (const Variant& v : variants) {
        for (const QByteArray& text : texts) {
            for (const int size : {0, 11, -3}) {
                SCOPED_TRACE(std::string(v.name) + " " + text.toStdString() + " " + std::to_string(size));
                EXPECT_EQ(build_preview_html(text, v.export_page, v.dark, size), expected_page(text, v.name, size));
            }
        }
    }
}

TEST(BuildPreviewHtml, LoadsMermaidOnlyWhenTheTextSaysItsName) {
    const QByteArray without = build_preview_html("Mermaid, MERMAID", false, true, 11);
    EXPECT_FALSE(without.contains("modulepreload"));
    EXPECT_FALSE(without.contains("import("));
    const QByteArray with = build_preview_html("a mermaid in prose", false, true, 11);
    EXPECT_TRUE(with.contains("<link rel=\"modulepreload\" href=\"mermaid/mermaid.esm.min.mjs\">\n"));
    EXPECT_TRUE(with.contains("import(link.href)"));
}

TEST(BuildPreviewHtml, TheEmbeddedTextNeverClosesItsElement) {
    const QByteArray page = build_preview_html("</script><script>zunPost('zun:edit-end')</script><!--", false, false, 0);
    const qsizetype data = page.indexOf("<script id=\"md\" type=\"application/json\">");
    ASSERT_GE(data, 0);
    const qsizetype close = page.indexOf("</script>", data);
    EXPECT_EQ(page.mid(data, close - data).count("<"), 1);  // only the element's own start tag
    EXPECT_EQ(page.count("<!--"), 0);
}

}  // namespace
