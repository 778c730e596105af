// The page rewrites: where the base element goes, which references the
// printing rewrite makes absolute and where it stops.
#include <gtest/gtest.h>

#include "page_html.h"

namespace {

const QByteArray kBase = "zun-asset://assets/";
const QByteArray kElement = "<base href=\"zun-asset://assets/\">";

struct Case {
    const char* name;
    QByteArray html;
    QByteArray expected;
};

TEST(InjectBaseHref, PlacesTheElementAfterTheFirstPlainHeadTag) {
    const QByteArray long_line(200000, 'x');
    const Case cases[] = {
        {"short page", "abc", kElement + "abc"},
        {"empty page", "", kElement},
        {"head tag", "<html><head><title>t</title></head>", "<html><head>" + kElement + "<title>t</title></head>"},
        {"upper-case head", "<HTML><HEAD></HEAD>", kElement + "<HTML><HEAD></HEAD>"},
        {"head with attributes", "<head lang=\"ru\"><p>", kElement + "<head lang=\"ru\"><p>"},
        {"first of two", "<head>a<head>b", "<head>" + kElement + "a<head>b"},
        {"CR LF and non-ASCII", "<html>\r\n<head>\r\n<title>Привет 😀 مرحبا 中文</title>",
         "<html>\r\n<head>" + kElement + "\r\n<title>Привет 😀 مرحبا 中文</title>"},
        {"long line", "<head>" + long_line, "<head>" + kElement + long_line},
    };
    for (const Case& c : cases) EXPECT_EQ(pagepaint::inject_base_href(c.html, kBase), c.expected) << c.name;
}

TEST(InjectBaseHref, WritesTheBaseUnescaped) {
    EXPECT_EQ(pagepaint::inject_base_href("<head>", "a\"b"), QByteArray("<head><base href=\"a\"b\">"));
}

TEST(AbsolutizeAssetRefs, RewritesOnlyDoubleQuotedRelativeValues) {
    const QByteArray long_value(150000, 'y');
    const Case cases[] = {
        {"script", "<script src=\"markdown-it.min.js\">", "<script src=\"zun-asset://assets/markdown-it.min.js\">"},
        {"module", "<link href=\"mermaid/mermaid.esm.min.mjs\">",
         "<link href=\"zun-asset://assets/mermaid/mermaid.esm.min.mjs\">"},
        {"anchor", "<a href=\"#top\">", "<a href=\"#top\">"},
        {"rooted", "<a href=\"/a\">", "<a href=\"/a\">"},
        {"https", "<a href=\"https://example.org/x\">", "<a href=\"https://example.org/x\">"},
        {"mailto", "<a href=\"mailto:a@b.c\">", "<a href=\"mailto:a@b.c\">"},
        {"data", "<img src=\"data:image/png;base64,AA==\">", "<img src=\"data:image/png;base64,AA==\">"},
        {"empty", "<img src=\"\">", "<img src=\"\">"},
        {"single quotes", "<img src='a.png'>", "<img src='a.png'>"},
        {"unquoted", "<img src=a.png>", "<img src=a.png>"},
        {"space around equals", "<img src = \"a.png\">", "<img src = \"a.png\">"},
        {"slash before colon", "<a href=\"a/b:c\">", "<a href=\"zun-asset://assets/a/b:c\">"},
        {"data-src counts", "<img data-src=\"p.png\">", "<img data-src=\"zun-asset://assets/p.png\">"},
        {"unclosed value ends the rewrite", "<img src=\"a.png\"><img src=\"b.png> <p>end</p>",
         "<img src=\"zun-asset://assets/a.png\"><img src=\"b.png> <p>end</p>"},
        {"non-ASCII names", "<img src=\"рисунок 图.png\">\r\n<a href=\"صفحة.html\">",
         "<img src=\"zun-asset://assets/рисунок 图.png\">\r\n<a href=\"zun-asset://assets/صفحة.html\">"},
        {"earlier of src and href", "<a href=\"x\"><img src=\"y\">",
         "<a href=\"zun-asset://assets/x\"><img src=\"zun-asset://assets/y\">"},
        {"long value", "<img src=\"" + long_value + "\">", "<img src=\"zun-asset://assets/" + long_value + "\">"},
        {"nothing to do", "plain text 😀", "plain text 😀"},
    };
    for (const Case& c : cases) EXPECT_EQ(pagepaint::absolutize_asset_refs(c.html, kBase), c.expected) << c.name;
}

}  // namespace
