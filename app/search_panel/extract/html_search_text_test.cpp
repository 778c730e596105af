// The plain text find in files sees of a rich document's HTML: line ends,
// tags, character references (surrogates and values past Unicode dropped),
// entities decoded once, blank runs, and the same answer on many threads.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "app/search_panel/extract/html_search_text.h"
#include "qt_printers.h"

namespace {

using zun_app::html_to_search_text;

TEST(HtmlSearchText, Conversions) {
    const QString long_line(100000, u'ж');
    const struct {
        const char* name;
        QString html;
        QString text;
    } cases[] = {
        {"paragraphs", "<p>a</p><p>b</p>", "a\nb\n"},
        {"block closers in any case, spaces before >", "<DIV>x</Div ><H2>y</h2\t><LI>z</li\n>", "x\ny\nz\n"},
        {"rows and quotes", "<table><tr><td>1</td></tr></table><blockquote>q</blockquote>", "1\nq\n"},
        {"line breaks", "a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
        {"other closers end no line", "<span>a</span><h7>b</h7><b>c</b>", "abc"},
        {"tags with attributes", "<a href=\"x?a=1&b=2\" title='t'>link</a>", "link"},
        {"an unclosed < stays", "a < b", "a < b"},
        {"decimal and hexadecimal references", "&#65;&#x42;&#X43;&#x1F600;&#128512;", "AB&#X43;😀😀"},
        {"zero and past Unicode vanish", "[&#0;][&#x110000;][&#1114112;][&#x10FFFF;]",
         QStringLiteral("[][][][") + QString::fromUcs4(U"\U0010FFFF", 1) + "]"},
        {"surrogates vanish", "[&#xD800;][&#55357;][&#xDFFF;][&#xD7FF;][&#xE000;]",
         QString::fromUtf16(u"[][][][\uD7FF][\uE000]")},
        {"more than 32 bits vanishes", "[&#4294967296;][&#x100000000;][&#99999999999999999999;]", "[][][]"},
        {"named entities", "&nbsp;&apos;&lt;&gt;&quot;&amp;", " '<>\"&"},
        {"entities decode once", "&amp;lt; &amp;amp;", "&lt; &amp;"},
        {"decoded markup is text", "&lt;p&gt;kept&lt;/p&gt;", "<p>kept</p>"},
        {"entities in capitals stay", "&NBSP;&Amp;&copy;", "&NBSP;&Amp;&copy;"},
        {"four line feeds become two", "a\n\n\n\nb\n\nc", "a\n\nb\n\nc"},
        {"blank runs made by blocks", "<p>a</p>\n<p></p>\n<p>b</p>", "a\n\nb\n"},
        {"right-to-left and CJK", "<p dir=\"rtl\">שלום &amp; مرحبا</p><li>中文</li>", "שלום & مرحبا\n中文\n"},
        {"a 100,000-character line", "<b>" + long_line + "</b><br>", long_line + "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(html_to_search_text(c.html), c.text) << c.name;
}

TEST(HtmlSearchText, DecodeNumericOwnPattern) {
    QString text = QStringLiteral("<17><z><21><0><777777777777>");
    zun_app::decode_numeric(text, QRegularExpression(QStringLiteral("<([0-7]+)>")), 8);
    EXPECT_EQ(text, QStringLiteral("\x0F<z>\x11"));
}

TEST(HtmlSearchText, SameTextOnManyThreads) {
    QString html;
    for (int i = 0; i < 1000; ++i) {
        html += QStringLiteral("<p>Глава %1 &amp; 第%1章 &#x05D0;</p>\n\n\n<br/>").arg(i);
    }
    const QString expected = html_to_search_text(html);
    std::vector<std::future<bool>> runs;
    for (int t = 0; t < 8; ++t) {
        runs.push_back(std::async(std::launch::async, [&] {
            bool same = true;
            for (int i = 0; i < 4; ++i) same = same && html_to_search_text(html) == expected;
            return same;
        }));
    }
    for (auto& run : runs) EXPECT_TRUE(run.get());
}

}  // namespace
